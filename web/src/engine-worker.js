// The engine in a Web Worker (a classic one: the module's loader is a plain
// script, put in front of this one by the build). Messages in: {type:
// "start", stop, wasm, args}, then {type: "command", id, line}. Messages
// out: {type: "line", id, text} for every line the engine writes, with the
// id of the command that wrote it; {type: "quit"} after "quit"; {type:
// "error", message} when the module cannot be loaded. `wasm`: the module
// compiled by the page, or null (then it is fetched from beside this script).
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

if (typeof createTolvarine !== "function") failed("the engine's loader did not load", "no createTolvarine");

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
    const compiled = data.wasm;
    createTolvarine({
      arguments: data.args || [],
      // The page's compiled module, instantiated here: no second fetch.
      ...(compiled
        ? {
            instantiateWasm: (imports, receive) => {
              WebAssembly.instantiate(compiled, imports).then(
                (instance) => receive(instance, compiled),
                (e) => failed("the engine (tolvarine.wasm) did not start", e),
              );
              return {};
            },
          }
        : {}),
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
