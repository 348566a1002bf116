// Usage: node --test tests/web/pgn_test.mjs
// A PGN's first game taken, what follows it said to be left out, and every
// refusal in words (one period, no parser's list of expected tokens).
import assert from "node:assert/strict";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {readFen, readPgn, firstGameEnd} = await import(join(repo, "web/src/pgn.js"));

test("the first game of a PGN, whatever follows it", () => {
  const two = '[Event "One"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Event "Two"]\n\n1. d4 d5 *\n';
  const cases = [
    // [text, moves, what the message says]
    ["1. e4 e5 2. Nf3 Nc6", ["e2e4", "e7e5", "g1f3", "b8c6"], /^Imported 4 moves \(plies\)\.$/],
    [two, ["e2e4", "e7e5", "g1f3"], /the first game of the text; the others were left out\.$/],
    ["1. e4 e5 * and some words after it", ["e2e4", "e7e5"], /the text after the game was left out\.$/],
    // A result in a comment does not end the game, nor a variation.
    ["1. e4 {1-0 here? *} e5 (1... c5 2. Nf3) 2. Nf3 *", ["e2e4", "e7e5", "g1f3"], /^Imported 3 moves/],
    ['[Result "1-0"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n[SetUp "1"]\n\n1. e4 Kd7 1-0', ["e2e4", "e8d7"], /^Imported 2 moves/],
  ];
  for (const [text, moves, message] of cases) {
    const read = readPgn(text);
    assert.equal(read.ok, true, text);
    assert.deepEqual(read.moves, moves, text);
    assert.match(read.message, message, text);
  }
  assert.equal(firstGameEnd("1. e4 1-0 1. d4"), 9);
});

test("a PGN or FEN that is refused says why in plain words", () => {
  const cases = [
    ["", /: the field is empty\. The game goes on\.$/],
    ["1. e4 e5 2. Ke3", /: the move Ke3 is not legal there\. The game goes on\.$/],
    ["1. e4 e5 2. Nf9", /: it could not be read from "9" on\. The game goes on\.$/],
    ['[FEN "nonsense"]\n\n1. e4', /: its FEN tag is not a position \(must contain six space-delimited fields\)\./],
    ['[Variant "Chess960"]\n\n1. e4', /Chess960 games cannot be imported here/],
  ];
  for (const [text, message] of cases) {
    const read = readPgn(text);
    assert.equal(read.ok, false, text);
    assert.match(read.message, message, text);
    assert.doesNotMatch(read.message, /\.\.|Expected/, text);
  }
  assert.deepEqual(readFen(" 8/8/8/8/8/8/8/K1k5 w - - 0 1 "), {ok: true, fen: "8/8/8/8/8/8/8/K1k5 w - - 0 1"});
  assert.match(readFen("rnbqkbnr w").message, /^This is not a position: [^.]+\. The game goes on\.$/);
});
