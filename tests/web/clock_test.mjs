// Usage: node --test tests/web/clock_test.mjs
// The page's clock rules without a browser: the material that can still
// mate (what a flag fall is decided by), the increment, a stopped clock, and
// the clock's text.
import assert from "node:assert/strict";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const Clock = await import(join(repo, "web/src/clock.js"));
const {Chess} = createRequire(join(repo, "web/package.json"))("chess.js");

test("who can still mate, for a flag fall", () => {
  const cases = [
    // [FEN, White can mate, Black can mate]
    ["4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false],
    ["4k3/8/8/8/8/8/8/3QK3 w - - 0 1", true, false],
    ["4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true, false],
    ["4k3/8/8/8/8/8/8/3NK3 w - - 0 1", false, false],
    ["4k3/8/8/8/8/8/8/3BK3 w - - 0 1", false, false],
    // A knight against a pawn: mate is possible, the pawn's side blocking its king.
    ["4k3/4p3/8/8/8/8/8/3NK3 w - - 0 1", true, true],
    ["4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", true, false],
    // Bishops all on one shade, both sides: no mate; on both shades: mate.
    ["3bk3/8/8/8/8/8/8/2B1K3 w - - 0 1", false, false],
    ["2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true, true],
    ["4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", true, false],
  ];
  for (const [fen, white, black] of cases) {
    const board = new Chess(fen).board();
    assert.deepEqual([Clock.canMate(board, "w"), Clock.canMate(board, "b")], [white, black], fen);
  }
});

test("a move adds the increment and starts the other clock; a stopped clock keeps its time", () => {
  const clock = Clock.newClock(Clock.parseControl("3+2"));
  assert.deepEqual(clock, {base: 180000, inc: 2000, w: 180000, b: 180000, since: null});
  Clock.start(clock, 1000);
  assert.equal(Clock.timeLeft(clock, "w", "w", 6000), 175000);
  assert.equal(Clock.timeLeft(clock, "b", "w", 6000), 180000);
  Clock.press(clock, "w", 6000);
  assert.equal(clock.w, 177000);
  assert.equal(Clock.timeLeft(clock, "b", "b", 16000), 170000);
  Clock.stop(clock, "b", 16000);
  assert.equal(Clock.timeLeft(clock, "b", "b", 99000), 170000);
  assert.equal(Clock.parseControl(""), null);
  assert.equal(Clock.newClock(null), null);
});

test("the clock's text", () => {
  const cases = [[180000, "3:00"], [65001, "1:06"], [10000, "0:10"], [9999, "0:09.9"], [50, "0:00.0"], [-5, "0:00.0"], [3723000, "1:02:03"]];
  for (const [ms, text] of cases) assert.equal(Clock.format(ms), text, String(ms));
});
