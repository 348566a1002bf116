// The game as plain data and the rules over it, without the page: chess.js
// (or the Chess960 rules) keeps the moves; what chess.js does not know, the
// clocks, a result on time, by resignation or by agreement, lives beside it.
import {Chess} from "chess.js";
import {Chess960} from "./chess960.js";
import * as Clock from "./clock.js";

export const ENGINE = "Tolvarine";
export const colorName = (c) => (c === "w" ? "White" : "Black");
export const other = (c) => (c === "w" ? "b" : "w");
const winScore = (winner) => (winner === "w" ? "1-0" : "0-1");

// The rules of a game from `fen` (null: the initial position).
export function rulesAt(fen, chess960 = null) {
  if (chess960 !== null) return new Chess960(fen);
  return fen ? new Chess(fen) : new Chess();
}

// A UCI move text played on `chess`: the move, or null when it is not legal.
export function playUci(chess, text) {
  try {
    return chess.move({from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4]});
  } catch {
    return null;
  }
}

// The game from `startFen` through `moves` (UCI texts); throws when one of
// them is not legal. A Chess960 game keeps its start's number.
export function buildGame({startFen = null, moves = [], human, clock = null, ended = null, chess960 = null}) {
  if (chess960 !== null && !(Number.isInteger(chess960) && chess960 >= 0 && chess960 < 960 && startFen)) {
    throw new Error("not a Chess960 start");
  }
  if (human !== "w" && human !== "b") throw new Error("no side");
  const chess = rulesAt(startFen, chess960);
  for (const m of moves) {
    if (!playUci(chess, m)) throw new Error(`illegal move ${m}`);
  }
  chess.setHeader("White", human === "w" ? "You" : ENGINE);
  chess.setHeader("Black", human === "b" ? "You" : ENGINE);
  return {startFen, chess, human, clock, ended, chess960};
}

export const uciMoves = (chess) => chess.history({verbose: true}).map((m) => m.lan);
export const plies = (game) => game.chess.history().length;

// A game of its own with the same moves: what the analysis board changes.
export function copyGame(game) {
  return buildGame({...game, moves: uciMoves(game.chess), clock: null, ended: game.ended && {...game.ended}});
}

// The game's position after `ply` plies (null: the latest), with its moves.
export function positionAt(game, ply) {
  const chess = rulesAt(game.startFen, game.chess960);
  const moves = uciMoves(game.chess);
  const upTo = ply === null ? moves.length : ply;
  for (const m of moves.slice(0, upTo)) playUci(chess, m);
  return {chess, moves: moves.slice(0, upTo)};
}

// The end of the game, or null while it goes on: by the rules, or on time,
// by resignation or by agreement (`ended`, kept with the ply it came at).
export function gameResult(game) {
  const chess = game.chess;
  if (game.ended && game.ended.plies === plies(game)) return game.ended;
  if (chess.isCheckmate()) {
    const winner = other(chess.turn());
    return {score: winScore(winner), text: `${colorName(winner)} wins by checkmate`};
  }
  if (chess.isStalemate()) return {score: "1/2-1/2", text: "Draw by stalemate"};
  if (chess.isInsufficientMaterial()) return {score: "1/2-1/2", text: "Draw by insufficient material"};
  if (chess.isThreefoldRepetition()) return {score: "1/2-1/2", text: "Draw by repetition"};
  if (chess.isDrawByFiftyMoves()) return {score: "1/2-1/2", text: "Draw by the fifty-move rule"};
  return null;
}

export const inProgress = (game) => game !== null && plies(game) > 0 && !gameResult(game);

// Take back and Resign belong to a game that runs: Resign once a move is
// made, Take back once the player has moved; neither after the end.
export function mayTakeBack(game) {
  return !gameResult(game) && game.chess.history({verbose: true}).some((m) => m.color === game.human);
}
export const mayResign = (game) => inProgress(game);

// Back to the player's turn before their last move.
export function takeBack(game) {
  if (!mayTakeBack(game)) return false;
  while (plies(game)) {
    if (game.chess.undo().color === game.human) break;
  }
  game.ended = null;
  return true;
}

export function resign(game) {
  if (!mayResign(game)) return false;
  const winner = other(game.human);
  game.ended = {score: winScore(winner), text: `${colorName(winner)} wins by resignation`, plies: plies(game)};
  return true;
}

// The side to move's flag at `now`: true once it fell, the game then ended
// (lost, or drawn when the other side cannot mate).
export function flagFall(game, now = Date.now()) {
  const clock = game.clock;
  if (!clock || clock.since === null || gameResult(game)) return false;
  const mover = game.chess.turn();
  if (Clock.timeLeft(clock, mover, mover, now) > 0) return false;
  Clock.stop(clock, mover, now);
  clock[mover] = 0;
  const winner = other(mover);
  game.ended = Clock.canMate(game.chess.board(), winner)
    ? {score: winScore(winner), text: `${colorName(winner)} wins on time`, plies: plies(game)}
    : {score: "1/2-1/2", text: `Draw on time: ${colorName(winner)} cannot mate`, plies: plies(game)};
  return true;
}

// The engine's answer to a draw offer, from the score of its own last search
// (centipawns or mate, for the engine): it takes a level or worse game past
// move 30, and nothing earlier, nor without a score.
export const DRAW_FROM_MOVE = 30;
export function acceptsDraw(score, moveNumber) {
  if (moveNumber <= DRAW_FROM_MOVE || !score) return false;
  if (score.mate !== undefined) return score.mate < 0;
  return score.score !== undefined && score.score <= 0;
}

export function agreeDraw(game) {
  game.ended = {score: "1/2-1/2", text: "Draw by agreement", plies: plies(game)};
}

// A score from the side to move's point of view, for White: "+0.35", "#3"
// when White mates in three, "#-2" when Black mates in two; `bar` is White's
// share of the evaluation bar, `white` the centipawns for White (mates far out).
export function scoreFor(info, sideToMove) {
  const sign = sideToMove === "w" ? 1 : -1;
  if (info.mate !== undefined) {
    const white = sign * info.mate;
    return {text: white > 0 ? `#${white}` : `#-${-white}`, bar: white > 0 ? 100 : 0, white: white > 0 ? 10000 : -10000};
  }
  const white = sign * info.score;
  if (Math.abs(white) >= 100000) return {text: white > 0 ? "+mate" : "-mate", bar: white > 0 ? 100 : 0, white: Math.sign(white) * 10000};
  // Half at 0.00, most of the way at ±5 pawns.
  const bar = 50 + 50 * (2 / (1 + Math.exp(-white / 250)) - 1);
  return {text: (white >= 0 ? "+" : "") + (white / 100).toFixed(2), bar, white};
}

// A line of UCI moves from `fen`, in SAN with move numbers.
export function sanLine(fen, pv, chess960 = null) {
  const chess = rulesAt(fen, chess960);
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

// "Nxf3+" → "knight takes f3, check".
export function spoken(san) {
  const names = {K: "king", Q: "queen", R: "rook", B: "bishop", N: "knight"};
  const mark = san.endsWith("#") ? ", checkmate" : san.endsWith("+") ? ", check" : "";
  if (san.startsWith("O-O")) return (san.startsWith("O-O-O") ? "castles queenside" : "castles kingside") + mark;
  const m = /^([KQRBN])?([a-h]?[1-8]?)(x)?([a-h][1-8])(=([QRBN]))?[+#]?$/.exec(san);
  if (!m) return san;
  const [, piece, from, takes, to, , promo] = m;
  let text = piece ? names[piece] : "pawn";
  if (from) text += ` ${from}`;
  text += takes ? ` takes ${to}` : ` to ${to}`;
  if (promo) text += `, promotes to ${names[promo]}`;
  return text + mark;
}

// The position's key for what is kept per position (drawn shapes, names):
// the FEN without its move counters.
export const positionKey = (fen) => fen.split(" ").slice(0, 4).join(" ");
