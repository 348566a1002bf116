// The page: a game against the engine, or an analysis board. chess.js keeps
// the game and its rules; the board shows it and takes moves by pointer and
// keyboard; the engine runs in a worker (engine.js), so the page stays
// responsive while it thinks. The game, its clocks and the settings live in
// localStorage, so a reload carries on where it was.
import {Chess, validateFen} from "chess.js";
import {Chessboard, COLOR, FEN, INPUT_EVENT_TYPE} from "cm-chessboard/src/Chessboard.js";
import {Markers, MARKER_TYPE} from "cm-chessboard/src/extensions/markers/Markers.js";
import {Arrows, ARROW_TYPE} from "cm-chessboard/src/extensions/arrows/Arrows.js";
import {PromotionDialog} from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js";
import {Accessibility} from "cm-chessboard/src/extensions/accessibility/Accessibility.js";
import {Engine} from "./engine.js";
import {Chess960, randomNumber, startFen as chess960Fen} from "./chess960.js";
import * as Clock from "./clock.js";

const $ = (id) => document.getElementById(id);
const STORE_KEY = "tolvarine.page";
const ENGINE = "Tolvarine";
const LAST_MOVE = {class: "marker-last-move", slice: "markerSquare"};
const CHECK = {class: "marker-check", slice: "markerCircleFilled"};

// The controls whose values are the settings, by id.
const SELECTS = ["side", "clock", "movetime", "level", "multipv", "variant"];
const CHECKS = ["book", "rules", "hide-thinking", "sound"];

let game = null; // {startFen, chess, human, clock, ended, chess960: the start's number, or null}
let mode = "play"; // or "analysis"
let viewPly = null; // the ply shown while stepping through the game; null: the live position
let gameNumber = 0; // a move from an earlier game's search is not played
let flagTimer = null;
let analysisLines = [];
let engineTrouble = null; // an answer the page could not play
let engineDown = null; // the engine did not load, or stopped: for good
let flipped = false; // the board turned away from the player's side

const board = new Chessboard($("board"), {
  position: FEN.start,
  assetsUrl: "./assets/",
  style: {cssClass: "default", borderType: "none", animationDuration: 150},
  extensions: [
    {class: Markers, props: {autoMarkers: MARKER_TYPE.square}},
    {class: Arrows},
    {class: PromotionDialog},
    {class: Accessibility, props: {language: "en", keyboardMoveInput: true, movePieceForm: false, piecesAsList: false}},
  ],
});
board.view.svg.setAttribute("aria-label", "Chessboard: arrow keys choose a square, Enter picks a piece up and puts it down");
// A move is drawn at once (makeMove redraws the position); the board's own
// move input, finishing a moment later, has by then reset its target square
// and would reveal the piece on no square at all.
const revealPiece = board.view.setPieceVisibility.bind(board.view);
board.view.setPieceVisibility = (square, visible) => {
  if (square) revealPiece(square, visible);
};

const engine = new Engine({
  onInfo: (info, tag) => (tag === "analysis" ? showAnalysis(info) : showThinking(info)),
  onReady: () => {
    document.body.dataset.engine = "ready";
    window.tolvarineEngineReadyAt ??= performance.now();
    render();
  },
  onError: (message) => {
    document.body.dataset.engine = "error";
    // A crash after a good start is told apart from a site without its engine.
    const started = window.tolvarineEngineReadyAt !== undefined;
    engineDown = started ? "The engine stopped" : "The engine could not be loaded";
    $("engine-error").textContent = started
      ? `The engine stopped (${message}). Reload the page to go on: the game is kept.`
      : `The engine could not be loaded (${message}). Reload the page to try again; ` +
        "if that does not help, the site may be missing its tolvarine.wasm.";
    $("engine-error").hidden = false;
    announce(`${engineDown}.`);
    render();
  },
});

// ---- the game ----

const live = () => game.chess;
const plies = () => live().history().length;
const turn = () => live().turn();
const colorName = (c) => (c === "w" ? "White" : "Black");
const other = (c) => (c === "w" ? "b" : "w");

// The rules of the game being played, from `fen` (null: the initial position).
function rulesAt(fen, chess960 = game.chess960) {
  if (chess960 !== null) return new Chess960(fen);
  return fen ? new Chess(fen) : new Chess();
}

// The game from `startFen` (null: the initial position) through `moves`
// (UCI texts); throws when one of them is not legal. A Chess960 game keeps
// its start's number; castling is the king onto its rook ("e1h1").
function buildGame({startFen = null, moves = [], human, clock = null, ended = null, chess960 = null}) {
  if (chess960 !== null && !(Number.isInteger(chess960) && chess960 >= 0 && chess960 < 960 && startFen)) {
    throw new Error("not a Chess960 start");
  }
  const chess = rulesAt(startFen, chess960);
  for (const m of moves) {
    if (!playUci(chess, m)) throw new Error(`illegal move ${m}`);
  }
  chess.setHeader("White", human === "w" ? "You" : ENGINE);
  chess.setHeader("Black", human === "b" ? "You" : ENGINE);
  return {startFen, chess, human, clock, ended, chess960};
}

// A UCI move text played on `chess`: the move, or null when it is not legal.
function playUci(chess, text) {
  try {
    return chess.move({from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4]});
  } catch {
    return null;
  }
}

// The end of the game, or null while it goes on: by the rules, or on time
// or by resignation (`ended`, kept with the ply it came at).
function gameResult() {
  const chess = live();
  if (game.ended && game.ended.plies === plies()) return game.ended;
  if (chess.isCheckmate()) {
    const winner = other(chess.turn());
    return {score: winner === "w" ? "1-0" : "0-1", text: `${colorName(winner)} wins by checkmate`};
  }
  if (chess.isStalemate()) return {score: "1/2-1/2", text: "Draw by stalemate"};
  if (chess.isInsufficientMaterial()) return {score: "1/2-1/2", text: "Draw by insufficient material"};
  if (chess.isThreefoldRepetition()) return {score: "1/2-1/2", text: "Draw by repetition"};
  if (chess.isDrawByFiftyMoves()) return {score: "1/2-1/2", text: "Draw by the fifty-move rule"};
  return null;
}

const inProgress = () => game && plies() > 0 && !gameResult();

function confirmDiscard() {
  return !inProgress() || window.confirm("Discard the game in progress?");
}

function pickSide() {
  const side = $("side").value;
  return side === "random" ? (Math.random() < 0.5 ? "w" : "b") : side;
}

// The start the controls ask for: null for standard chess, else a Chess960
// number, the one typed or a random one.
function chosenStart() {
  if ($("variant").value !== "960") return null;
  const typed = $("start-number").value.trim();
  const n = Number(typed);
  return typed !== "" && Number.isInteger(n) && n >= 0 && n <= 959 ? n : randomNumber();
}

function newGame({startFen = null, moves = [], chess960 = startFen ? null : chosenStart()} = {}) {
  gameNumber++;
  engineTrouble = null;
  engine.abandon();
  viewPly = null;
  flipped = false;
  game = buildGame({
    startFen: chess960 === null ? startFen : chess960Fen(chess960),
    moves,
    chess960,
    human: pickSide(),
    clock: Clock.newClock(Clock.parseControl($("clock").value)),
  });
  orient();
  $("thinking").replaceChildren();
  afterChange();
}

// The player's side at the bottom. Turning the board redraws its squares, and
// a move being picked there is lost: only when it changes.
// Flip board turns it the other way round, for the game it was pressed in.
function orient() {
  const bottom = flipped ? other(game.human) : game.human;
  const wanted = bottom === "w" ? COLOR.white : COLOR.black;
  // The board takes one turn at a time: a second one waits for the first.
  if (board.boardTurning) return;
  if (board.getOrientation() !== wanted) moving(board.setOrientation(wanted)).then(orient);
}

// After every change to the game: the result, the clocks, the page, what is
// stored, and then whose turn it is. Never waits for the board's animation:
// a hidden page does not run it.
function afterChange() {
  const result = gameResult();
  if (game.clock) {
    if (result || mode === "analysis") Clock.stop(game.clock, turn());
    else Clock.start(game.clock);
  }
  armFlag();
  save();
  render();
  if (mode === "analysis") analyse();
  else if (!result && turn() !== game.human) engineTurn();
}

// A move made on the live game by whichever side: the clock pressed first,
// a fallen flag winning over a move made too late.
function makeMove(move) {
  if (game.clock && mode === "play") {
    if (flagFell()) return null;
    Clock.press(game.clock, turn());
  }
  const done = live().move(move);
  const who = mode === "analysis" ? colorName(done.color) : done.color === game.human ? "You" : ENGINE;
  const result = gameResult();
  announce(`${who} played ${spoken(done.san)}.${result ? ` ${result.text}.` : ""}`);
  afterChange();
  return done;
}

// ---- clocks ----

// The side to move's flag, checked now; true once the game ended on time.
function flagFell() {
  if (!game.clock || game.clock.since === null || gameResult()) return false;
  const mover = turn();
  if (Clock.timeLeft(game.clock, mover, mover) > 0) return false;
  Clock.stop(game.clock, mover);
  game.clock[mover] = 0;
  const winner = other(mover);
  game.ended = Clock.canMate(live().board(), winner)
    ? {score: winner === "w" ? "1-0" : "0-1", text: `${colorName(winner)} wins on time`, plies: plies()}
    : {score: "1/2-1/2", text: `Draw on time: ${colorName(winner)} cannot mate`, plies: plies()};
  gameNumber++;
  engine.abandon();
  afterChange();
  announce(game.ended.text);
  return true;
}

function armFlag() {
  clearTimeout(flagTimer);
  if (!game.clock || game.clock.since === null) return;
  const left = Clock.timeLeft(game.clock, turn(), turn());
  flagTimer = setTimeout(flagFell, Math.max(0, left) + 5);
}

function showClocks() {
  const clock = game.clock;
  $("clock-top").hidden = $("clock-bottom").hidden = !clock;
  if (!clock) return;
  // The engine's clock above the board, the player's below it, as seen.
  for (const [id, color] of [["clock-top", other(game.human)], ["clock-bottom", game.human]]) {
    const el = $(id);
    const left = Clock.timeLeft(clock, color, turn());
    el.querySelector(".name").textContent = `${colorName(color)}${color === game.human ? " (you)" : ""}`;
    el.querySelector(".time").textContent = Clock.format(left);
    el.classList.toggle("running", clock.since !== null && color === turn());
    el.classList.toggle("low", left < 10000);
    el.dataset.ms = String(Math.max(0, Math.round(left)));
  }
}
setInterval(() => game && game.clock && showClocks(), 100);

// ---- the engine's turn ----

function engineOptions() {
  return {
    book: $("book").checked,
    variety: true,
    rules: $("rules").checked,
    level: $("level").value ? Number($("level").value) : null,
    chess960: game.chess960 !== null,
  };
}

function uciMoves() {
  return live().history({verbose: true}).map((m) => m.lan);
}

async function engineTurn() {
  if (engine.failed) return;
  const number = gameNumber;
  $("thinking").replaceChildren();
  render();
  const clock = game.clock;
  const limit = clock
    ? {
        clock: {
          wtime: Clock.timeLeft(clock, "w", turn()),
          btime: Clock.timeLeft(clock, "b", turn()),
          winc: clock.inc,
          binc: clock.inc,
        },
      }
    : {movetime: Number($("movetime").value)};
  let best;
  try {
    best = await engine.think({fen: game.startFen, moves: uciMoves()}, limit, engineOptions(), "play");
  } catch (e) {
    render();
    return;
  }
  if (best === null || number !== gameNumber) return;
  const move = {from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4]};
  let done = null;
  try {
    done = makeMove(move);
  } catch {
    done = null;
  }
  if (done === null && !gameResult()) {
    engineTrouble = `The engine answered ${best}, which is not a legal move here.`;
    render();
  }
}

// ---- the analysis board ----

function viewedGame() {
  const chess = rulesAt(game.startFen);
  const moves = live().history({verbose: true});
  const upTo = viewPly === null ? moves.length : viewPly;
  for (const m of moves.slice(0, upTo)) chess.move({from: m.from, to: m.to, promotion: m.promotion});
  return {chess, moves: moves.slice(0, upTo).map((m) => m.lan)};
}

function analyse() {
  gameNumber++;
  analysisLines = [];
  showAnalysisLines();
  if (engine.failed) return;
  const {chess, moves} = viewedGame();
  if (chess.isGameOver()) {
    engine.abandon();
    return;
  }
  const multipv = Number($("multipv").value);
  const options = {...engineOptions(), book: false, rules: true, level: null, multipv};
  analysisFen = chess.fen();
  engine.think({fen: game.startFen, moves}, {infinite: true}, options, "analysis").catch(() => render());
}
let analysisFen = null;

function showAnalysis(info) {
  const rank = (info.multipv ?? 1) - 1;
  analysisLines[rank] = info;
  analysisLines.length = Math.min(analysisLines.length, Number($("multipv").value));
  showAnalysisLines();
}

// A score from the side to move's point of view, for White: "+0.35",
// "#3" when White mates in three, "#-2" when Black mates in two.
function scoreFor(info, sideToMove) {
  const sign = sideToMove === "w" ? 1 : -1;
  if (info.mate !== undefined) {
    const white = sign * info.mate;
    return {text: white > 0 ? `#${white}` : `#-${-white}`, bar: white > 0 ? 100 : 0};
  }
  const white = sign * info.score;
  if (Math.abs(white) >= 100000) return {text: white > 0 ? "+mate" : "-mate", bar: white > 0 ? 100 : 0};
  // The bar: half at 0.00, most of the way at ±5 pawns.
  const bar = 50 + 50 * (2 / (1 + Math.exp(-white / 250)) - 1);
  return {text: (white >= 0 ? "+" : "") + (white / 100).toFixed(2), bar};
}

// A line of UCI moves from `fen`, in SAN with move numbers.
function sanLine(fen, pv) {
  const chess = rulesAt(fen);
  let san = "";
  for (const text of pv) {
    const moveNumber = chess.moveNumber();
    const white = chess.turn() === "w";
    const move = playUci(chess, text);
    if (!move) break;
    if (white) san += `${moveNumber}. `;
    else if (!san) san += `${moveNumber}… `;
    san += move.san + " ";
  }
  return san.trim();
}

function showAnalysisLines() {
  const list = $("lines");
  list.replaceChildren();
  board.removeArrows();
  const on = mode === "analysis";
  $("analysis").hidden = !on;
  $("eval-bar").hidden = !on;
  if (!on || !analysisFen) return;
  if (!analysisLines[0]) {
    $("eval-fill").style.width = "50%";
    $("eval-text").textContent = "";
  }
  const toMove = rulesAt(analysisFen).turn();
  analysisLines.forEach((info, i) => {
    if (!info) return;
    const score = scoreFor(info, toMove);
    const item = document.createElement("li");
    const depth = document.createElement("span");
    depth.className = "depth";
    depth.textContent = info.depth === undefined ? "" : `d${info.depth}`;
    const s = document.createElement("span");
    s.className = "score";
    s.textContent = score.text;
    const pv = document.createElement("span");
    pv.className = "pv";
    pv.textContent = sanLine(analysisFen, info.pv);
    item.append(s, depth, pv);
    list.append(item);
    if (i === 0) {
      $("eval-fill").style.width = `${score.bar.toFixed(1)}%`;
      $("eval-text").textContent = score.text;
      $("eval-bar").setAttribute("aria-valuenow", score.bar.toFixed(0));
      $("eval-bar").setAttribute("aria-valuetext", `Evaluation ${score.text}`);
      const best = info.pv[0];
      board.addArrow(ARROW_TYPE.default, best.slice(0, 2), best.slice(2, 4));
    }
  });
  document.body.dataset.lines = String(list.children.length);
}

function setMode(next) {
  if (next === mode) return;
  gameNumber++;
  engine.abandon();
  mode = next;
  $("thinking").replaceChildren();
  analysisLines = [];
  if (mode === "play") viewPly = null;
  afterChange();
}

// ---- the thinking while the engine plays ----

function showThinking(info) {
  const chess = live();
  const item = document.createElement("li");
  const depth = info.depth === undefined ? "book" : `d${info.depth}`;
  const score = info.mate === undefined && info.score === undefined ? "" : scoreFor(info, chess.turn()).text;
  for (const [cls, text] of [["depth", depth], ["score", score], ["pv", sanLine(chess.fen(), info.pv)]]) {
    const span = document.createElement("span");
    span.className = cls;
    span.textContent = text;
    item.append(span);
  }
  $("thinking").prepend(item);
  while ($("thinking").children.length > 30) $("thinking").lastChild.remove();
}

// ---- what the page shows ----

function state() {
  if (!game) return "loading";
  if (mode === "analysis") return "analysis";
  if (gameResult()) return "over";
  if (engineTrouble || engineDown) return "error";
  return turn() === game.human ? "human" : "thinking";
}

function render() {
  const now = state();
  document.body.dataset.state = now;
  document.body.dataset.mode = mode;
  document.body.dataset.plies = String(plies());
  document.body.dataset.view = viewPly === null ? "live" : String(viewPly);
  const result = gameResult();
  document.body.dataset.result = result ? result.score : "";
  if (now === "human") window.tolvarinePlayableAt ??= performance.now();
  scheduleBoard();
  showMoves();
  showClocks();
  showAnalysisLines();
  let text;
  if (result) text = `${result.text} (${result.score})`;
  else if (now === "analysis") text = `Analysis: ${colorName(viewedGame().chess.turn())} to move`;
  else if (now === "error") text = engineTrouble ?? engineDown;
  else if (now === "thinking") text = `${ENGINE} is thinking…`;
  else text = document.body.dataset.engine === "ready" ? "Your move" : "Your move (the engine is loading)";
  if (viewPly !== null) text += ` — showing move ${viewPly} of ${plies()}`;
  $("status").textContent = text;
  document.body.dataset.chess960 = game.chess960 === null ? "" : String(game.chess960);
  $("start-note").hidden = game.chess960 === null;
  $("start-note").textContent = game.chess960 === null ? "" : `Chess960, start position ${game.chess960}`;
  $("start-number").disabled = $("variant").value !== "960";
  const playing = mode === "play" && !result;
  $("move-now").disabled = now !== "thinking";
  $("resign").disabled = !playing;
  $("take-back").disabled = mode !== "play" || !live().history({verbose: true}).some((m) => m.color === game.human);
  $("analysis-mode").setAttribute("aria-pressed", String(mode === "analysis"));
  $("analysis-mode").textContent = mode === "analysis" ? "Back to the game" : "Analysis board";
  $("movetime").disabled = $("clock").value !== "";
  const hide = $("hide-thinking").checked && mode === "play" && !result;
  $("thinking-area").hidden = hide || mode === "analysis";
  $("thinking-hidden").hidden = !hide;
}

// The board is set once the current event is done: the player's own move
// puts its piece down itself after the move is validated, and a board set
// before that finds no piece to move.
let boardDue = false;
function scheduleBoard() {
  if (boardDue) return;
  boardDue = true;
  queueMicrotask(() => {
    boardDue = false;
    drawBoard();
  });
}

// While the pieces slide or the board turns, a piece picked up by the
// pointer is refused: the board would finish the move after the queued
// animation, on a square it may have forgotten by then.
let sliding = 0;
let drawn = false;

function moving(animation) {
  sliding++;
  document.body.dataset.board = "moving";
  return animation.finally(() => {
    if (--sliding === 0) document.body.dataset.board = "still";
  });
}
let lastInput = "pointer";
$("board").addEventListener("pointerdown", () => (lastInput = "pointer"), true);
$("board").addEventListener("keydown", () => (lastInput = "key"), true);

function drawBoard() {
  const {chess} = viewedGame();
  // The first position of a page load is put down at once, not slid to.
  moving(board.setPosition(chess.fen(), drawn && !document.hidden));
  drawn = true;
  board.removeMarkers(LAST_MOVE);
  board.removeMarkers(CHECK);
  const last = chess.history({verbose: true}).at(-1);
  if (last) {
    board.addMarker(LAST_MOVE, last.from);
    board.addMarker(LAST_MOVE, last.to);
  }
  if (chess.inCheck()) {
    const [king] = chess.findPiece({type: "k", color: chess.turn()});
    board.addMarker(CHECK, king);
  }
}

function showMoves() {
  const moves = live().history({verbose: true});
  const list = $("moves");
  list.replaceChildren();
  const shown = viewPly === null ? moves.length : viewPly;
  let item = null;
  moves.forEach((m, i) => {
    if (m.color === "w" || !item) {
      item = document.createElement("li");
      item.value = Number(m.before.split(" ")[5] ?? 1);
      list.append(item);
      // A game from a position with Black to move starts on Black's half.
      if (m.color === "b") item.append("… ");
    } else {
      item.append(" ");
    }
    const button = document.createElement("button");
    button.type = "button";
    button.className = "ply";
    button.textContent = m.san;
    button.dataset.ply = String(i + 1);
    if (i + 1 === shown) button.setAttribute("aria-current", "step");
    button.addEventListener("click", () => view(i + 1));
    item.append(button);
  });
  // The list scrolls to the move shown; the page itself stays where it is.
  const current = list.querySelector("[aria-current]");
  if (current) list.scrollTop = current.offsetTop - list.clientHeight / 2;
  $("pgn-text").value = pgnText();
}

function view(ply) {
  const total = plies();
  const next = Math.max(0, Math.min(total, ply));
  const wanted = next === total ? null : next;
  if (wanted === viewPly) return;
  viewPly = wanted;
  save();
  render();
  if (mode === "analysis") analyse();
}

function announce(text) {
  const region = $("announce");
  region.textContent = "";
  // A fresh node, a moment later: a screen reader reads a repeated text again.
  setTimeout(() => (region.textContent = text), 30);
  if ($("sound").checked) beep();
}

// "Nxf3+" → "knight takes f3, check".
function spoken(san) {
  const names = {K: "king", Q: "queen", R: "rook", B: "bishop", N: "knight"};
  if (san.startsWith("O-O")) {
    return (san.startsWith("O-O-O") ? "castles queenside" : "castles kingside") +
      (san.endsWith("#") ? ", checkmate" : san.endsWith("+") ? ", check" : "");
  }
  const m = /^([KQRBN])?([a-h]?[1-8]?)(x)?([a-h][1-8])(=([QRBN]))?([+#])?$/.exec(san);
  if (!m) return san;
  const [, piece, from, takes, to, , promo, mark] = m;
  let text = piece ? names[piece] : "pawn";
  if (from) text += ` ${from}`;
  text += takes ? ` takes ${to}` : ` to ${to}`;
  if (promo) text += `, promotes to ${names[promo]}`;
  if (mark === "+") text += ", check";
  if (mark === "#") text += ", checkmate";
  return text;
}

let audio = null;
function beep() {
  try {
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = 660;
    gain.gain.setValueAtTime(0.08, audio.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.12);
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch {
    // No audio here: the move is still announced in words.
  }
}

// ---- the player's input ----

// Which side may move on the board now: the player's, in play; either, in
// analysis; none while the engine is to move or the game is over.
function mayMove(color) {
  if (!game || (mode === "play" && (engineTrouble || engineDown))) return false;
  if (mode === "analysis") return viewedGame().chess.turn() === color;
  return viewPly === null && !gameResult() && turn() === game.human && color === game.human;
}

// Analysis: a move on an earlier position replaces the rest of the game.
function cutToView() {
  if (viewPly === null) return;
  while (plies() > viewPly) live().undo();
  viewPly = null;
}

function moveInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      // A piece picked up on an earlier position while playing goes back to the game.
      if (mode === "play" && viewPly !== null) {
        view(plies());
        return false;
      }
      if (sliding && lastInput === "pointer") return false;
      const {chess} = viewedGame();
      const piece = chess.get(event.squareFrom);
      if (!piece || !mayMove(piece.color)) return false;
      const moves = chess.moves({square: event.squareFrom, verbose: true});
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      // The piece is put down at once: a click elsewhere while the board's
      // own slide ran made it finish on a square it had already forgotten.
      event.animate = false;
      const {squareFrom: from, squareTo: to} = event;
      const {chess} = viewedGame();
      let candidates = chess.moves({square: from, verbose: true}).filter((m) => m.to === to);
      // Chess960: the king put on its castling square, where no other move of it goes.
      if (candidates.length === 0) candidates = chess.moves({square: from, verbose: true}).filter((m) => m.kingTo === to);
      if (candidates.length === 0 || !mayMove(candidates[0].color)) return false;
      if (candidates[0].promotion) {
        board.showPromotionDialog(to, candidates[0].color, (choice) => {
          if (choice && choice.piece) {
            if (mode === "analysis") cutToView();
            makeMove({from, to, promotion: choice.piece.charAt(1)});
          } else {
            drawBoard();
          }
        });
        return true;
      }
      if (mode === "analysis") cutToView();
      makeMove({from, to});
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
      board.removeLegalMovesMarkers();
      return true;
  }
  return true;
}

// A typed move: SAN ("Nf3", "exd5", "O-O", "e8=Q") or UCI ("g1f3", "e7e8q").
function typedMove(event) {
  event.preventDefault();
  const field = $("move-input");
  const text = field.value.trim();
  const error = $("move-error");
  error.textContent = "";
  if (!text) return;
  if (mode === "play" && viewPly !== null) view(plies());
  const {chess} = viewedGame();
  const color = chess.turn();
  if (!mayMove(color)) {
    error.textContent = gameResult() && mode === "play" ? "The game is over." : `It is not your move.`;
    return;
  }
  let move = null;
  const uci = /^([a-h][1-8])-?([a-h][1-8])([qrbnQRBN])?$/.exec(text);
  const probe = rulesAt(chess.fen());
  try {
    move = uci ? probe.move({from: uci[1], to: uci[2], promotion: uci[3]?.toLowerCase() ?? "q"}) : probe.move(text, {strict: false});
  } catch {
    move = null;
  }
  if (!move) {
    error.textContent = `"${text}" is not a legal move here.`;
    return;
  }
  if (mode === "analysis") cutToView();
  makeMove({from: move.from, to: move.to, promotion: move.promotion});
  field.value = "";
}

// ←/→/Home/End step through the game, wherever the focus is but in a field
// or on the board, whose arrow keys move its own square.
function stepKeys(event) {
  if (!game || event.altKey || event.ctrlKey || event.metaKey) return;
  const target = event.target;
  if (target.closest && (target.closest("input, textarea, select, #board, .promotion-dialog"))) return;
  const at = viewPly === null ? plies() : viewPly;
  const next = {ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: plies()}[event.key];
  if (next === undefined) return;
  event.preventDefault();
  view(next);
}

// ---- buttons ----

// Back to the player's turn before their last move.
function takeBack() {
  gameNumber++;
  engineTrouble = null;
  engine.abandon();
  viewPly = null;
  game.ended = null;
  while (plies()) {
    const undone = live().undo();
    if (undone.color === game.human) break;
  }
  $("thinking").replaceChildren();
  afterChange();
}

function resign() {
  if (!window.confirm("Resign this game?")) return;
  const winner = other(game.human);
  game.ended = {score: winner === "w" ? "1-0" : "0-1", text: `${colorName(winner)} wins by resignation`, plies: plies()};
  gameNumber++;
  engine.abandon();
  afterChange();
  announce(game.ended.text);
}

function pgnText() {
  const chess = live();
  const result = gameResult();
  chess.setHeader("Result", result ? result.score : "*");
  return chess.pgn();
}

async function copyPgn() {
  const pgn = pgnText();
  try {
    await navigator.clipboard.writeText(pgn);
    $("pgn-status").textContent = "PGN copied";
  } catch {
    // No clipboard access (a plain http address, a refused permission): the
    // text is selected for the user to copy.
    $("pgn-text").hidden = false;
    $("pgn-text").select();
    $("pgn-status").textContent = "Select and copy the PGN below";
  }
}

function importMessage(text, ok) {
  $("import-status").textContent = text;
  $("import-status").className = ok ? "ok" : "bad";
}

function startFromFen() {
  const fen = $("fen-input").value.trim();
  const check = validateFen(fen);
  if (!fen || !check.ok) {
    importMessage(`Not a valid FEN${fen ? `: ${check.error}` : ": the field is empty"}. The game goes on.`, false);
    return;
  }
  if (!confirmDiscard()) return;
  newGame({startFen: fen});
  importMessage("A new game from the FEN position.", true);
}

function importPgn() {
  const text = $("pgn-input").value.trim();
  const chess = new Chess();
  try {
    if (!text) throw new Error("the field is empty");
    if (/^\s*\[Variant\s+"(chess ?960|fischerandom)"\]/im.test(text)) throw new Error("Chess960 games cannot be imported here");
    chess.loadPgn(text);
  } catch (e) {
    importMessage(`Not a valid PGN: ${e.message.split("\n")[0]}. The game goes on.`, false);
    return;
  }
  if (!confirmDiscard()) return;
  const headers = chess.getHeaders();
  const moves = chess.history({verbose: true});
  newGame({startFen: headers.FEN || null, moves: moves.map((m) => m.lan)});
  importMessage(`Imported ${moves.length} plies.`, true);
}

// ---- what is stored ----

function settings() {
  const out = {};
  for (const id of SELECTS) out[id] = $(id).value;
  for (const id of CHECKS) out[id] = $(id).checked;
  return out;
}

// The side, clock and variant of the game being played: a change that is not
// confirmed goes back to them.
let lastSide = "w";
let lastClock = "";
let lastVariant = "standard";
let lastNumber = "";

function save() {
  if (!game) return;
  lastSide = $("side").value;
  lastClock = $("clock").value;
  lastVariant = $("variant").value;
  lastNumber = $("start-number").value;
  const stored = {
    version: 1,
    settings: settings(),
    mode,
    viewPly,
    flipped,
    game: {
      startFen: game.startFen,
      moves: uciMoves(),
      human: game.human,
      clock: game.clock,
      ended: game.ended,
      ...(game.chess960 !== null ? {chess960: game.chess960} : {}),
    },
  };
  try {
    localStorage.setItem(STORE_KEY, JSON.stringify(stored));
  } catch {
    // Storage refused (private mode, full): the page plays on without it.
  }
}

// The stored settings and game, or false when there are none worth using.
function restore() {
  let stored;
  try {
    stored = JSON.parse(localStorage.getItem(STORE_KEY));
  } catch {
    return false;
  }
  if (!stored || stored.version !== 1) return false;
  for (const id of SELECTS) {
    const value = stored.settings?.[id];
    if (typeof value === "string" && [...$(id).options].some((o) => o.value === value)) $(id).value = value;
  }
  for (const id of CHECKS) {
    if (typeof stored.settings?.[id] === "boolean") $(id).checked = stored.settings[id];
  }
  try {
    game = buildGame(stored.game);
  } catch {
    game = null;
    return false;
  }
  mode = stored.mode === "analysis" ? "analysis" : "play";
  flipped = stored.flipped === true;
  viewPly = Number.isInteger(stored.viewPly) && stored.viewPly < plies() ? stored.viewPly : null;
  orient();
  // A flag that fell while the page was closed falls now.
  if (!flagFell()) afterChange();
  return true;
}

// ---- wiring ----

board.enableMoveInput(moveInput);
$("new-game").addEventListener("click", () => confirmDiscard() && newGame());
$("side").addEventListener("change", () => {
  if (!confirmDiscard()) {
    $("side").value = lastSide;
    return;
  }
  lastSide = $("side").value;
  newGame();
});
// A change of variant, or of the start's number in a Chess960 game, starts
// a new game once confirmed.
$("variant").addEventListener("change", () => {
  if (!confirmDiscard()) {
    $("variant").value = lastVariant;
    return;
  }
  newGame();
});
$("start-number").addEventListener("change", () => {
  if ($("variant").value !== "960") return;
  if (!confirmDiscard()) {
    $("start-number").value = lastNumber;
    return;
  }
  newGame();
});
$("clock").addEventListener("change", () => {
  if (!confirmDiscard()) {
    $("clock").value = lastClock;
    return;
  }
  lastClock = $("clock").value;
  newGame();
});
for (const id of ["movetime", "level", "book", "rules", "sound"]) $(id).addEventListener("change", save);
$("hide-thinking").addEventListener("change", () => {
  save();
  render();
});
$("multipv").addEventListener("change", () => {
  save();
  if (mode === "analysis") analyse();
});
$("take-back").addEventListener("click", takeBack);
$("resign").addEventListener("click", resign);
$("flip").addEventListener("click", () => {
  flipped = !flipped;
  orient();
  save();
});
$("move-now").addEventListener("click", () => engine.moveNow());
$("analysis-mode").addEventListener("click", () => setMode(mode === "analysis" ? "play" : "analysis"));
$("copy-pgn").addEventListener("click", copyPgn);
$("move-form").addEventListener("submit", typedMove);
$("fen-start").addEventListener("click", startFromFen);
$("pgn-import").addEventListener("click", importPgn);
for (const [id, ply] of [["first", () => 0], ["back", () => (viewPly ?? plies()) - 1], ["forward", () => (viewPly ?? plies()) + 1], ["last", plies]]) {
  $(`step-${id}`).addEventListener("click", () => view(ply()));
}
document.addEventListener("keydown", stepKeys);
// A tab shown again redraws at once; its timers were slowed while hidden.
document.addEventListener("visibilitychange", () => {
  if (!game) return;
  if (!flagFell()) render();
});
$("isolation").textContent = engine.stopFlag
  ? "Move now stops the search in place (cross-origin isolated)."
  : "Move now restarts the engine (the page is not cross-origin isolated).";
if (!restore()) newGame();
