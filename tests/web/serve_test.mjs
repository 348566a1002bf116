// Usage: node --test tests/web/serve_test.mjs
// The static server on a small site of its own: bad paths answered and
// survived, gzip when asked for, 304 on a repeat request, the isolation
// headers, and no way out of its folder.
import assert from "node:assert/strict";
import {mkdtempSync, mkdirSync, rmSync, writeFileSync} from "node:fs";
import {request} from "node:http";
import {tmpdir} from "node:os";
import {join, resolve, dirname} from "node:path";
import {after, before, test} from "node:test";
import {fileURLToPath} from "node:url";
import {gunzipSync} from "node:zlib";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {serve} = await import(join(repo, "web/serve.mjs"));

const site = mkdtempSync(join(tmpdir(), "serve-test-"));
const wasm = Buffer.alloc(40000, 7); // compresses well, as much of a real module does
let server;
let port;

before(async () => {
  mkdirSync(join(site, "www/assets"), {recursive: true});
  writeFileSync(join(site, "www/index.html"), "<!doctype html><p>page</p>");
  writeFileSync(join(site, "www/tolvarine.wasm"), wasm);
  writeFileSync(join(site, "www/assets/pieces.svg"), "<svg/>");
  writeFileSync(join(site, "www/picture.png"), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  writeFileSync(join(site, "secret.txt"), "outside the site");
  server = await serve(join(site, "www"));
  port = server.address().port;
});
after(() => {
  server.close();
  rmSync(site, {recursive: true, force: true});
});

// The raw path goes out untouched: no client-side normalising.
function get(path, headers = {}, method = "GET") {
  return new Promise((done, fail) => {
    const req = request({host: "127.0.0.1", port, path, headers, method}, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => done({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    });
    req.on("error", fail);
    req.end();
  });
}

test("a malformed path gets 400 and the server goes on", async () => {
  for (const path of ["/%E0%A4%A", "/%", "/a%00b"]) {
    assert.equal((await get(path)).status, 400, path);
    assert.equal((await get("/")).status, 200, `after ${path}`);
  }
});

test("paths out of the folder are refused", async () => {
  for (const path of ["/../secret.txt", "/%2e%2e/secret.txt", "/assets/..%2f..%2fsecret.txt"]) {
    const res = await get(path);
    assert.ok([403, 404].includes(res.status), `${path}: ${res.status}`);
    assert.ok(!res.body.toString().includes("outside the site"), path);
  }
});

test("each file has its type; a missing one is 404; only GET and HEAD", async () => {
  const cases = [
    ["/", "text/html; charset=utf-8"],
    ["/tolvarine.wasm", "application/wasm"],
    ["/assets/pieces.svg", "image/svg+xml"],
    ["/picture.png", "image/png"],
  ];
  for (const [path, type] of cases) {
    const res = await get(path);
    assert.equal(res.status, 200, path);
    assert.equal(res.headers["content-type"], type, path);
  }
  assert.equal((await get("/nothing.js")).status, 404);
  assert.equal((await get("/", {}, "POST")).status, 405);
  const head = await get("/tolvarine.wasm", {}, "HEAD");
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.equal(head.headers["content-length"], String(wasm.length));
});

test("gzip when the browser takes it, the picture and a refusal left alone", async () => {
  const zipped = await get("/tolvarine.wasm", {"Accept-Encoding": "gzip, deflate, br"});
  assert.equal(zipped.headers["content-encoding"], "gzip");
  assert.ok(zipped.body.length < wasm.length / 10, `${zipped.body.length} bytes`);
  assert.deepEqual(gunzipSync(zipped.body), wasm);
  assert.match(zipped.headers.vary, /Accept-Encoding/);
  for (const [path, encoding] of [["/tolvarine.wasm", ""], ["/tolvarine.wasm", "gzip;q=0"], ["/picture.png", "gzip"]]) {
    const res = await get(path, {"Accept-Encoding": encoding});
    assert.equal(res.headers["content-encoding"], undefined, `${path} with "${encoding}"`);
  }
});

test("a repeat request with either validator gets 304", async () => {
  const first = await get("/tolvarine.wasm", {"Accept-Encoding": "gzip"});
  assert.ok(first.headers.etag && first.headers["last-modified"]);
  const byTag = await get("/tolvarine.wasm", {"If-None-Match": first.headers.etag, "Accept-Encoding": "gzip"});
  assert.equal(byTag.status, 304);
  assert.equal(byTag.body.length, 0);
  assert.equal((await get("/tolvarine.wasm", {"If-Modified-Since": first.headers["last-modified"]})).status, 304);
  assert.equal((await get("/tolvarine.wasm", {"If-None-Match": 'W/"other"'})).status, 200);
  // A changed file is sent again.
  writeFileSync(join(site, "www/tolvarine.wasm"), Buffer.concat([wasm, Buffer.from([1])]));
  assert.equal((await get("/tolvarine.wasm", {"If-None-Match": first.headers.etag})).status, 200);
});

test("the isolation headers, on by default and off when asked", async () => {
  const isolated = await get("/");
  assert.equal(isolated.headers["cross-origin-opener-policy"], "same-origin");
  assert.equal(isolated.headers["cross-origin-embedder-policy"], "require-corp");
  const plain = await serve(join(site, "www"), {isolation: false});
  try {
    const res = await new Promise((done) =>
      request({host: "127.0.0.1", port: plain.address().port, path: "/"}, done).end(),
    );
    res.resume();
    assert.equal(res.headers["cross-origin-opener-policy"], undefined);
  } finally {
    plain.close();
  }
});
