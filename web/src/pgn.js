// A game in and out as text: PGN and FEN, with every complaint in plain words.
import {Chess, validateFen} from "chess.js";
import {gameResult} from "./model.js";

// The game's PGN, its result filled in.
export function pgnText(game) {
  const result = gameResult(game);
  game.chess.setHeader("Result", result ? result.score : "*");
  return game.chess.pgn();
}

// The end of the first game in `text`: the index after its termination
// marker (1-0, 0-1, 1/2-1/2, *) outside comments, variations and tags, or
// the text's length when it has none.
export function firstGameEnd(text) {
  let depth = 0; // variations
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "{") {
      const close = text.indexOf("}", i);
      if (close < 0) return text.length;
      i = close;
    } else if (c === ";") {
      const eol = text.indexOf("\n", i);
      if (eol < 0) return text.length;
      i = eol;
    } else if (c === "[" && depth === 0) {
      const close = text.indexOf("]", i);
      if (close < 0) return text.length;
      i = close;
    } else if (c === "(") depth++;
    else if (c === ")") depth = Math.max(0, depth - 1);
    else if (depth === 0 && (i === 0 || /\s|\)|}/.test(text[i - 1]))) {
      const m = /^(1-0|0-1|1\/2-1\/2|\*)(?=\s|$)/.exec(text.slice(i));
      if (m) return i + m[0].length;
    }
  }
  return text.length;
}

// "…but "9" found." and friends: where the text stops being a game.
function plainError(message, text) {
  const illegal = /^Invalid move in PGN: (\S+)/.exec(message);
  if (illegal) return `the move ${illegal[1]} is not legal there`;
  if (/^Invalid FEN/.test(message)) return `its FEN tag is not a position (${fenProblem(message)})`;
  const found = /but "(.*)" found/.exec(message);
  if (found) return `it could not be read from "${found[1]}" on`;
  return message.replace(/\.$/, "");
}

// chess.js's "Invalid FEN: must contain six space-delimited fields" → the part after the colon.
const fenProblem = (error) => error.replace(/^Invalid FEN: /, "").replace(/\.$/, "");

// A PGN's first game: {ok: true, startFen, moves (UCI), message} or {ok:
// false, message}. Another game or text after it is left out, and said so.
export function readPgn(text) {
  const trimmed = text.trim();
  const fail = (why) => ({ok: false, message: `This is not a game that can be imported: ${why}. The game goes on.`});
  if (!trimmed) return fail("the field is empty");
  if (/^\s*\[Variant\s+"(chess ?960|fischerandom)"\]/im.test(trimmed)) return fail("Chess960 games cannot be imported here");
  const end = firstGameEnd(trimmed);
  const first = trimmed.slice(0, end);
  const rest = trimmed.slice(end).trim();
  const chess = new Chess();
  try {
    chess.loadPgn(first);
  } catch (e) {
    return fail(plainError(e.message, first));
  }
  const headers = chess.getHeaders();
  const moves = chess.history({verbose: true});
  let message = `Imported ${moves.length} ${moves.length === 1 ? "move" : "moves"} (plies)`;
  if (rest) message += rest.startsWith("[") ? ", the first game of the text; the others were left out" : `; the text after the game was left out`;
  return {ok: true, startFen: headers.FEN || null, moves: moves.map((m) => m.lan), message: message + "."};
}

// A FEN for a new game: {ok: true, fen} or {ok: false, message}.
export function readFen(text) {
  const fen = text.trim();
  if (!fen) return {ok: false, message: "This is not a position: the field is empty. The game goes on."};
  const check = validateFen(fen);
  if (!check.ok) return {ok: false, message: `This is not a position: ${fenProblem(check.error)}. The game goes on.`};
  return {ok: true, fen};
}
