// The game's actions: a new game, a move by either side, the engine's turn,
// the clocks' flag, take back, resignation, a draw offer and a premove. Each
// changes the state and then asks the page to show it (app.update).
import * as Clock from "./clock.js";
import {randomNumber, startFen as chess960Fen} from "./chess960.js";
import * as Model from "./model.js";
import {clockControl, engineOptions} from "./settings.js";
import {analyse} from "./analysis.js";

const {colorName, ENGINE, gameResult, plies} = Model;

function pickSide(settings) {
  return settings.side === "random" ? (Math.random() < 0.5 ? "w" : "b") : settings.side;
}

// The start the settings ask for: null for standard chess, else a Chess960
// number, the one typed or a random one.
function chosenStart(settings) {
  if (settings.variant !== "960") return null;
  const typed = settings["start-number"];
  return typed !== "" ? Number(typed) : randomNumber();
}

// Drops whatever the engine was doing for the game: its move will not be played.
function dropSearch(app) {
  const {state} = app;
  state.search++;
  state.trouble = null;
  state.premove = null;
  if (state.review?.running) state.review.running = false;
  app.engine.abandon();
}

export function confirmDiscard(app) {
  return !Model.inProgress(app.state.game) || app.confirm("Discard the game in progress?");
}

export function newGame(app, {startFen = null, moves = [], chess960 = startFen ? null : chosenStart(app.state.settings)} = {}) {
  const settings = app.state.settings;
  startGame(app, Model.buildGame({
    startFen: chess960 === null ? startFen : chess960Fen(chess960),
    moves,
    chess960,
    human: pickSide(settings),
    clock: Clock.newClock(Clock.parseControl(clockControl(settings))),
  }));
}

// `game` becomes the one played, from its latest position.
export function startGame(app, game) {
  const {state} = app;
  dropSearch(app);
  state.viewPly = null;
  state.flipped = false;
  state.review = null;
  state.thinking = [];
  state.lastScore = null;
  state.notes.draw = "";
  state.game = game;
  if (state.mode === "analysis") enterAnalysis(state);
  afterChange(app);
}

// The analysis board's own copy of the game, at the position shown.
export function enterAnalysis(state) {
  state.analysis = {game: Model.copyGame(state.game), viewPly: state.viewPly, base: Model.uciMoves(state.game.chess), lines: [], fen: null};
}

// After every change to the game: the clocks, the page, and then whose turn
// it is. Never waits for the board's animation: a hidden page does not run it.
export function afterChange(app) {
  const {state} = app;
  const game = state.game;
  const result = gameResult(game);
  if (game.clock) {
    if (result || state.mode === "analysis") Clock.stop(game.clock, game.chess.turn());
    else Clock.start(game.clock);
  }
  armFlag(app);
  app.update();
  if (state.mode === "analysis") analyse(app);
  else if (!result && game.chess.turn() !== game.human) engineTurn(app);
}

// A move on the game shown: the live game's clock pressed first, a fallen
// flag winning over a move made too late; null when it is not made.
export function makeMove(app, move) {
  const {state} = app;
  const analysing = state.mode === "analysis";
  const game = analysing ? state.analysis.game : state.game;
  if (analysing && state.analysis.viewPly !== null) {
    // A move on an earlier position replaces the rest of the analysed line.
    while (plies(game) > state.analysis.viewPly) game.chess.undo();
    state.analysis.viewPly = null;
  }
  if (!analysing && game.clock) {
    if (checkFlag(app)) return null;
    Clock.press(game.clock, game.chess.turn());
  }
  const done = game.chess.move(move);
  if (!analysing) {
    state.review = null;
    state.notes.draw = "";
  }
  state.notes.move = "";
  const who = analysing ? colorName(done.color) : done.color === game.human ? "You" : ENGINE;
  const result = gameResult(game);
  app.announce(`${who} played ${Model.spoken(done.san)}.${result ? ` ${result.text}.` : ""}`);
  afterChange(app);
  return done;
}

// ---- the clocks ----

// The side to move's flag, checked now; true once the game ended on time.
export function checkFlag(app) {
  const {state} = app;
  if (!state.game || !Model.flagFall(state.game)) return false;
  dropSearch(app);
  afterChange(app);
  app.announce(state.game.ended.text);
  return true;
}

function armFlag(app) {
  const {state} = app;
  clearTimeout(app.flagTimer);
  const clock = state.game.clock;
  if (!clock || clock.since === null) return;
  const turn = state.game.chess.turn();
  app.flagTimer = setTimeout(() => checkFlag(app), Math.max(0, Clock.timeLeft(clock, turn, turn)) + 5);
}

// ---- the engine's turn ----

export async function engineTurn(app) {
  const {state, engine} = app;
  if (engine.failed) return;
  const number = state.search;
  const game = state.game;
  state.thinking = [];
  app.update();
  const clock = game.clock;
  const turn = game.chess.turn();
  const limit = clock
    ? {clock: {wtime: Clock.timeLeft(clock, "w", turn), btime: Clock.timeLeft(clock, "b", turn), winc: clock.inc, binc: clock.inc}}
    : {movetime: Number(state.settings.movetime)};
  let best;
  try {
    const options = engineOptions(state.settings, "play", game.chess960 !== null);
    best = await engine.think({fen: game.startFen, moves: Model.uciMoves(game.chess)}, limit, options, "play");
  } catch {
    app.update();
    return;
  }
  if (best === null || number !== state.search) return;
  const premove = state.premove;
  state.premove = null;
  let done = null;
  try {
    done = makeMove(app, {from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4]});
  } catch {
    done = null;
  }
  if (done === null && !gameResult(game)) {
    state.trouble = `The engine answered ${best}, which is not a legal move here.`;
    app.update();
    return;
  }
  if (premove) playPremove(app, premove);
}

// A thinking line of the engine's game search: shown, and its score kept
// (for the engine, the side to move) for a draw offer.
export function heardThinking(app, info) {
  const {state} = app;
  state.thinking.unshift({info, fen: state.game.chess.fen()});
  state.thinking.length = Math.min(state.thinking.length, 30);
  if (info.score !== undefined || info.mate !== undefined) state.lastScore = {score: info.score, mate: info.mate};
}

// ---- premoves ----

// The player's move queued while the engine thinks; replaced by the next.
export function queuePremove(app, from, to, promotion) {
  app.state.premove = {from, to, promotion};
  app.announce(`Premove ${from} to ${to} queued: a click on the board cancels it.`);
  app.update();
}

export function cancelPremove(app) {
  if (!app.state.premove) return false;
  app.state.premove = null;
  app.announce("Premove cancelled.");
  app.update();
  return true;
}

function playPremove(app, {from, to, promotion}) {
  const {state} = app;
  const game = state.game;
  if (state.mode !== "play" || gameResult(game) || game.chess.turn() !== game.human) return;
  const legal = game.chess.moves({square: from, verbose: true}).find((m) => m.to === to || m.kingTo === to);
  if (!legal) {
    state.notes.move = `The premove ${from}-${to} is not legal after the engine's move; it was dropped.`;
    app.update();
    return;
  }
  makeMove(app, {from, to: legal.to, promotion: legal.promotion ? promotion ?? "q" : undefined});
}

// ---- the player's buttons ----

export function takeBack(app) {
  const {state} = app;
  if (state.mode !== "play" || !Model.mayTakeBack(state.game)) return;
  dropSearch(app);
  state.viewPly = null;
  state.review = null;
  Model.takeBack(state.game);
  state.thinking = [];
  afterChange(app);
}

export function resign(app) {
  const {state} = app;
  if (state.mode !== "play" || !Model.mayResign(state.game) || !app.confirm("Resign this game?")) return;
  Model.resign(state.game);
  dropSearch(app);
  afterChange(app);
  app.announce(state.game.ended.text);
}

// The engine answers at once, from its last search's score.
export function offerDraw(app) {
  const {state} = app;
  const game = state.game;
  if (state.mode !== "play" || !Model.mayResign(game) || game.chess.turn() !== game.human) return;
  if (Model.acceptsDraw(state.lastScore, game.chess.moveNumber())) {
    Model.agreeDraw(game);
    state.notes.draw = `${ENGINE} accepts the draw.`;
    dropSearch(app);
    afterChange(app);
    app.announce(`${ENGINE} accepts the draw. Draw by agreement.`);
    return;
  }
  const early = game.chess.moveNumber() <= Model.DRAW_FROM_MOVE;
  state.notes.draw = `${ENGINE} declines the draw${early ? ` (not before move ${Model.DRAW_FROM_MOVE + 1})` : ": it plays on"}.`;
  app.announce(state.notes.draw);
  app.update();
}
