// The player's input: moves by pointer and keyboard on the board (a premove
// while the engine thinks), typed moves, the step keys, and the arrows and
// circles drawn by a right-button drag.
import {INPUT_EVENT_TYPE} from "cm-chessboard/src/Chessboard.js";
import {gameResult, plies, positionKey, rulesAt} from "./model.js";
import {phase, shownPosition} from "./state.js";
import {cancelPremove, makeMove, queuePremove} from "./play.js";
import {view} from "./analysis.js";
import {squareAt} from "./board.js";

// Which side may move on the board now: the player's, in play; either, in
// analysis; none while the engine is to move or the game is over.
function mayMove(state, color) {
  if (!state.game || (state.mode === "play" && phase(state) === "error")) return false;
  if (state.mode === "analysis") return shownPosition(state).chess.turn() === color;
  const game = state.game;
  return state.viewPly === null && !gameResult(game) && game.chess.turn() === game.human && color === game.human;
}

// A premove may be queued with the player's own piece while the engine thinks.
const mayPremove = (state, color) => state.mode === "play" && state.viewPly === null && phase(state) === "thinking" && color === state.game.human;

export function boardInput(app, boardView) {
  const {state} = app;
  let lastInput = "pointer";
  const element = boardView.board.context;
  element.addEventListener("pointerdown", (e) => {
    lastInput = "pointer";
    if (e.button !== 0) return;
    // A click on the board cancels a queued premove, and does nothing else.
    if (cancelPremove(app)) {
      e.stopPropagation();
      return;
    }
    // It clears the drawn shapes of the position.
    clearShapes(app);
  }, true);
  element.addEventListener("keydown", () => (lastInput = "key"), true);
  drawShapes(app, element);

  return (event) => {
    switch (event.type) {
      case INPUT_EVENT_TYPE.moveInputStarted: {
        // A queued premove is cancelled by the keyboard's pick too.
        if (cancelPremove(app)) return false;
        // A piece picked up on an earlier position while playing goes back to the game.
        if (state.mode === "play" && state.viewPly !== null) {
          view(app, plies(state.game));
          return false;
        }
        if (boardView.sliding && lastInput === "pointer") return false;
        const {chess} = shownPosition(state);
        const piece = chess.get(event.squareFrom);
        if (piece && mayPremove(state, piece.color)) return true;
        if (!piece || !mayMove(state, piece.color)) return false;
        const moves = chess.moves({square: event.squareFrom, verbose: true});
        boardView.board.removeLegalMovesMarkers();
        boardView.board.addLegalMovesMarkers(moves);
        return moves.length > 0;
      }
      case INPUT_EVENT_TYPE.validateMoveInput: {
        // The piece is put down at once: a click elsewhere while the board's
        // own slide ran made it finish on a square it had already forgotten.
        event.animate = false;
        const {squareFrom: from, squareTo: to} = event;
        const {chess} = shownPosition(state);
        const piece = chess.get(from);
        if (piece && mayPremove(state, piece.color)) {
          if (from !== to) queuePremove(app, from, to, "q");
          return false;
        }
        let candidates = chess.moves({square: from, verbose: true}).filter((m) => m.to === to);
        // Chess960: the king put on its castling square, where no other move of it goes.
        if (candidates.length === 0) candidates = chess.moves({square: from, verbose: true}).filter((m) => m.kingTo === to);
        if (candidates.length === 0 || !mayMove(state, candidates[0].color)) return false;
        if (candidates[0].promotion) {
          boardView.board.showPromotionDialog(to, candidates[0].color, (choice) => {
            if (choice && choice.piece) makeMove(app, {from, to, promotion: choice.piece.charAt(1)});
            else boardView.draw(state);
          });
          return true;
        }
        makeMove(app, {from, to});
        return true;
      }
      case INPUT_EVENT_TYPE.moveInputCanceled:
      case INPUT_EVENT_TYPE.moveInputFinished:
        boardView.board.removeLegalMovesMarkers();
        return true;
    }
    return true;
  };
}

function clearShapes(app) {
  const key = positionKey(shownPosition(app.state).chess.fen());
  if (!app.state.shapes[key]) return;
  delete app.state.shapes[key];
  app.update();
}

// A right-button drag from one square to another draws an arrow, on one
// square a circle; the same shape again takes it away. Kept per position.
function drawShapes(app, element) {
  let from = null;
  element.addEventListener("contextmenu", (e) => e.preventDefault());
  element.addEventListener("pointerdown", (e) => {
    if (e.button !== 2) return;
    from = squareAt(e.clientX, e.clientY);
    e.preventDefault();
    e.stopPropagation();
  }, true);
  window.addEventListener("pointerup", (e) => {
    if (e.button !== 2 || from === null) return;
    const to = squareAt(e.clientX, e.clientY);
    const start = from;
    from = null;
    if (!to) return;
    const key = positionKey(shownPosition(app.state).chess.fen());
    const shapes = app.state.shapes[key] ?? [];
    const same = shapes.findIndex((s) => s.from === start && s.to === to);
    if (same >= 0) shapes.splice(same, 1);
    else shapes.push({from: start, to});
    if (shapes.length) app.state.shapes[key] = shapes;
    else delete app.state.shapes[key];
    app.update();
  });
}

// A typed move: SAN ("Nf3", "exd5", "O-O", "e8=Q") or UCI ("g1f3", "e7e8q").
export function typedMove(app, event) {
  event.preventDefault();
  const {state} = app;
  const field = document.getElementById("move-input");
  const text = field.value.trim();
  state.notes.move = "";
  if (!text) return app.update();
  if (state.mode === "play" && state.viewPly !== null) view(app, plies(state.game));
  const {chess} = shownPosition(state);
  if (!mayMove(state, chess.turn())) {
    state.notes.move = gameResult(state.game) && state.mode === "play" ? "The game is over." : "It is not your move.";
    return app.update();
  }
  const uci = /^([a-h][1-8])-?([a-h][1-8])([qrbnQRBN])?$/.exec(text);
  const probe = rulesAt(chess.fen(), state.game.chess960);
  let move = null;
  try {
    move = uci ? probe.move({from: uci[1], to: uci[2], promotion: uci[3]?.toLowerCase() ?? "q"}) : probe.move(text, {strict: false});
  } catch {
    move = null;
  }
  if (!move) {
    state.notes.move = `"${text}" is not a legal move here.`;
    return app.update();
  }
  makeMove(app, {from: move.from, to: move.to, promotion: move.promotion});
  field.value = "";
}

// ←/→/Home/End step through the game, wherever the focus is but in a field
// or on the board, whose arrow keys move its own square.
export function stepKeys(app, event) {
  const {state} = app;
  if (!state.game || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.target.closest && event.target.closest("input, textarea, select, #board, .promotion-dialog")) return;
  const holder = state.mode === "analysis" ? state.analysis : state;
  const total = plies(state.mode === "analysis" ? state.analysis.game : state.game);
  const at = holder.viewPly ?? total;
  const next = {ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: total}[event.key];
  if (next === undefined) return;
  event.preventDefault();
  view(app, next);
}
