// Usage: node web/build.mjs WASM_BUILD OUT
// Writes the static site: index.html, the page's bundle (app.js, app.css),
// the engine's worker and module, and the board's pictures. Everything the
// page loads is in OUT; nothing comes from the network.
import {build} from "esbuild";
import {copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync} from "node:fs";
import {createHash} from "node:crypto";
import {dirname, join, relative, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {brotliCompressSync, constants, gzipSync} from "node:zlib";
import {Chess} from "chess.js";
import {openingTable} from "./src/openings.js";

const here = dirname(fileURLToPath(import.meta.url));
const [wasmDir, out] = process.argv.slice(2).map((p) => resolve(p));
if (!wasmDir || !out) {
  console.error("usage: node web/build.mjs WASM_BUILD OUT");
  process.exit(2);
}

rmSync(out, {recursive: true, force: true});
mkdirSync(out, {recursive: true});
const common = {bundle: true, minify: true, logLevel: "warning", legalComments: "none"};
await build({
  ...common,
  entryPoints: {app: join(here, "src/main.js"), "app-style": join(here, "src/style.css")},
  format: "esm",
  target: "es2022",
  outdir: out,
});
// esbuild names a CSS entry after its own file; the page links app.css.
copyFileSync(join(out, "app-style.css"), join(out, "app.css"));
rmSync(join(out, "app-style.css"));
// The worker is a classic script with the module's loader in front of it:
// one file, one request, before the wasm.
await build({...common, entryPoints: [join(here, "src/engine-worker.js")], outfile: join(out, "engine-worker.js")});
const worker = readFileSync(join(out, "engine-worker.js"), "utf8");
writeFileSync(join(out, "engine-worker.js"), readFileSync(join(wasmDir, "tolvarine.js"), "utf8") + "\n" + worker);

const copies = [
  [join(here, "index.html"), "index.html"],
  [join(wasmDir, "tolvarine.wasm"), "tolvarine.wasm"],
];
const assets = join(here, "node_modules/cm-chessboard/assets");
for (const file of ["pieces/standard.svg", "extensions/markers/markers.svg", "extensions/arrows/arrows.svg"]) {
  copies.push([join(assets, file), join("assets", file)]);
}
for (const [from, to] of copies) {
  mkdirSync(dirname(join(out, to)), {recursive: true});
  copyFileSync(from, join(out, to));
}
// The named openings, position → name (CC0 data).
const tsv = "abcde".split("").map((f) => readFileSync(join(here, "openings", `${f}.tsv`), "utf8"));
writeFileSync(join(out, "openings.json"), JSON.stringify(openingTable(tsv, Chess)));
// The notices the libraries' licences ask to go with them.
const notices = ["cm-chessboard", "chess.js"].map(
  (name) => `${name}:\n\n` + readFileSync(join(here, "node_modules", name, "LICENSE"), "utf8"),
);
notices.push("The named openings (openings.json), CC0 1.0:\n\n" + readFileSync(join(here, "openings/COPYING.txt"), "utf8"));
writeFileSync(join(out, "LICENSES.txt"), notices.join("\n\n"));

// The service worker, with the site's files and a version that changes with any of them.
const files = readdirSync(out, {recursive: true, withFileTypes: true})
  .filter((e) => e.isFile())
  .map((e) => relative(out, join(e.parentPath ?? e.path, e.name)).split("\\").join("/"))
  .sort();
const hash = createHash("sha256");
for (const f of files) hash.update(f).update(readFileSync(join(out, f)));
const version = hash.digest("hex").slice(0, 16);
await build({
  ...common,
  entryPoints: [join(here, "src/sw.js")],
  outfile: join(out, "sw.js"),
  define: {VERSION: JSON.stringify(version), FILES: JSON.stringify(files)},
});
// Every text file precompressed beside itself, for a server that sends
// what the browser takes (web/serve.mjs does).
for (const f of [...files, "sw.js"].filter((f) => /\.(html|js|css|svg|json|txt|wasm)$/.test(f))) {
  const body = readFileSync(join(out, f));
  writeFileSync(join(out, `${f}.gz`), gzipSync(body, {level: 9}));
  writeFileSync(join(out, `${f}.br`), brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length}}));
}
console.log(`web site written to ${out}`);
