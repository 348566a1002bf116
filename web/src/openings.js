// The opening's name, from the named openings' table (position key → "ECO
// Name"): the name of the latest named position on the way to the one shown.
import {positionKey, rulesAt, uciMoves, playUci} from "./model.js";

export function openingName(table, game, ply) {
  if (!table || game.chess960 !== null) return null;
  const chess = rulesAt(game.startFen);
  const moves = uciMoves(game.chess).slice(0, ply ?? undefined);
  let name = null;
  for (const m of moves) {
    playUci(chess, m);
    name = table[positionKey(chess.fen())] ?? name;
  }
  return name;
}

// The table from the opening lists' rows ("eco\tname\tpgn"), with the rules
// that replay each line; a later, longer line's name wins for its position.
export function openingTable(tsvTexts, Chess) {
  const table = {};
  for (const text of tsvTexts) {
    for (const row of text.split("\n").slice(1)) {
      const [eco, name, pgn] = row.split("\t");
      if (!pgn) continue;
      const chess = new Chess();
      chess.loadPgn(pgn);
      table[positionKey(chess.fen())] = `${eco} ${name}`;
    }
  }
  return table;
}
