// The engine in a Web Worker (a classic one: the module's loader is a plain
// script). Messages in: {type: "start", stop, args}, then {type: "command",
// id, line}. Messages out: {type: "line", id, text} for every line the
// engine writes, with the id of the command that wrote it; {type: "quit"}
// after "quit"; {type: "error", message} when the module cannot be loaded.
/* global createTolvarine */
const decoder = new TextDecoder();
const encoder = new TextEncoder();
let engine = null;
let broken = false;
let stop = null; // Int32Array on the page's SharedArrayBuffer, when isolated
let current = 0; // id of the command being run
const waiting = [];

function failed(what, e) {
  broken = true;
  postMessage({type: "error", message: `${what}: ${(e && e.message) || e}`});
}

try {
  importScripts("tolvarine.js");
} catch (e) {
  failed("the engine's loader (tolvarine.js) did not load", e);
}

// The page stores there the id of the search it wants ended: a later
// command is never stopped by a request meant for an earlier one.
const stopWanted = () => stop !== null && Atomics.load(stop, 0) >= current;

function run(message) {
  current = message.id;
  const bytes = encoder.encode(message.line);
  const at = engine._malloc(bytes.length + 1);
  engine.HEAPU8.set(bytes, at);
  const more = engine._tolvarine_command(at, bytes.length);
  engine._free(at);
  if (!more) {
    postMessage({type: "quit"});
    close();
  }
}

onmessage = ({data}) => {
  if (broken) return;
  if (data.type === "start") {
    stop = data.stop ? new Int32Array(data.stop) : null;
    createTolvarine({
      arguments: data.args || [],
      onLine: (bytes) => postMessage({type: "line", id: current, text: decoder.decode(bytes)}),
      stopWanted,
      // A missing or broken tolvarine.wasm ends here, not in a promise that never settles.
      onAbort: (what) => failed("the engine (tolvarine.wasm) did not load", what),
    }).then(
      (module) => {
        engine = module;
        while (waiting.length) run(waiting.shift());
      },
      (e) => broken || failed("the engine (tolvarine.wasm) did not load", e),
    );
  } else if (data.type === "command") {
    if (engine) run(data);
    else waiting.push(data);
  }
};
