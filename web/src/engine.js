// The page's side of the engine: a UCI conversation with the worker, and the
// two ways a search is ended early. Cross-origin isolated, a shared flag the
// search reads every few thousand nodes; otherwise the worker is terminated,
// the best move of the latest thinking line is played and a fresh worker
// takes over.

export const canStopInPlace = () =>
  globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === "function";

// "info depth 7 score cp -31 time 120 nodes 9000 pv e2e4 e7e5" (or "score
// mate -3" under the full rules) and the book's "info pv e2e4 e7e5"; null for
// any other line.
export function parseInfo(line) {
  const tokens = line.trim().split(/ +/);
  if (tokens[0] !== "info") return null;
  const info = {pv: []};
  for (let i = 1; i < tokens.length; i++) {
    const t = tokens[i];
    if (t === "depth") info.depth = Number(tokens[++i]);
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

export class Engine {
  constructor({onInfo, onReady}) {
    this.onInfo = onInfo;
    this.onReady = onReady;
    this.nextId = 1;
    this.search = null; // {id, resolve, reject, lastPv, moveNow}
    this.stopFlag = canStopInPlace() ? new Int32Array(new SharedArrayBuffer(4)) : null;
    this.startWorker();
  }

  startWorker() {
    this.ready = false;
    const worker = new Worker("engine-worker.js");
    this.worker = worker;
    // A terminated worker's last lines may still be on their way.
    worker.onmessage = ({data}) => {
      if (worker === this.worker && data.type === "line") this.heard(data.text, data.id);
    };
    worker.onerror = (e) => {
      if (worker !== this.worker || !this.search) return;
      this.search.reject(new Error("engine worker failed: " + e.message));
      this.search = null;
    };
    this.worker.postMessage({type: "start", stop: this.stopFlag ? this.stopFlag.buffer : null});
    this.send("uci");
  }

  send(line) {
    const id = this.nextId++;
    this.worker.postMessage({type: "command", id, line});
    return id;
  }

  heard(line, id) {
    if (line === "uciok") {
      this.ready = true;
      if (this.onReady) this.onReady();
      return;
    }
    // An abandoned search still answers; only the current one is heard.
    const search = this.search;
    if (!search || id !== search.id) return;
    if (line.startsWith("bestmove ")) {
      this.search = null;
      search.resolve(line.split(/ +/)[1]);
      return;
    }
    const info = parseInfo(line);
    if (info) {
      search.lastPv = info.pv;
      if (this.onInfo) this.onInfo(info);
      if (search.moveNow) this.moveNow();
    }
  }

  // The engine's move (UCI text, "0000" when it has none) for the game from
  // the initial position through `moves` (UCI texts).
  // `level`: the strength level (UCI_Elo), null for full strength.
  think(moves, {movetime, book, rules, level = null}) {
    if (this.search) this.abandon();
    this.send(`setoption name useInternalOpeningBook value ${book ? "true" : "false"}`);
    this.send(`setoption name Full Rules value ${rules ? "true" : "false"}`);
    this.send(`setoption name UCI_LimitStrength value ${level === null ? "false" : "true"}`);
    if (level !== null) this.send(`setoption name UCI_Elo value ${level}`);
    this.send("position startpos" + (moves.length ? " moves " + moves.join(" ") : ""));
    const id = this.send(`go movetime ${movetime}`);
    this.moves = moves;
    this.book = book;
    return new Promise((resolve, reject) => {
      this.search = {id, resolve, reject, lastPv: null, moveNow: false};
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

  // Drops the search: its move will not be played (take back, new game).
  abandon() {
    const search = this.search;
    if (!search) return;
    this.search = null;
    search.resolve(null);
    if (this.stopFlag) Atomics.store(this.stopFlag, 0, search.id);
    else this.restartWorker();
  }

  restartWorker() {
    this.worker.terminate();
    this.startWorker();
  }
}
