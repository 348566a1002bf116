// Usage: node tools/web/screenshot.mjs BUILD_WEB OUT.png
// Retakes the README's picture of the page: a few opening moves played by
// clicks, then the engine thinking on a long move, caught mid-search.
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(repo, "web/package.json"));
const puppeteer = require("puppeteer-core");
const {serve} = await import(join(repo, "web/serve.mjs"));
const [webDir, out] = process.argv.slice(2);

const server = await serve(webDir);
const browser = await puppeteer.launch({executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"]});
const page = await browser.newPage();
await page.setViewport({width: 1100, height: 720});
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => document.body.dataset.engine === "ready");
await page.select("#movetime", "1000");
const click = async (square) => {
  const box = await page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().toJSON());
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
};
const turn = (plies) =>
  page.waitForFunction((n) => document.body.dataset.plies === String(n) && document.body.dataset.state === "human", {timeout: 30000}, plies);
const moves = [["e2", "e4"], ["g1", "f3"], ["b1", "c3"]];
for (const [i, [from, to]] of moves.entries()) {
  if (i === moves.length - 1) await page.select("#movetime", "30000");
  await new Promise((r) => setTimeout(r, 400));
  await click(from);
  await click(to);
  if (i < moves.length - 1) await turn(2 * i + 2);
}
await new Promise((r) => setTimeout(r, 4000));
await page.screenshot({path: out});
await page.click("#move-now");
await browser.close();
server.close();
console.log(`wrote ${out}`);
