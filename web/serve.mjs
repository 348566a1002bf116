// Usage: node web/serve.mjs DIR [--port N] [--no-isolation]
// Serves the static site on 127.0.0.1, by default with the two headers that
// make the page cross-origin isolated (SharedArrayBuffer, so Move now stops
// the search in place); --no-isolation serves it as a plain static host would.
// Text, scripts and the wasm go compressed to a browser that takes it (the
// build's .br and .gz files beside them, else gzipped here), every answer
// carries a validator, so a reload or a restarted worker costs a 304, and a
// Range request gets its part of the file as it is on disk.
import {existsSync, readFileSync, realpathSync, statSync} from "node:fs";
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

// Whether Accept-Encoding takes `coding` ("br", "gzip"), unless refused with q=0.
export function accepts(header = "", coding) {
  return header.split(",").some((entry) => {
    const [name, ...params] = entry.trim().toLowerCase().split(";");
    if (name !== coding && name !== "*") return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return !q || Number(q.slice(2)) > 0;
  });
}

// "bytes=0-99", "bytes=-500", "bytes=100-" of a file of `size` bytes:
// {start, end} (inclusive), "unsatisfiable", or null when the header is not
// one byte range (then the whole file is sent, as the standard allows).
export function byteRange(header, size) {
  const m = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!m || (m[1] === "" && m[2] === "")) return null;
  let start;
  let end;
  if (m[1] === "") {
    const suffix = Number(m[2]);
    if (suffix === 0) return "unsatisfiable";
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(m[1]);
    end = m[2] === "" ? size - 1 : Math.min(Number(m[2]), size - 1);
    if (m[2] !== "" && Number(m[2]) < start) return null;
  }
  return start >= size ? "unsatisfiable" : {start, end};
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
  const root = realpathSync(resolve(dir));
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
    const inside = (f) => f === root || f.startsWith(root + sep);
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    } catch {
      return fail(400, "bad request");
    }
    if (path.includes("\0")) return fail(400, "bad request");
    let file = normalize(join(root, path));
    if (!inside(file)) return fail(403, "forbidden");
    let stat;
    try {
      stat = statSync(file);
      if (stat.isDirectory()) {
        file = join(file, "index.html");
        stat = statSync(file);
      }
      if (!stat.isFile()) throw new Error("not a file");
      // A symbolic link, or a folder that is one, may lead out of the site.
      if (!inside(realpathSync(file))) return fail(403, "forbidden");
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
    headers["Accept-Ranges"] = "bytes";
    const range = request.headers.range === undefined ? null : byteRange(request.headers.range, stat.size);
    if (range === "unsatisfiable") {
      response.writeHead(416, {...common, "Content-Range": `bytes */${stat.size}`, "Content-Type": "text/plain; charset=utf-8"});
      return response.end(request.method === "HEAD" ? undefined : "range not satisfiable\n");
    }
    let body = readFileSync(file);
    if (range) {
      // A part of the file as it is, uncompressed: a range of a compressed
      // answer would depend on the compressor.
      body = body.subarray(range.start, range.end + 1);
      headers["Content-Range"] = `bytes ${range.start}-${range.end}/${stat.size}`;
      headers["Content-Length"] = body.length;
      response.writeHead(206, headers);
      return response.end(request.method === "HEAD" ? undefined : body);
    }
    const encoding = request.headers["accept-encoding"];
    const beside = (ext) => {
      const other = file + ext;
      return existsSync(other) && statSync(other).mtimeMs >= stat.mtimeMs ? readFileSync(other) : null;
    };
    if (compressible.has(ext) && accepts(encoding, "br") && beside(".br")) {
      body = beside(".br");
      headers["Content-Encoding"] = "br";
    } else if (compressible.has(ext) && accepts(encoding, "gzip")) {
      const ready = beside(".gz");
      let cached = gzipped.get(file);
      if (!ready && (!cached || cached.etag !== etag)) {
        cached = {etag, body: gzipSync(body, {level: 9})};
        gzipped.set(file, cached);
      }
      body = ready ?? cached.body;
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
  // A request node cannot parse gets its 400 (headers too large, 431) and
  // the server goes on.
  server.on("clientError", (e, socket) => {
    const status = e.code === "HPE_HEADER_OVERFLOW" ? "431 Request Header Fields Too Large" : "400 Bad Request";
    if (socket.writable) socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    else socket.destroy();
  });
  // CONNECT is not served by the request handler: answered here.
  server.on("connect", (request, socket) => {
    socket.end("HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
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
