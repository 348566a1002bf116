// Usage: node --no-experimental-fetch tools/web/speed.mjs NATIVE_ENGINE BUILD_WEB [RUNS]
// Measures, side by side in one run: the benchmark's speed (its 2509952
// nodes RUNS times, timed on the wall clock) of the native engine, of the
// WebAssembly module under node and in a Chromium worker; the module's and
// the whole site's size; and how long the page takes from navigation until a
// move can be made and until the engine is ready (the median of five first
// visits, and of five reloads). Run by hand, not a test.
import {spawnSync} from "node:child_process";
import {readFileSync, readdirSync} from "node:fs";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {gzipSync} from "node:zlib";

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

const createTolvarine = require(resolve(webDir, "tolvarine.js"));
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
// A first visit: a context of its own each time, nothing cached or stored.
const load = async (page) => {
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.engine === "ready", {timeout: 30000});
  return page.evaluate(() => [window.tolvarinePlayableAt, window.tolvarineEngineReadyAt]);
};
const firstLoads = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.createBrowserContext();
  firstLoads.push(await load(await context.newPage()));
  await context.close();
}
// Reloads: the files revalidated (304), the game restored from storage.
const page = await browser.newPage();
const loads = [];
for (let i = 0; i < 6; i++) {
  const times = await load(page);
  if (i > 0) loads.push(times);
}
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
  raw += bytes.length;
  zipped += /\.(png)$/.test(file) ? bytes.length : gzipSync(bytes, {level: 9}).length;
}
const fmt = (x) => Math.round(x).toLocaleString("en");
console.log(`benchmark x${runs}, ${fmt(NODES * runs)} nodes, wall clock:`);
console.log(`  native           ${fmt(nps(nativeMs))} nodes/s  (${fmt(nativeMs)} ms)`);
console.log(`  wasm, node       ${fmt(nps(nodeMs))} nodes/s  (${fmt(nodeMs)} ms)  ratio ${(nativeMs / nodeMs).toFixed(2)}`);
console.log(`  wasm, Chromium   ${fmt(nps(chromiumMs))} nodes/s  (${fmt(chromiumMs)} ms)  ratio ${(nativeMs / chromiumMs).toFixed(2)}`);
console.log(`tolvarine.wasm: ${fmt(wasm.length)} bytes, ${fmt(gzipSync(wasm, {level: 9}).length)} gzipped`);
console.log(`the site: ${fmt(raw)} bytes, ${fmt(zipped)} gzipped`);
const times = (xs) => `a move can be made at ${fmt(median(xs.map((l) => l[0])))} ms, engine ready at ${fmt(median(xs.map((l) => l[1])))} ms`;
console.log(`first visit, median of 5: ${times(firstLoads)}`);
console.log(`reload, median of 5: ${times(loads)}`);
