// Usage: node --test tests/web/chess960_test.mjs
// The page's Chess960 rules without a browser: the numbered start
// positions, castling's conditions, its notation and the rights lost, and
// move counts against the engine's perft when a native build has one.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {existsSync} from "node:fs";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {Chess960, backRank, startFen} = await import(join(repo, "web/src/chess960.js"));

function perft(game, depth) {
  if (depth === 0) return 1;
  let n = 0;
  for (const m of game.moves({verbose: true})) {
    game.move({from: m.from, to: m.to, promotion: m.promotion});
    n += perft(game, depth - 1);
    game.undo();
  }
  return n;
}

const castlings = (fen) => new Chess960(fen).moves({verbose: true}).filter((m) => m.san.startsWith("O-O")).map((m) => m.lan).sort();

test("numbered start positions", () => {
  // The engine's own table agrees on these.
  assert.equal(startFen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  assert.equal(backRank(0), "bbqnnrkr");
  assert.equal(backRank(1), "bqnbnrkr");
  assert.equal(backRank(959), "rkrnnqbb");
  assert.throws(() => backRank(960));
  const seen = new Set();
  for (let n = 0; n < 960; n++) {
    const rank = backRank(n);
    seen.add(rank);
    const [b1, b2] = [rank.indexOf("b"), rank.lastIndexOf("b")];
    assert.notEqual(b1 % 2, b2 % 2, `${n}: ${rank} has its bishops on one colour`);
    assert.match(rank.replace(/[bnq]/g, ""), /^rkr$/, `${n}: ${rank}`);
  }
  assert.equal(seen.size, 960);
});

test("castling: pieces between, attacked squares, king or rook already on its target", () => {
  // Both ways open; a knight between king and a-rook.
  assert.deepEqual(castlings("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), ["e1a1", "e1h1"]);
  assert.deepEqual(castlings("4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1"), ["e1h1"]);
  // A piece on the rook's target beyond the king blocks; one further on does not.
  assert.deepEqual(castlings("4k3/8/8/8/8/8/8/RK1N4 w A - 0 1"), []);
  assert.deepEqual(castlings("4k3/8/8/8/8/8/8/RK2N3 w A - 0 1"), ["b1a1"]);
  // The king's path attacked forbids; only the rook's path attacked does not.
  assert.deepEqual(castlings("4k3/8/8/8/8/8/3r4/R3K3 w Q - 0 1"), []);
  assert.deepEqual(castlings("4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1"), ["e1a1"]);
  // In check, no castling.
  assert.deepEqual(castlings("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1"), []);
  // The rook would leave the king open along the rank.
  assert.deepEqual(castlings("4k3/8/8/8/8/8/8/qRK5 w B - 0 1"), []);
  // The king already on g1: only the rook moves.
  const kingStays = new Chess960("4k3/8/8/8/8/8/8/6KR w K - 0 1");
  assert.equal(kingStays.move({from: "g1", to: "h1"}).san, "O-O");
  assert.equal(kingStays.fen(), "4k3/8/8/8/8/8/8/5RK1 b - - 1 1");
  // The rook already on f1: the king jumps it, dropped on the rook or on g1.
  for (const to of ["f1", "g1"]) {
    const rookStays = new Chess960("4k3/8/8/8/8/8/8/4KR2 w K - 0 1");
    assert.equal(rookStays.move({from: "e1", to}).san, "O-O");
    assert.equal(rookStays.fen(), "4k3/8/8/8/8/8/8/5RK1 b - - 1 1");
  }
});

test("king on b1 castles long onto its rook; SAN and check marks", () => {
  const fen = "r3k1r1/8/8/8/8/8/8/RK5R w HAga - 0 1";
  const game = new Chess960(fen);
  const done = game.move({from: "b1", to: "a1"});
  assert.equal(done.san, "O-O-O");
  assert.equal(done.lan, "b1a1");
  assert.equal(game.fen(), "r3k1r1/8/8/8/8/8/8/2KR3R b kq - 1 1");
  // c1 is a plain king move from b1 too: dropped there, the king just steps.
  assert.equal(new Chess960(fen).move({from: "b1", to: "c1"}).san, "Kc1");
  const black = new Chess960("r3k1r1/8/8/8/8/8/8/RK5R b HAga - 0 1");
  assert.equal(black.move({from: "e8", to: "g8"}).san, "O-O");
  assert.equal(black.fen(), "r4rk1/8/8/8/8/8/8/RK5R w KQ - 1 2");
  assert.equal(new Chess960(fen.replace(" w ", " b ")).move("O-O-O").lan, "e8a8");
  // The rook gives check from its new square.
  assert.equal(new Chess960("3k4/8/8/8/8/8/8/R3K3 w Q - 0 1").move("O-O-O").san, "O-O-O+");
});

test("rights lost: a rook moved, a rook taken, the king moved; the field written back", () => {
  const game = new Chess960("1r2k2r/8/8/8/8/8/8/R3K1R1 w GAhb - 0 1");
  assert.equal(game.fen(), "1r2k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1");
  game.move("Rg2");
  assert.equal(game.fen().split(" ")[2], "Qkq");
  game.move("Rb7");
  assert.equal(game.fen().split(" ")[2], "Qk");
  assert.deepEqual(castlings(game.fen()), ["e1a1"]);
  const taken = new Chess960("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  taken.move("Rxa8+");
  assert.equal(taken.fen().split(" ")[2], "Kk");
  // Of two rooks on one side of the king, the inner one is named by its file.
  assert.equal(new Chess960("4k3/8/8/8/8/8/8/4KRR1 w F - 0 1").fen().split(" ")[2], "F");
  const king = new Chess960("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  king.move("Kd1");
  assert.equal(king.fen().split(" ")[2], "-");
  king.undo();
  assert.equal(king.fen().split(" ")[2], "KQ");
});

test("move counts agree with the engine's perft", (t) => {
  const positions = [
    [startFen(0), 2],
    [startFen(959), 2],
    ["bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3],
    ["r3k1r1/8/8/8/8/8/8/RK5R w HAga - 0 1", 3],
    ["1r2k2r/8/8/8/8/8/8/R3K1R1 w GAhb - 0 1", 3],
    ["rk5r/8/8/8/8/8/8/RK4rR w HAha - 0 1", 3],
  ];
  const tool = join(repo, "build/native/perft");
  const engine = existsSync(tool)
    ? (fen, depth) => Number(/Nodes searched: (\d+)/.exec(execFileSync(tool, [fen, String(depth), "--chess960"], {encoding: "utf8"}))[1])
    : null;
  // The engine's counts, for a machine with no native build to ask.
  const known = [400, 400, 12189, 11583, 15258, 2130];
  positions.forEach(([fen, depth], i) => {
    const ours = perft(new Chess960(fen), depth);
    if (engine) assert.equal(ours, engine(fen, depth), fen);
    else assert.equal(ours, known[i], fen);
  });
  if (!engine) t.diagnostic("no build/native/perft: checked against the recorded counts only");
});
