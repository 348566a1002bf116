// Usage: node --no-experimental-fetch tools/web/speed.mjs NATIVE_ENGINE BUILD_WEB [RUNS]
// Measures, side by side in one run: the benchmark's speed (its 2509952
// nodes RUNS times, timed on the wall clock) of the native engine, of the
// WebAssembly module under node and in a Chromium worker; the module's and
// the whole site's size; and how long the page takes from navigation until a
// move can be made and until the engine is ready (the median of five first
// visits, and of five reloads), on the open line and on a slow one (400
// kbit/s each way, 400 ms round trip, emulated by Chromium). Run by hand,
// not a test. The module under node is the one in build/wasm (WASM_DIR=…).
import {spawnSync} from "node:child_process";
import {readFileSync, readdirSync} from "node:fs";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {brotliCompressSync, constants, gzipSync} from "node:zlib";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(repo, "web/package.json"));
const puppeteer = require("puppeteer-core");
const {serve} = await import(join(repo, "web/serve.mjs"));

const [native, webDir, runsText = "20"] = process.argv.slice(2);
const runs = Number(runsText);
const NODES = 2509952;
const script = "nopost\n" + "benchmark\n".repeat(runs) + "quit\n";
const nps = (ms) => (NODES * runs) / (ms / 1000);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The process's own start-up (a quit alone) is taken off.
const timeNative = (input) => {
  const start = process.hrtime.bigint();
  spawnSync(native, {input});
  return Number(process.hrtime.bigint() - start) / 1e6;
};
const nativeMs = timeNative(script) - timeNative("quit\n");

const createTolvarine = require(resolve(process.env.WASM_DIR ?? join(webDir, "../wasm"), "tolvarine.js"));
const engine = await createTolvarine({onLine: () => {}, stopWanted: () => false});
const command = (line) => {
  const bytes = Buffer.from(line);
  const at = engine._malloc(bytes.length + 1);
  engine.HEAPU8.set(bytes, at);
  engine._tolvarine_command(at, bytes.length);
  engine._free(at);
};
command("nopost");
let start = performance.now();
for (let i = 0; i < runs; i++) command("benchmark");
const nodeMs = performance.now() - start;

const server = await serve(webDir, {isolation: true});
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"]});
const SLOW = {offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8};
// One load of the page: when a move can be made and when the engine is ready.
const load = async (page, conditions) => {
  if (conditions) {
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", conditions);
  }
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.engine === "ready", {timeout: 60000});
  return page.evaluate(() => [window.tolvarinePlayableAt, window.tolvarineEngineReadyAt]);
};
// First visits: a context of its own each time, nothing cached or stored;
// reloads: the same page again (a service worker's cache, or 304s).
const measure = async (conditions) => {
  const first = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.createBrowserContext();
    first.push(await load(await context.newPage(), conditions));
    await context.close();
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const again = [];
  for (let i = 0; i < 6; i++) {
    const times = await load(page, conditions);
    // The first load fills the caches; a moment for the site's offline copy.
    if (i === 0) await new Promise((r) => setTimeout(r, conditions ? 8000 : 1000));
    else again.push(times);
  }
  await context.close();
  return {first, again};
};
const open = await measure(null);
const slow = await measure(SLOW);
const page = await browser.newPage();
await page.goto(url);
await page.waitForFunction(() => document.body.dataset.engine === "ready", {timeout: 30000});
const chromiumMs = await page.evaluate(
  (n) =>
    new Promise((done) => {
      const worker = new Worker("engine-worker.js");
      let seen = 0;
      let begin;
      worker.onmessage = ({data}) => {
        if (data.text === "uciok") begin = performance.now();
        if (data.text?.startsWith("Benchmark completed") && ++seen === n) done(performance.now() - begin);
      };
      worker.postMessage({type: "start"});
      worker.postMessage({type: "command", id: 1, line: "uci"});
      worker.postMessage({type: "command", id: 2, line: "nopost"});
      for (let i = 0; i < n; i++) worker.postMessage({type: "command", id: 3 + i, line: "benchmark"});
    }),
  runs,
);
// A game review of a 40-move game (81 positions), a seeded game of legal
// moves, timed from the press to the end of the last search.
const {Chess} = require("chess.js");
const game = new Chess();
let seed = 40;
while (game.history().length < 80) {
  const moves = game.moves();
  if (!moves.length || game.isGameOver()) {
    game.undo();
    continue;
  }
  seed = (seed * 16807) % 2147483647;
  game.move(moves[seed % moves.length]);
}
// A site without a review (an older build's) is timed without one.
async function timeReview(page) {
  if (!(await page.$("#review"))) return null;
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e, pgn) => (e.value = pgn), game.pgn());
  await page.click("#pgn-import");
  await page.waitForFunction(() => !document.getElementById("review").disabled, {timeout: 30000});
  const start = Date.now();
  await page.click("#review");
  await page.waitForFunction(() => document.body.dataset.review === "done", {timeout: 300000, polling: 200});
  return Date.now() - start;
}
const reviewPage = await (await browser.createBrowserContext()).newPage();
reviewPage.on("dialog", (d) => d.accept());
await reviewPage.goto(url);
await reviewPage.waitForFunction(() => document.body.dataset.engine === "ready", {timeout: 30000});
const reviewMs = await timeReview(reviewPage);
await browser.close();
server.close();

const wasm = readFileSync(resolve(webDir, "tolvarine.wasm"));
// The whole site as served: every file, raw and gzipped one by one.
const files = (dir) =>
  readdirSync(dir, {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? files(join(dir, e.name)) : [join(dir, e.name)],
  );
let raw = 0;
let zipped = 0;
for (const file of files(resolve(webDir))) {
  const bytes = readFileSync(file);
  if (/\.(br|gz)$/.test(file)) continue; // the build's compressed copies
  raw += bytes.length;
  zipped += /\.(png)$/.test(file) ? bytes.length : gzipSync(bytes, {level: 9}).length;
}
const fmt = (x) => Math.round(x).toLocaleString("en");
console.log(`benchmark x${runs}, ${fmt(NODES * runs)} nodes, wall clock:`);
console.log(`  native           ${fmt(nps(nativeMs))} nodes/s  (${fmt(nativeMs)} ms)`);
console.log(`  wasm, node       ${fmt(nps(nodeMs))} nodes/s  (${fmt(nodeMs)} ms)  ratio ${(nativeMs / nodeMs).toFixed(2)}`);
console.log(`  wasm, Chromium   ${fmt(nps(chromiumMs))} nodes/s  (${fmt(chromiumMs)} ms)  ratio ${(nativeMs / chromiumMs).toFixed(2)}`);
const brotli = brotliCompressSync(wasm, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length;
console.log(`tolvarine.wasm: ${fmt(wasm.length)} bytes, ${fmt(gzipSync(wasm, {level: 9}).length)} gzipped, ${fmt(brotli)} brotli`);
console.log(`the site: ${fmt(raw)} bytes, ${fmt(zipped)} gzipped`);
const times = (xs) => `a move can be made at ${fmt(median(xs.map((l) => l[0])))} ms, engine ready at ${fmt(median(xs.map((l) => l[1])))} ms`;
if (reviewMs !== null) console.log(`a game review of 40 moves (81 positions): ${(reviewMs / 1000).toFixed(1)} s`);
for (const [name, {first, again}] of [["open line", open], ["400 kbit/s, 400 ms", slow]]) {
  console.log(`${name}: first visit, median of 5: ${times(first)}`);
  console.log(`${name}: reload, median of 5: ${times(again)}`);
}
