// Usage: node web/serve.mjs DIR [--port N] [--no-isolation]
// Serves the static site on 127.0.0.1, by default with the two headers that
// make the page cross-origin isolated (SharedArrayBuffer, so Move now stops
// the search in place); --no-isolation serves it as a plain static host would.
// Text, scripts and the wasm go gzipped to a browser that takes it, and every
// answer carries a validator, so a reload or a restarted worker costs a 304.
import {readFileSync, statSync} from "node:fs";
import {createServer} from "node:http";
import {extname, join, normalize, resolve, sep} from "node:path";
import {fileURLToPath} from "node:url";
import {gzipSync} from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".map": "application/json",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
};
const compressible = new Set([".html", ".js", ".mjs", ".css", ".json", ".map", ".wasm", ".svg", ".txt"]);

// "gzip" in Accept-Encoding, unless it is refused with q=0.
function acceptsGzip(header = "") {
  return header.split(",").some((coding) => {
    const [name, ...params] = coding.trim().toLowerCase().split(";");
    if (name !== "gzip" && name !== "*") return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return !q || Number(q.slice(2)) > 0;
  });
}

// Whether the request's validators match the file as it is now.
function notModified(request, etag, mtime) {
  const match = request.headers["if-none-match"];
  if (match !== undefined) {
    return match.split(",").some((t) => t.trim() === etag || t.trim() === "*");
  }
  const since = Date.parse(request.headers["if-modified-since"] ?? "");
  return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
}

export function serve(dir, {port = 0, isolation = true} = {}) {
  const root = resolve(dir);
  const gzipped = new Map(); // file → {etag, body}: each file compressed once per version

  function answer(request, response) {
    const common = {"Cache-Control": "no-cache", "X-Content-Type-Options": "nosniff"};
    if (isolation) {
      common["Cross-Origin-Opener-Policy"] = "same-origin";
      common["Cross-Origin-Embedder-Policy"] = "require-corp";
    }
    const fail = (status, text) => {
      response.writeHead(status, {...common, "Content-Type": "text/plain; charset=utf-8"});
      response.end(request.method === "HEAD" ? undefined : text + "\n");
    };
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.setHeader("Allow", "GET, HEAD");
      return fail(405, "method not allowed");
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    } catch {
      return fail(400, "bad request");
    }
    if (path.includes("\0")) return fail(400, "bad request");
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return fail(403, "forbidden");
    let stat;
    try {
      stat = statSync(file);
      if (stat.isDirectory()) {
        file = join(file, "index.html");
        stat = statSync(file);
      }
      if (!stat.isFile()) throw new Error("not a file");
    } catch {
      return fail(404, "not found");
    }
    const ext = extname(file);
    const etag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = {
      ...common,
      "Content-Type": types[ext] || "application/octet-stream",
      ETag: etag,
      "Last-Modified": stat.mtime.toUTCString(),
    };
    if (compressible.has(ext)) headers.Vary = "Accept-Encoding";
    if (notModified(request, etag, stat.mtimeMs)) {
      response.writeHead(304, headers).end();
      return;
    }
    let body = readFileSync(file);
    if (compressible.has(ext) && acceptsGzip(request.headers["accept-encoding"])) {
      let cached = gzipped.get(file);
      if (!cached || cached.etag !== etag) {
        cached = {etag, body: gzipSync(body, {level: 9})};
        gzipped.set(file, cached);
      }
      body = cached.body;
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  }

  const server = createServer((request, response) => {
    try {
      answer(request, response);
    } catch (e) {
      // A file that vanished between stat and read, say: this request fails, the server goes on.
      if (!response.headersSent) response.writeHead(500, {"Content-Type": "text/plain"});
      response.end(`server error: ${e.message}\n`);
    }
  });
  // A request line node cannot parse gets its 400 and the server goes on.
  server.on("clientError", (e, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const dir = args.find((a, i) => !a.startsWith("--") && args[i - 1] !== "--port");
  const portAt = args.indexOf("--port");
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
  const isolation = !args.includes("--no-isolation");
  if (!dir) {
    console.error("usage: node web/serve.mjs DIR [--port N] [--no-isolation]");
    process.exit(2);
  }
  const server = await serve(dir, {port, isolation});
  const {port: actual} = server.address();
  console.log(`Tolvarine at http://127.0.0.1:${actual}/ (${isolation ? "cross-origin isolated" : "no isolation headers"}); Ctrl-C ends`);
}
