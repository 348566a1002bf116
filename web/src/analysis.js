// The analysis board (the engine's lines on the position shown, on a copy of
// the game) and the game review (every position searched at a fixed time,
// each move judged).
import * as Model from "./model.js";
import {engineOptions} from "./settings.js";
import {analysisChanged, shownPosition} from "./state.js";
import {judge, REVIEW_MOVETIME_MS, whiteCp} from "./review.js";
import {afterChange, enterAnalysis} from "./play.js";

// Searches the position shown until another one is.
export function analyse(app) {
  const {state, engine} = app;
  state.search++;
  const analysis = state.analysis;
  analysis.lines = [];
  analysis.fen = null;
  if (engine.failed) return;
  const {chess, moves} = shownPosition(state);
  if (chess.isGameOver()) {
    engine.abandon();
    app.update();
    return;
  }
  analysis.fen = chess.fen();
  const game = analysis.game;
  const options = engineOptions(state.settings, "analysis", game.chess960 !== null);
  engine.think({fen: game.startFen, moves}, {infinite: true}, options, "analysis").catch(() => app.update());
  app.update();
}

export function heardAnalysis(app, info) {
  const analysis = app.state.analysis;
  if (!analysis) return;
  analysis.lines[(info.multipv ?? 1) - 1] = info;
  analysis.lines.length = Math.min(analysis.lines.length, Number(app.state.settings.multipv));
}

// The analysis board on and off. Leaving it with other moves than the
// game's asks: a game without a clock, or over, may go on from the analysed
// line; a clocked game in progress is never changed, and leaving says so.
export function setMode(app, next) {
  const {state} = app;
  if (next === state.mode) return;
  if (next === "play" && analysisChanged(state)) {
    if (state.game.clock && Model.inProgress(state.game)) {
      if (!app.confirm("Back to the game? The analysed moves are dropped: a game on the clock goes on as it was.")) return;
    } else if (app.confirm("Play on from the analysed line? OK: the analysed line becomes the game. Cancel: back to the game as it was.")) {
      const line = state.analysis.game;
      state.game = Model.buildGame({...state.game, moves: Model.uciMoves(line.chess), ended: null});
      state.review = null;
    }
  }
  state.search++;
  app.engine.abandon();
  state.thinking = [];
  if (next === "analysis") {
    if (state.review?.running) state.review.running = false;
    enterAnalysis(state);
  } else {
    state.analysis = null;
  }
  state.mode = next;
  state.viewPly = null;
  afterChange(app);
}

// Steps the game shown to `ply`.
export function view(app, ply) {
  const {state} = app;
  const analysing = state.mode === "analysis";
  const holder = analysing ? state.analysis : state;
  const game = analysing ? state.analysis.game : state.game;
  const total = Model.plies(game);
  const next = Math.max(0, Math.min(total, ply));
  const wanted = next === total ? null : next;
  if (wanted === holder.viewPly) return;
  holder.viewPly = wanted;
  if (analysing) analyse(app);
  else app.update();
}

// ---- the game review ----

// Searches every position of the game in turn, from the start, and judges
// each move; a move, a new game or the analysis board stops it.
export async function review(app) {
  const {state, engine} = app;
  const game = state.game;
  if (state.review?.running || engine.failed) return;
  const id = ++state.search;
  const moves = game.chess.history({verbose: true});
  const positions = [];
  const run = {running: true, done: 0, total: moves.length + 1, positions, evals: [], judged: [], searchMs: 0};
  state.review = run;
  app.update();
  const options = engineOptions(state.settings, "review", game.chess960 !== null);
  const started = performance.now();
  for (let ply = 0; ply <= moves.length; ply++) {
    const {chess, moves: upTo} = Model.positionAt(game, ply);
    const entry = {info: null, best: null};
    if (chess.isCheckmate()) entry.over = "mate";
    else if (chess.isGameOver()) entry.over = "draw";
    else {
      run.current = entry;
      let best;
      try {
        best = await engine.think({fen: game.startFen, moves: upTo}, {movetime: REVIEW_MOVETIME_MS}, options, "review");
      } catch {
        best = null;
      }
      if (best === null || state.review !== run || state.search !== id) {
        run.running = false;
        app.update();
        return;
      }
      entry.best = best;
    }
    positions.push(entry);
    run.evals.push(whiteCp(entry, chess.turn()));
    run.judged = judge(run.evals, moves.slice(0, ply).map((m) => m.color));
    run.done = ply + 1;
    app.update();
  }
  run.searchMs = performance.now() - started;
  run.running = false;
  app.announce(`The review is done: ${run.judged.filter((j) => j.mark).length} moves marked.`);
  app.update();
}

export function heardReview(app, info) {
  const entry = app.state.review?.current;
  if (entry && (info.multipv ?? 1) === 1) entry.info = info;
}
