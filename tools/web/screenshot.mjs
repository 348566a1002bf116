// Usage: node tools/web/screenshot.mjs BUILD_WEB OUT.png
// Retakes the picture of the page: a few opening moves of a 5+3 game typed
// in the move field, then the analysis board on the position reached, with
// its three lines, the evaluation bar and the best move's arrow.
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(repo, "web/package.json"));
const puppeteer = require("puppeteer-core");
const {Chess} = require("chess.js");
const {serve} = await import(join(repo, "web/serve.mjs"));
const [webDir, out] = process.argv.slice(2);

const server = await serve(webDir);
const browser = await puppeteer.launch({executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"]});
const page = await browser.newPage();
await page.setViewport({width: 1200, height: 800});
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => document.body.dataset.engine === "ready");
await page.select("#clock", "5+3");
const turn = (plies) =>
  page.waitForFunction((n) => document.body.dataset.plies === String(n) && document.body.dataset.state === "human", {timeout: 60000}, plies);
// The first of these that is legal each time: the engine's book varies.
const wishes = ["e4", "Nf3", "Bc4", "O-O", "d3", "Nc3", "c3", "h3"];
for (let i = 0; i < 5; i++) {
  const game = new Chess();
  for (const san of await page.$$eval("#moves .ply", (b) => b.map((e) => e.textContent))) game.move(san);
  const move = wishes.find((w) => game.moves().includes(w)) ?? game.moves()[0];
  await page.$eval("#move-input", (e) => (e.value = ""));
  await page.type("#move-input", move);
  await page.$eval("#move-form", (f) => f.requestSubmit());
  await turn(2 * i + 2);
}
await page.click("#analysis-mode");
await page.waitForFunction(() => document.querySelectorAll("#lines li").length === 3, {timeout: 30000});
await new Promise((r) => setTimeout(r, 5000));
await page.screenshot({path: out});
await browser.close();
server.close();
console.log(`wrote ${out}`);
