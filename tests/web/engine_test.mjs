// Usage: node --test tests/web/engine_test.mjs
// The page's side of the UCI conversation without a browser: the lines it
// reads, the lines it writes, and the options it sends only when they change.
import assert from "node:assert/strict";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {goCommand, optionLines, parseBestMove, parseInfo, positionCommand} = await import(join(repo, "web/src/engine.js"));
const {defaultSettings, engineOptions} = await import(join(repo, "web/src/settings.js"));

test("thinking lines are read, other lines are not", () => {
  const cases = [
    ["info depth 7 multipv 2 score cp -31 time 120 nodes 9000 pv e2e4 e7e5", {pv: ["e2e4", "e7e5"], depth: 7, multipv: 2, score: -31, time: 120, nodes: 9000}],
    ["info depth 12 score mate -3 pv h7h8q", {pv: ["h7h8q"], depth: 12, mate: -3}],
    ["info pv e2e4 e7e5", {pv: ["e2e4", "e7e5"]}], // the book's reply
    ["  info  depth 3  score cp 5 pv d2d4 ", {pv: ["d2d4"], depth: 3, score: 5}],
    ["info depth 5 score cp 10 nodes 400", null], // no line: nothing to show
    ["info string book miss", null],
    ["bestmove e2e4", null],
    ["", null],
  ];
  for (const [line, info] of cases) assert.deepEqual(parseInfo(line), info, line);
  assert.equal(parseBestMove("bestmove e7e8q ponder a2a3"), "e7e8q");
  assert.equal(parseBestMove("bestmove 0000"), "0000");
  for (const line of ["bestmove", "info pv e2e4", "bestmoves e2e4"]) assert.equal(parseBestMove(line), null, line);
});

test("position and go lines", () => {
  assert.equal(positionCommand(null, []), "position startpos");
  assert.equal(positionCommand(null, ["e2e4", "e7e5"]), "position startpos moves e2e4 e7e5");
  assert.equal(positionCommand("4k3/8/8/8/8/8/8/4K2R w K - 0 1", ["e1g1"]), "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1");
  const cases = [
    [{movetime: 500}, "go movetime 500"],
    [{depth: 9}, "go depth 9"],
    [{infinite: true}, "go infinite"],
    // Whole milliseconds, never negative: a clock read just after its flag fell.
    [{clock: {wtime: 1234.6, btime: -3, winc: 2000, binc: 2000}}, "go wtime 1235 btime 0 winc 2000 binc 2000"],
  ];
  for (const [limit, line] of cases) assert.equal(goCommand(limit), line);
});

test("an option is sent once, and again only when its value changes", () => {
  const sent = new Map();
  const settings = defaultSettings();
  const first = optionLines(sent, engineOptions(settings, "play"));
  assert.deepEqual(first, [
    "setoption name Hash value 32",
    "setoption name Strong Search value true",
    "setoption name useInternalOpeningBook value true",
    "setoption name Book Variety value true",
    "setoption name Full Rules value true",
    "setoption name UCI_LimitStrength value false",
    "setoption name MultiPV value 1",
    "setoption name UCI_Chess960 value false",
  ]);
  assert.deepEqual(optionLines(sent, engineOptions(settings, "play")), [], "the same search again");
  settings.level = "900";
  assert.deepEqual(optionLines(sent, engineOptions(settings, "play")), [
    "setoption name UCI_LimitStrength value true",
    "setoption name UCI_Elo value 900",
  ]);
  // The analysis board: full strength and rules, no book, its lines.
  assert.deepEqual(optionLines(sent, engineOptions(settings, "analysis", true)), [
    "setoption name useInternalOpeningBook value false",
    "setoption name UCI_LimitStrength value false",
    "setoption name MultiPV value 3",
    "setoption name UCI_Chess960 value true",
  ]);
  assert.deepEqual(optionLines(sent, engineOptions(settings, "review", true)), ["setoption name MultiPV value 1"]);
});
