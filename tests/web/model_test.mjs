// Usage: node --test tests/web/model_test.mjs
// The game's rules beyond chess.js, without a browser: take back and resign
// only while a game runs, a flag's result, the engine's answer to a draw
// offer, and the review's judgement of a move.
import assert from "node:assert/strict";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const Model = await import(join(repo, "web/src/model.js"));
const Clock = await import(join(repo, "web/src/clock.js"));
const {judge, graphPoints, whiteCp} = await import(join(repo, "web/src/review.js"));

const game = (moves, extra = {}) => Model.buildGame({moves, human: "w", ...extra});

test("take back and resign belong to a running game", () => {
  const cases = [
    // [moves, may take back, may resign]
    [[], false, false],
    [["e2e4"], true, true],
    [["e2e4", "e7e5"], true, true],
    // Fool's mate: the game is over.
    [["f2f3", "e7e5", "g2g4", "d8h4"], false, false],
  ];
  for (const [moves, back, resign] of cases) {
    const g = game(moves);
    assert.deepEqual([Model.mayTakeBack(g), Model.mayResign(g)], [back, resign], moves.join(" "));
  }
  // Playing Black, with only the engine's first move made: nothing to take back.
  assert.equal(Model.mayTakeBack(Model.buildGame({moves: ["e2e4"], human: "b"})), false);

  const g = game(["e2e4", "e7e5", "g1f3", "b8c6"]);
  assert.ok(Model.takeBack(g));
  assert.deepEqual(Model.uciMoves(g.chess), ["e2e4", "e7e5"]);
  assert.ok(Model.resign(g));
  assert.equal(Model.gameResult(g).text, "Black wins by resignation");
  // After the resignation neither a take back nor a second resignation.
  assert.equal(Model.takeBack(g), false);
  assert.equal(Model.resign(g), false);
  assert.deepEqual(Model.uciMoves(g.chess), ["e2e4", "e7e5"]);
});

test("a flag falls once, and a result on time stands", () => {
  const clock = Clock.newClock(Clock.parseControl("1+0"));
  const g = game(["e2e4"], {clock});
  Clock.start(clock, 0);
  assert.equal(Model.flagFall(g, 59999), false);
  assert.equal(Model.flagFall(g, 60001), true);
  assert.equal(Model.gameResult(g).text, "White wins on time");
  assert.equal(Model.flagFall(g, 90000), false);
  assert.equal(Model.takeBack(g), false);
  // A bare king cannot win on time: a draw.
  const bare = Model.buildGame({startFen: "4k3/8/8/8/8/8/4p3/4K3 b - - 0 1", human: "b", clock: {base: 1000, inc: 0, w: 1000, b: 1000, since: 0}});
  assert.ok(Model.flagFall(bare, 2000));
  assert.equal(Model.gameResult(bare).text, "Draw on time: White cannot mate");
  assert.equal(Clock.parseControl("0.5+1").base, 30000);
  assert.equal(Clock.parseControl("0+1"), null);
});

test("the engine takes a draw past move 30 when it is level or worse for it", () => {
  const cases = [
    [{score: 0}, 31, true],
    [{score: -150}, 45, true],
    [{mate: -4}, 40, true],
    [{score: 0}, 30, false],
    [{score: -300}, 12, false],
    [{score: 40}, 50, false],
    [{mate: 3}, 50, false],
    [null, 50, false], // no score yet (a book move)
    [{}, 50, false],
  ];
  for (const [score, move, takes] of cases) assert.equal(Model.acceptsDraw(score, move), takes, `${JSON.stringify(score)} at move ${move}`);
});

test("a move's mark from the evaluations before and after it", () => {
  // Centipawns for White after each ply; White, then Black, then White moves.
  const evals = [20, 30, 320, -400];
  const judged = judge(evals, ["w", "b", "w"]);
  assert.deepEqual(judged.map((j) => j.mark?.name ?? null), [null, "blunder", "blunder"]);
  const cases = [
    // [before, after, mover, mark]
    [0, -60, "w", "inaccuracy"],
    [0, -120, "w", "mistake"],
    [0, -60, "b", null], // Black gained
    [600, 500, "w", null], // still winning: little lost
    [10000, 0, "w", "blunder"], // a mate let go
    [null, 0, "w", null], // not searched
  ];
  for (const [before, after, mover, mark] of cases) {
    assert.equal(judge([before, after], [mover])[0].mark?.name ?? null, mark, `${before} → ${after} by ${mover}`);
  }
  assert.equal(whiteCp({info: {score: 50, pv: []}}, "b"), -50);
  assert.equal(whiteCp({over: "mate"}, "w"), -10000);
  const points = graphPoints([0, null, 10000], 100, 50);
  assert.deepEqual(points.map((p) => [p.ply, p.x, Math.round(p.y)]), [[0, 0, 25], [2, 100, 0]]);
});
