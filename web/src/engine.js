// The page's side of the engine: a UCI conversation with the worker, and the
// two ways a search is ended early. Cross-origin isolated, a shared flag the
// search reads every few thousand nodes; otherwise the worker is terminated,
// the best move of the latest thinking line is played and a fresh worker
// takes over.

export const canStopInPlace = () =>
  globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === "function";

// A first load over a slow line takes a few seconds; past this the page says
// the engine is not coming.
export const LOAD_TIMEOUT_MS = 20000;

// "info depth 7 multipv 2 score cp -31 time 120 nodes 9000 pv e2e4 e7e5"
// (or "score mate -3" under the full rules) and the book's "info pv e2e4
// e7e5"; null for any other line.
export function parseInfo(line) {
  const tokens = line.trim().split(/ +/);
  if (tokens[0] !== "info") return null;
  const info = {pv: []};
  for (let i = 1; i < tokens.length; i++) {
    const t = tokens[i];
    if (t === "depth") info.depth = Number(tokens[++i]);
    else if (t === "multipv") info.multipv = Number(tokens[++i]);
    else if (t === "score" && tokens[i + 1] === "cp") {
      info.score = Number(tokens[i + 2]);
      i += 2;
    } else if (t === "score" && tokens[i + 1] === "mate") {
      info.mate = Number(tokens[i + 2]);
      i += 2;
    } else if (t === "time") info.time = Number(tokens[++i]);
    else if (t === "nodes") info.nodes = Number(tokens[++i]);
    else if (t === "pv") {
      info.pv = tokens.slice(i + 1);
      break;
    }
  }
  return info.pv.length ? info : null;
}

// "position startpos moves e2e4" or "position fen … moves …".
export function positionCommand(fen, moves) {
  const base = fen ? `position fen ${fen}` : "position startpos";
  return base + (moves.length ? " moves " + moves.join(" ") : "");
}

// The go line: a fixed time or depth, the clocks (milliseconds, whole), or none.
export function goCommand({movetime, depth, clock, infinite}) {
  if (infinite) return "go infinite";
  if (depth) return `go depth ${depth}`;
  if (clock) {
    const ms = (x) => Math.max(0, Math.round(x));
    return `go wtime ${ms(clock.wtime)} btime ${ms(clock.btime)} winc ${ms(clock.winc)} binc ${ms(clock.binc)}`;
  }
  return `go movetime ${movetime}`;
}

// The setoption lines that bring the engine from the options it was last
// sent (`sent`, name → value, updated) to `wanted`: only those that change.
export function optionLines(sent, wanted) {
  const lines = [];
  for (const [name, value] of Object.entries(wanted)) {
    if (sent.get(name) === value) continue;
    sent.set(name, value);
    lines.push(`setoption name ${name} value ${value}`);
  }
  return lines;
}

// "bestmove e2e4 ponder e7e5" → "e2e4"; null for any other line.
export function parseBestMove(line) {
  const tokens = line.trim().split(/ +/);
  return tokens[0] === "bestmove" && tokens[1] ? tokens[1] : null;
}

// The engine's module, fetched and compiled as it streams in, once for the
// page: every worker (a fresh one after Move now without the isolation
// headers, too) instantiates it without fetching it again. null when the
// browser or the server will not have it so (a worker then loads it itself,
// and says why it cannot).
function compileModule() {
  if (typeof WebAssembly !== "object" || typeof WebAssembly.compileStreaming !== "function") return Promise.resolve(null);
  return WebAssembly.compileStreaming(fetch("tolvarine.wasm")).catch(() => null);
}

export class Engine {
  constructor({onInfo, onReady, onError}) {
    this.onInfo = onInfo;
    this.onReady = onReady;
    this.onError = onError;
    this.nextId = 1;
    this.failed = null;
    this.search = null; // {id, resolve, reject, lastPv, moveNow}
    this.stopFlag = canStopInPlace() ? new Int32Array(new SharedArrayBuffer(4)) : null;
    this.module = compileModule();
    this.startWorker();
  }

  startWorker() {
    this.ready = false;
    this.sent = new Map(); // a fresh engine has its own defaults: every option is sent again
    // The first worker may have been started by the page's head already.
    const worker = globalThis.tolvarineWorker ?? new Worker("engine-worker.js");
    delete globalThis.tolvarineWorker;
    this.worker = worker;
    clearTimeout(this.loadTimer);
    this.loadTimer = setTimeout(() => {
      if (worker === this.worker && !this.ready) {
        this.fail(`the engine did not start within ${LOAD_TIMEOUT_MS / 1000} s`);
      }
    }, LOAD_TIMEOUT_MS);
    // A terminated worker's last lines may still be on their way.
    worker.onmessage = ({data}) => {
      if (worker !== this.worker) return;
      if (data.type === "line") this.heard(data.text, data.id);
      else if (data.type === "error") this.fail(data.message);
    };
    worker.onerror = (e) => {
      if (worker === this.worker) this.fail(`the engine's worker failed: ${e.message || "no script"}`);
    };
    for (const event of worker.early ?? []) (event.type === "error" ? worker.onerror : worker.onmessage)(event);
    delete worker.early;
    // The worker's script loads meanwhile; its commands wait for the module.
    const stop = this.stopFlag ? this.stopFlag.buffer : null;
    this.module.then((wasm) => worker === this.worker && worker.postMessage({type: "start", stop, wasm}));
    this.send("uci");
  }

  fail(message) {
    if (this.failed) return;
    this.failed = message;
    clearTimeout(this.loadTimer);
    this.worker.terminate();
    const search = this.search;
    this.search = null;
    if (search) search.reject(new Error(message));
    if (this.onError) this.onError(message);
  }

  send(line) {
    const id = this.nextId++;
    this.worker.postMessage({type: "command", id, line});
    return id;
  }

  heard(line, id) {
    if (line === "uciok") {
      this.ready = true;
      clearTimeout(this.loadTimer);
      if (this.onReady) this.onReady();
      return;
    }
    // An abandoned search still answers; only the current one is heard.
    const search = this.search;
    if (!search || id !== search.id) return;
    const best = parseBestMove(line);
    if (best !== null) {
      this.search = null;
      search.resolve(best);
      return;
    }
    const info = parseInfo(line);
    if (info) {
      search.lastPv = info.pv;
      if (this.onInfo) this.onInfo(info, search.tag);
      if (search.moveNow) this.moveNow();
    }
  }

  // The engine's move (UCI text, "0000" when it has none), or null when the
  // search was abandoned, for the game from `fen` (null: the initial
  // position) through `moves` (UCI texts). `limit`: {movetime}, {depth},
  // {clock: {wtime, btime, winc, binc}} or {infinite: true} (analysis: it
  // runs until abandoned). `options`: UCI name → value, each sent only when
  // it differs from what this engine was last told. `tag` comes back with
  // each thinking line.
  think({fen = null, moves = []}, limit, options, tag = null) {
    if (this.failed) return Promise.reject(new Error(this.failed));
    if (this.search) this.abandon();
    for (const line of optionLines(this.sent, options)) this.send(line);
    this.send(positionCommand(fen, moves));
    const id = this.send(goCommand(limit));
    return new Promise((resolve, reject) => {
      this.search = {id, resolve, reject, lastPv: null, moveNow: false, tag};
    });
  }

  get thinking() {
    return this.search !== null;
  }

  // Ends the search now: its promise gets the best move found so far.
  moveNow() {
    const search = this.search;
    if (!search) return;
    if (this.stopFlag) {
      Atomics.store(this.stopFlag, 0, search.id);
      return;
    }
    // Before the first thinking line there is no move to play: wait for it.
    if (!search.lastPv) {
      search.moveNow = true;
      return;
    }
    this.search = null;
    this.restartWorker();
    search.resolve(search.lastPv[0]);
  }

  // Drops the search: its move will not be played (take back, new game, a
  // new position to analyse).
  abandon() {
    const search = this.search;
    if (!search) return;
    this.search = null;
    search.resolve(null);
    if (this.stopFlag) Atomics.store(this.stopFlag, 0, search.id);
    else this.restartWorker();
  }

  restartWorker() {
    if (this.failed) return;
    this.worker.terminate();
    this.startWorker();
  }
}
