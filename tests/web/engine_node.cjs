// Usage: node --no-experimental-fetch engine_node.cjs TOLVARINE_JS [ARG...] < SCRIPT
// The browser's engine module run as the console engine is: standard input
// split into lines as getline does, each handed over in turn, every output
// line written with its bytes untouched. Ends at "quit" or the end of input.
'use strict';
const fs = require('fs');
const path = require('path');

const [modulePath, ...args] = process.argv.slice(2);
const createTolvarine = require(path.resolve(modulePath));

const out = [];
const flush = () => {
  if (out.length) fs.writeSync(1, Buffer.concat(out.splice(0)));
};

const input = fs.readFileSync(0);
const lines = [];
for (let start = 0; start < input.length; ) {
  let end = input.indexOf(10, start);
  if (end < 0) end = input.length;
  lines.push(input.subarray(start, end));
  start = end + 1;
}

createTolvarine({
  arguments: args,
  onLine: (bytes) => out.push(Buffer.from(bytes), Buffer.from('\n')),
  stopWanted: () => false,
}).then((engine) => {
  for (const line of lines) {
    const at = engine._malloc(line.length + 1);
    engine.HEAPU8.set(line, at);
    const more = engine._tolvarine_command(at, line.length);
    engine._free(at);
    flush();
    if (!more) break;
  }
  flush();
  process.exit(0);
});
