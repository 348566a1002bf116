// Usage: node web/build.mjs WASM_BUILD OUT
// Writes the static site: index.html, the page's bundle (app.js, app.css),
// the engine's worker and module, and the board's pictures. Everything the
// page loads is in OUT; nothing comes from the network.
import {build} from "esbuild";
import {copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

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
// The worker is a classic script that loads the module's loader beside it.
await build({...common, entryPoints: [join(here, "src/engine-worker.js")], outfile: join(out, "engine-worker.js")});

const copies = [
  [join(here, "index.html"), "index.html"],
  [join(wasmDir, "tolvarine.js"), "tolvarine.js"],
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
// The notices the libraries' licences ask to go with them.
const notices = ["cm-chessboard", "chess.js"].map(
  (name) => `${name}:\n\n` + readFileSync(join(here, "node_modules", name, "LICENSE"), "utf8"),
);
writeFileSync(join(out, "LICENSES.txt"), notices.join("\n\n"));
console.log(`web site written to ${out}`);
