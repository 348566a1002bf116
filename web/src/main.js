// The page: a game against the engine. chess.js keeps the game and its
// rules; the board shows it and takes the player's moves; the engine runs in
// a worker (engine.js), so the page stays responsive while it thinks.
import {Chess} from "chess.js";
import {Chessboard, COLOR, FEN, INPUT_EVENT_TYPE} from "cm-chessboard/src/Chessboard.js";
import {Markers, MARKER_TYPE} from "cm-chessboard/src/extensions/markers/Markers.js";
import {PromotionDialog} from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js";
import {Engine} from "./engine.js";

const $ = (id) => document.getElementById(id);
const chess = new Chess();
let humanColor = "w";
let gameNumber = 0; // a move from an earlier game's search is not played
let result = null;

const board = new Chessboard($("board"), {
  position: FEN.start,
  assetsUrl: "./assets/",
  style: {cssClass: "default", borderType: "none", animationDuration: 150},
  extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.square}}, {class: PromotionDialog}],
});

const engine = new Engine({
  onInfo: showThinking,
  onReady: () => {
    document.body.dataset.engine = "ready";
    window.tolvarineEngineReadyAt ??= performance.now();
    updateStatus();
  },
});

function setState(state) {
  document.body.dataset.state = state;
  if (state === "human") window.tolvarinePlayableAt ??= performance.now();
  $("move-now").disabled = state !== "thinking";
  updateStatus();
}

function updateStatus() {
  const state = document.body.dataset.state;
  let text;
  if (state === "over") text = result.text;
  else if (state === "thinking") text = "Tolvarine is thinking…";
  else if (state === "error") text = $("status").textContent;
  else text = engine.ready ? "Your move" : "Your move (the engine is loading)";
  $("status").textContent = text;
}

// The game's end by the rules, or null while it goes on.
function gameResult() {
  if (chess.isCheckmate()) {
    return chess.turn() === "w"
      ? {score: "0-1", text: "Black wins by checkmate"}
      : {score: "1-0", text: "White wins by checkmate"};
  }
  if (chess.isStalemate()) return {score: "1/2-1/2", text: "Draw by stalemate"};
  if (chess.isInsufficientMaterial()) {
    return {score: "1/2-1/2", text: "Draw: insufficient material"};
  }
  if (chess.isThreefoldRepetition()) return {score: "1/2-1/2", text: "Draw by threefold repetition"};
  if (chess.isDrawByFiftyMoves()) return {score: "1/2-1/2", text: "Draw by the fifty-move rule"};
  return null;
}

function showMoves() {
  const history = chess.history();
  const list = $("moves");
  list.replaceChildren();
  for (let i = 0; i < history.length; i += 2) {
    const item = document.createElement("li");
    item.textContent = history[i] + (history[i + 1] ? " " + history[i + 1] : "");
    list.append(item);
  }
  list.scrollTop = list.scrollHeight;
  document.body.dataset.plies = String(history.length);
  $("take-back").disabled = !history.some((_, i) => plyColor(i) === humanColor);
}

// The side that made the ply at `index` of the game.
const plyColor = (index) => (index % 2 === 0 ? "w" : "b");

function showLastMove() {
  board.removeMarkers(MARKER_TYPE.frame);
  const last = chess.history({verbose: true}).at(-1);
  if (last) {
    board.addMarker(MARKER_TYPE.frame, last.from);
    board.addMarker(MARKER_TYPE.frame, last.to);
  }
}

// After every move and takeback: the board, the list, the end of the game,
// and whose turn it is.
async function afterChange() {
  await board.setPosition(chess.fen(), true);
  showLastMove();
  showMoves();
  result = gameResult();
  $("result").textContent = result ? `${result.score} — ${result.text}` : "";
  document.body.dataset.result = result ? result.score : "";
  if (result) {
    setState("over");
  } else if (chess.turn() === humanColor) {
    setState("human");
  } else {
    engineTurn();
  }
}

function scoreText(cp, engineColor) {
  const white = engineColor === "w" ? cp : -cp;
  if (Math.abs(white) >= 100000) return white > 0 ? "+mate" : "-mate";
  return (white >= 0 ? "+" : "") + (white / 100).toFixed(2);
}

// "#3" when White mates in three, "#-2" when Black mates in two; `moves` is
// from the side to move's point of view, as UCI gives it.
function mateText(moves, engineColor) {
  const white = engineColor === "w" ? moves : -moves;
  return white > 0 ? `#${white}` : `#-${-white}`;
}

// A UCI move text played on `game`: its SAN, or null when it is not legal.
function playUci(game, text) {
  try {
    return game.move({from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4]});
  } catch {
    return null;
  }
}

function showThinking(info) {
  const game = new Chess(chess.fen());
  const engineColor = game.turn();
  let san = "";
  for (const text of info.pv) {
    const moveNumber = game.moveNumber();
    const white = game.turn() === "w";
    const move = playUci(game, text);
    if (!move) break;
    if (white) san += `${moveNumber}. `;
    else if (!san) san += `${moveNumber}… `;
    san += move.san + " ";
  }
  const item = document.createElement("li");
  const depth = info.depth === undefined ? "book" : `d${info.depth}`;
  const score =
    info.mate !== undefined
      ? mateText(info.mate, engineColor)
      : info.score === undefined
        ? ""
        : scoreText(info.score, engineColor);
  for (const [cls, text] of [["depth", depth], ["score", score], ["pv", san.trim()]]) {
    const span = document.createElement("span");
    span.className = cls;
    span.textContent = text;
    item.append(span);
  }
  $("thinking").prepend(item);
  while ($("thinking").children.length > 30) $("thinking").lastChild.remove();
}

async function engineTurn() {
  setState("thinking");
  $("thinking").replaceChildren();
  const game = gameNumber;
  const moves = chess.history({verbose: true}).map((m) => m.lan);
  let best;
  try {
    best = await engine.think(moves, {
      movetime: Number($("movetime").value),
      book: $("book").checked,
      rules: $("rules").checked,
      level: $("level").value ? Number($("level").value) : null,
    });
  } catch (e) {
    fail(e.message);
    return;
  }
  if (best === null || game !== gameNumber) return;
  if (!playUci(chess, best)) {
    fail(`The engine answered ${best}, which is not a legal move here.`);
    return;
  }
  await afterChange();
}

function fail(message) {
  $("status").textContent = message;
  setState("error");
}

function newGame() {
  gameNumber++;
  engine.abandon();
  chess.reset();
  humanColor = $("side").value;
  chess.setHeader("White", humanColor === "w" ? "You" : "Tolvarine");
  chess.setHeader("Black", humanColor === "b" ? "You" : "Tolvarine");
  board.setOrientation(humanColor === "w" ? COLOR.white : COLOR.black);
  $("thinking").replaceChildren();
  afterChange();
}

// Back to the player's turn before their last move.
function takeBack() {
  if (engine.thinking) engine.abandon();
  gameNumber++;
  while (chess.history().length) {
    const undone = chess.undo();
    if (undone.color === humanColor) break;
  }
  $("thinking").replaceChildren();
  afterChange();
}

function moveInput(event) {
  const mine = document.body.dataset.state === "human";
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      const moves = mine ? chess.moves({square: event.squareFrom, verbose: true}) : [];
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      const {squareFrom: from, squareTo: to} = event;
      const candidates = chess.moves({square: from, verbose: true}).filter((m) => m.to === to);
      if (!mine || candidates.length === 0) return false;
      if (candidates[0].promotion) {
        board.showPromotionDialog(to, humanColor, (choice) => {
          if (choice && choice.piece) chess.move({from, to, promotion: choice.piece.charAt(1)});
          afterChange();
        });
        return true;
      }
      chess.move({from, to});
      afterChange();
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
      board.removeLegalMovesMarkers();
      return true;
  }
  return true;
}

async function copyPgn() {
  if (result) chess.setHeader("Result", result.score);
  else chess.removeHeader("Result");
  const pgn = chess.pgn();
  $("pgn").value = pgn;
  try {
    await navigator.clipboard.writeText(pgn);
    $("pgn-status").textContent = "PGN copied";
  } catch {
    // No clipboard access (a plain http address, a refused permission): the
    // text is selected for the user to copy.
    $("pgn").hidden = false;
    $("pgn").select();
    $("pgn-status").textContent = "Select and copy the PGN below";
  }
}

board.enableMoveInput(moveInput);
$("new-game").addEventListener("click", newGame);
$("side").addEventListener("change", newGame);
$("take-back").addEventListener("click", takeBack);
$("flip").addEventListener("click", () =>
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white),
);
$("move-now").addEventListener("click", () => engine.moveNow());
$("copy-pgn").addEventListener("click", copyPgn);
$("isolation").textContent = engine.stopFlag
  ? "Move now stops the search in place (cross-origin isolated)."
  : "Move now restarts the engine (the page is not cross-origin isolated).";
newGame();
