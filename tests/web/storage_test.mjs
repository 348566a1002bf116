// Usage: node --test tests/web/storage_test.mjs
// Two tabs with one localStorage: each keeps its own game over a reload and
// sees the other's among the games to resume; a damaged store gives nothing.
import assert from "node:assert/strict";
import {dirname, join, resolve} from "node:path";
import {test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const Storage = await import(join(repo, "web/src/storage.js"));
const {createState} = await import(join(repo, "web/src/state.js"));
const {buildGame, uciMoves} = await import(join(repo, "web/src/model.js"));

class Memory {
  constructor() {
    this.items = new Map();
  }
  getItem(k) {
    return this.items.has(k) ? this.items.get(k) : null;
  }
  setItem(k, v) {
    this.items.set(k, String(v));
  }
}

function tabWith(moves, stores) {
  const state = createState();
  state.game = buildGame({moves, human: "w"});
  Storage.save(state, stores);
  return state;
}

test("each tab its own game; the other's offered to resume", () => {
  const local = new Memory();
  const one = {session: new Memory(), local};
  const two = {session: new Memory(), local};
  tabWith(["e2e4", "e7e5"], one);
  const second = tabWith(["d2d4"], two);
  second.settings.level = "900";
  Storage.save(second, two);
  for (const [tab, moves] of [[one, ["e2e4", "e7e5"]], [two, ["d2d4"]]]) {
    const state = createState();
    assert.ok(Storage.restoreGame(state, tab.session));
    assert.deepEqual(uciMoves(state.game.chess), moves);
  }
  assert.deepEqual(Storage.recentGames(one.session, local).map((r) => r.game.moves), [["d2d4"]]);
  assert.deepEqual(Storage.recentGames(two.session, local).map((r) => r.game.moves), [["e2e4", "e7e5"]]);
  // The settings are shared: the latest saved.
  assert.equal(Storage.restoreSettings(local).level, "900");
  // A new tab has no game of its own, and both to resume.
  const fresh = new Memory();
  assert.equal(Storage.restoreGame(createState(), fresh), false);
  assert.equal(Storage.recentGames(fresh, local).length, 2);
});

test("a damaged or older store gives no game and default settings", () => {
  const cases = [
    "{not json",
    JSON.stringify({version: 2, game: {moves: ["e2e4", "e2e4"], human: "w"}}),
    JSON.stringify({version: 2, game: {startFen: "not a fen", moves: [], human: "w"}}),
    JSON.stringify({version: 2, game: {moves: [], human: "x"}}),
    JSON.stringify({version: 1, game: {moves: [], human: "w"}}),
  ];
  for (const value of cases) {
    const session = new Memory();
    session.setItem(Storage.GAME_KEY, value);
    assert.equal(Storage.restoreGame(createState(), session), false, value);
  }
  const local = new Memory();
  local.setItem(Storage.SETTINGS_KEY, JSON.stringify({version: 2, settings: {movetime: "no such", level: "1500", book: "yes"}}));
  const settings = Storage.restoreSettings(local);
  assert.deepEqual([settings.movetime, settings.level, settings.book], ["2000", "1500", true]);
});

test("a finished review is kept with its game, and dropped when it does not fit", () => {
  const session = new Memory();
  const stores = {session, local: new Memory()};
  const state = tabWith(["f2f3", "e7e5", "g2g4"], stores);
  state.review = {running: false, evals: [0, -40, -30, -10000], positions: [{best: "e2e4"}, {best: "e7e5"}, {best: "d2d4"}, {best: "d8h4"}], searchMs: 900};
  Storage.save(state, stores);
  const back = createState();
  Storage.restoreGame(back, session);
  assert.deepEqual(back.review.judged.map((j) => j.mark?.name ?? null), [null, null, "blunder"]);
  assert.equal(back.review.positions[2].best, "d2d4");
  // Another game under the same review (one position short): no review.
  const kept = JSON.parse(session.getItem(Storage.GAME_KEY));
  kept.review.evals.pop();
  session.setItem(Storage.GAME_KEY, JSON.stringify(kept));
  const other = createState();
  Storage.restoreGame(other, session);
  assert.equal(other.review, null);
});
