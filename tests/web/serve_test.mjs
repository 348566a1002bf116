// Usage: node --test tests/web/serve_test.mjs
// The static server on a small site of its own: bad paths answered and
// survived, brotli or gzip when asked for, 304 on a repeat request, byte
// ranges, the isolation headers, oversized headers and other methods, and no
// way out of its folder, a symbolic link's included.
import assert from "node:assert/strict";
import {mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync} from "node:fs";
import {request} from "node:http";
import {connect} from "node:net";
import {tmpdir} from "node:os";
import {join, resolve, dirname} from "node:path";
import {after, before, test} from "node:test";
import {fileURLToPath} from "node:url";
import {brotliCompressSync, brotliDecompressSync, gunzipSync} from "node:zlib";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {serve} = await import(join(repo, "web/serve.mjs"));

const site = mkdtempSync(join(tmpdir(), "serve-test-"));
const wasm = Buffer.alloc(40000, 7); // compresses well, as much of a real module does
const bytes = Buffer.from(Array.from({length: 40000}, (_, i) => i % 251)); // each part its own
let server;
let port;

before(async () => {
  mkdirSync(join(site, "www/assets"), {recursive: true});
  writeFileSync(join(site, "www/index.html"), "<!doctype html><p>page</p>");
  writeFileSync(join(site, "www/tolvarine.wasm"), wasm);
  writeFileSync(join(site, "www/assets/pieces.svg"), "<svg/>");
  writeFileSync(join(site, "www/picture.png"), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  writeFileSync(join(site, "secret.txt"), "outside the site");
  mkdirSync(join(site, "outside"));
  writeFileSync(join(site, "outside/other.txt"), "outside the site too");
  symlinkSync(join(site, "secret.txt"), join(site, "www/link.txt"));
  symlinkSync(join(site, "outside"), join(site, "www/linked"));
  writeFileSync(join(site, "www/range.bin"), bytes);
  writeFileSync(join(site, "www/app.js"), "console.log('the page');\n".repeat(50));
  writeFileSync(join(site, "www/app.js.br"), brotliCompressSync(Buffer.from("console.log('the page');\n".repeat(50))));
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

test("paths out of the folder are refused, by a symbolic link too", async () => {
  for (const path of ["/../secret.txt", "/%2e%2e/secret.txt", "/assets/..%2f..%2fsecret.txt", "/link.txt", "/linked/other.txt"]) {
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
  for (const method of ["POST", "PUT", "DELETE", "OPTIONS", "PATCH"]) {
    const res = await get("/", {}, method);
    assert.equal(res.status, 405, method);
    assert.equal(res.headers.allow, "GET, HEAD", method);
  }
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

// A raw exchange on a socket of its own: what node's client would not send.
function raw(text) {
  return new Promise((done, fail) => {
    const socket = connect(port, "127.0.0.1", () => socket.write(text));
    let answer = "";
    socket.on("data", (d) => (answer += d));
    socket.on("end", () => done(answer));
    socket.on("error", fail);
    setTimeout(() => socket.destroy(new Error(`no answer to ${text.split("\r\n")[0]}`)), 3000);
  });
}

test("CONNECT gets 405 and oversized headers 431; the server goes on", async () => {
  assert.match(await raw("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n"), /^HTTP\/1\.1 405 /);
  assert.match(await raw(`GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${"a".repeat(20000)}\r\n\r\n`), /^HTTP\/1\.1 431 /);
  assert.equal((await get("/")).status, 200);
});

test("a byte range gets 206 with its part, one past the end 416", async () => {
  const cases = [
    ["bytes=0-9", 206, "bytes 0-9/40000", 10],
    ["bytes=39990-", 206, "bytes 39990-39999/40000", 10],
    ["bytes=-5", 206, "bytes 39995-39999/40000", 5],
    ["bytes=39000-99999", 206, "bytes 39000-39999/40000", 1000],
    ["bytes=40000-", 416, "bytes */40000", null],
    // Not one satisfiable range of bytes: the whole file, as if not asked.
    ["bytes=0-1,5-9", 200, undefined, 40000],
    ["items=0-9", 200, undefined, 40000],
  ];
  for (const [range, status, contentRange, length] of cases) {
    const res = await get("/range.bin", {Range: range});
    assert.equal(res.status, status, range);
    assert.equal(res.headers["content-range"], contentRange, range);
    if (status === 206) {
      const [, start] = /bytes (\d+)-/.exec(contentRange);
      assert.deepEqual(res.body, bytes.subarray(Number(start), Number(start) + length), range);
    }
    if (status === 200) assert.equal(res.body.length, length, range);
  }
  // A range of a compressible file is a part of the file itself, not of its gzip.
  const part = await get("/tolvarine.wasm", {Range: "bytes=0-9", "Accept-Encoding": "gzip"});
  assert.deepEqual([part.status, part.headers["content-encoding"], part.body.length], [206, undefined, 10]);
  assert.equal((await get("/")).headers["accept-ranges"], "bytes");
});

test("the build's brotli file goes to a browser that takes brotli, gzip to one that does not", async () => {
  const br = await get("/app.js", {"Accept-Encoding": "gzip, deflate, br"});
  assert.equal(br.headers["content-encoding"], "br");
  assert.match(brotliDecompressSync(br.body).toString(), /^console\.log/);
  const gz = await get("/app.js", {"Accept-Encoding": "gzip"});
  assert.equal(gz.headers["content-encoding"], "gzip");
  assert.match(gunzipSync(gz.body).toString(), /^console\.log/);
  assert.equal((await get("/app.js", {"Accept-Encoding": "br;q=0, gzip"})).headers["content-encoding"], "gzip");
});
