// What the page keeps. Each tab its own game, in sessionStorage, which a
// reload keeps and another tab does not see; the settings, and the last few
// games of every tab (to resume one in a new tab), in localStorage.
import {buildGame, uciMoves, plies, gameResult} from "./model.js";
import {readSettings} from "./settings.js";
import {judge} from "./review.js";

export const GAME_KEY = "tolvarine.game";
export const SETTINGS_KEY = "tolvarine.settings";
export const RECENT_KEY = "tolvarine.recent";
const TAB_KEY = "tolvarine.tab";
const RECENT_KEPT = 5;
const VERSION = 2;

function read(store, key) {
  try {
    return JSON.parse(store.getItem(key));
  } catch {
    return null;
  }
}

function write(store, key, value) {
  try {
    store.setItem(key, JSON.stringify(value));
  } catch {
    // Storage refused (private mode, full): the page plays on without it.
  }
}

export const gameData = (game) => ({
  startFen: game.startFen,
  moves: uciMoves(game.chess),
  human: game.human,
  clock: game.clock,
  ended: game.ended,
  ...(game.chess960 !== null ? {chess960: game.chess960} : {}),
});

// This tab's id, made once and kept over reloads.
function tabId(session) {
  let id = read(session, TAB_KEY);
  if (typeof id !== "string") {
    id = Math.random().toString(36).slice(2, 10);
    write(session, TAB_KEY, id);
  }
  return id;
}

// "White vs Black, 24 moves, 1-0" for the list of games to resume.
function label(game) {
  const result = gameResult(game);
  const side = game.human === "w" ? "You (White)" : "You (Black)";
  return `${side}, ${plies(game)} plies${result ? `, ${result.score}` : ""}`;
}

export function save(state, {session = sessionStorage, local = localStorage, now = Date.now()} = {}) {
  if (!state.game) return;
  const analysis = state.analysis && {
    game: gameData(state.analysis.game),
    viewPly: state.analysis.viewPly,
    base: state.analysis.base,
  };
  write(session, GAME_KEY, {
    version: VERSION,
    mode: state.mode,
    viewPly: state.viewPly,
    flipped: state.flipped,
    game: gameData(state.game),
    analysis,
    shapes: state.shapes,
    // A finished review, for the game as it is.
    review: state.review && !state.review.running ? {evals: state.review.evals, best: state.review.positions.map((p) => p.best), searchMs: state.review.searchMs} : null,
  });
  write(local, SETTINGS_KEY, {version: VERSION, settings: state.settings});
  if (plies(state.game) === 0) return;
  const tab = tabId(session);
  const recent = (read(local, RECENT_KEY) || []).filter((r) => r && r.tab !== tab);
  recent.unshift({tab, saved: now, label: label(state.game), game: gameData(state.game)});
  write(local, RECENT_KEY, recent.slice(0, RECENT_KEPT));
}

// The settings kept, over the defaults.
export function restoreSettings(local = localStorage) {
  const stored = read(local, SETTINGS_KEY);
  return readSettings(stored && stored.version === VERSION ? stored.settings : null);
}

// This tab's kept game into `state`; false when there is none worth using.
export function restoreGame(state, session = sessionStorage) {
  const stored = read(session, GAME_KEY);
  if (!stored || stored.version !== VERSION) return false;
  try {
    state.game = buildGame(stored.game);
  } catch {
    state.game = null;
    return false;
  }
  state.mode = stored.mode === "analysis" ? "analysis" : "play";
  state.flipped = stored.flipped === true;
  const total = plies(state.game);
  state.viewPly = Number.isInteger(stored.viewPly) && stored.viewPly >= 0 && stored.viewPly < total ? stored.viewPly : null;
  state.analysis = null;
  if (state.mode === "analysis") {
    try {
      const a = stored.analysis;
      const game = buildGame({...a.game, human: state.game.human, clock: null});
      const n = plies(game);
      const viewPly = Number.isInteger(a.viewPly) && a.viewPly >= 0 && a.viewPly < n ? a.viewPly : null;
      state.analysis = {game, viewPly, base: Array.isArray(a.base) ? a.base.map(String) : uciMoves(state.game.chess), lines: [], fen: null};
    } catch {
      state.mode = "play";
    }
  }
  if (stored.shapes && typeof stored.shapes === "object") state.shapes = stored.shapes;
  state.review = restoredReview(stored.review, state.game);
  return true;
}

// The other tabs' last games, newest first: [{tab, saved, label, game}].
export function recentGames(session = sessionStorage, local = localStorage) {
  const tab = read(session, TAB_KEY);
  const recent = read(local, RECENT_KEY);
  return Array.isArray(recent) ? recent.filter((r) => r && r.tab !== tab && r.game) : [];
}

// A kept review, when it fits the game: one evaluation a position.
function restoredReview(kept, game) {
  const moves = game.chess.history({verbose: true});
  if (!kept || !Array.isArray(kept.evals) || kept.evals.length !== moves.length + 1 || !Array.isArray(kept.best)) return null;
  if (!kept.evals.every((e) => e === null || Number.isFinite(e))) return null;
  const positions = kept.evals.map((_, i) => ({best: typeof kept.best[i] === "string" ? kept.best[i] : null}));
  const judged = judge(kept.evals, moves.map((m) => m.color));
  return {running: false, done: positions.length, total: positions.length, positions, evals: kept.evals, judged, searchMs: Number(kept.searchMs) || 0};
}
