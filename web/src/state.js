// The page's one state: every action changes it, and the view is drawn from
// it alone. What it holds, and what follows from it.
import {defaultSettings} from "./settings.js";
import {colorName, ENGINE, gameResult, plies, positionAt} from "./model.js";

export function createState() {
  return {
    settings: defaultSettings(),
    game: null, // {startFen, chess, human, clock, ended, chess960}
    mode: "play", // or "analysis"
    viewPly: null, // the ply shown while stepping through the game; null: the latest
    flipped: false, // the board turned away from the player's side
    // The analysis board's own copy of the game, and the game's moves when
    // it was made (leaving with other moves asks first).
    analysis: null, // {game, viewPly, base, lines, fen}
    thinking: [], // the engine's lines while it plays, latest first
    lastScore: null, // the score of the engine's latest search, for itself
    engine: {status: "loading", message: null, readyAt: undefined},
    trouble: null, // an engine answer that could not be played
    search: 0, // a search's move from an earlier number is not played
    premove: null, // {from, to, promotion}: the player's move queued while the engine thinks
    shapes: {}, // position key → [{from, to}], a circle where from === to
    review: null, // {id, plies: [{fen, best, info}], done, total, running}
    recent: [], // other tabs' games to resume
    notes: {import: null, pgn: "", move: "", draw: "", review: "", image: ""},
  };
}

// The game the board and the move list show, and the ply shown.
export const shownGame = (state) => (state.mode === "analysis" && state.analysis ? state.analysis.game : state.game);
export const shownPly = (state) => (state.mode === "analysis" && state.analysis ? state.analysis.viewPly : state.viewPly);
export const shownPosition = (state) => positionAt(shownGame(state), shownPly(state));

// What the page is doing, for the view and the tests.
export function phase(state) {
  if (!state.game) return "loading";
  if (state.mode === "analysis") return "analysis";
  if (gameResult(state.game)) return "over";
  if (state.trouble || state.engine.status === "error") return "error";
  return state.game.chess.turn() === state.game.human ? "human" : "thinking";
}

// The status line under the board.
export function statusText(state) {
  const now = phase(state);
  const result = state.mode === "play" && gameResult(state.game);
  let text;
  if (result) text = `${result.text} (${result.score})`;
  else if (now === "analysis") text = `Analysis: ${colorName(shownPosition(state).chess.turn())} to move`;
  else if (now === "error") text = state.trouble ?? state.engine.message;
  else if (now === "thinking") text = `${ENGINE} is thinking…`;
  else text = state.engine.status === "ready" ? "Your move" : "Your move (the engine is loading)";
  const ply = shownPly(state);
  if (ply !== null) text += ` — showing move ${ply} of ${plies(shownGame(state))}`;
  return text;
}

// Whether the analysed line differs from the game it was made from.
export function analysisChanged(state) {
  if (!state.analysis) return false;
  const moves = state.analysis.game.chess.history({verbose: true}).map((m) => m.lan);
  const base = state.analysis.base;
  return moves.length !== base.length || moves.some((m, i) => m !== base[i]);
}
