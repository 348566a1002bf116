// The rules side of the check: chess.js decides what is legal, never the
// engine's own generator.
import { Chess } from 'chess.js';

export const INITIAL_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// A mistake in the session table, not in the engine.
export class TableError extends Error {}

const uciText = (m) => m.from + m.to + (m.promotion ?? '');

function kingSquares(placement, color) {
  const letter = color === 'w' ? 'K' : 'k';
  const squares = [];
  placement.split('/').forEach((row, i) => {
    let file = 0;
    for (const ch of row) {
      if (/\d/.test(ch)) file += Number(ch);
      else {
        if (ch === letter) squares.push('abcdefgh'[file] + (8 - i));
        file++;
      }
    }
  });
  return squares;
}

// Puts `letter` on the given squares of a FEN placement field.
function replaceSquares(placement, squares, letter) {
  const rows = placement.split('/').map((row) => {
    const cells = [];
    for (const ch of row) {
      if (/\d/.test(ch)) cells.push(...Array(Number(ch)).fill(''));
      else cells.push(ch);
    }
    return cells;
  });
  for (const sq of squares) rows[8 - Number(sq[1])]['abcdefgh'.indexOf(sq[0])] = letter;
  return rows
    .map((cells) => {
      let out = '';
      let gap = 0;
      for (const c of cells) {
        if (c === '') gap++;
        else {
          out += (gap || '') + c;
          gap = 0;
        }
      }
      return out + (gap || '');
    })
    .join('/');
}

// A position as chess.js sees it. The engine also accepts positions where the
// side to move has several kings; chess.js holds one king a side, so those are
// judged as one chess.js board per king (the other kings stand in as knights,
// which block lines the same way) under the engine's rule: a move must leave
// none of the mover's kings attacked, and the side is in check when any is.
export class Position {
  constructor(fen) {
    this.fen = fen;
    const [placement, turn, castling] = fen.split(/\s+/);
    this.turn = turn;
    const them = turn === 'w' ? 'b' : 'w';
    this.kings = kingSquares(placement, turn);
    if (kingSquares(placement, them).length > 1) {
      throw new TableError(`${fen}: only the side to move may have several kings`);
    }
    if (this.kings.length <= 1) {
      this.chess = new Chess(fen);
      return;
    }
    if (castling !== '-') throw new TableError(`${fen}: several kings and castling rights`);
    const knight = turn === 'w' ? 'N' : 'n';
    this.boards = this.kings.map((king) => {
      const others = this.kings.filter((k) => k !== king);
      const rest = fen.split(/\s+/).slice(1).join(' ');
      return {
        king,
        others,
        chess: new Chess(`${replaceSquares(placement, others, knight)} ${rest}`, {
          skipValidation: true,
        }),
      };
    });
  }

  static initial() {
    return new Position(INITIAL_FEN);
  }

  // Legal moves in coordinate notation, castling as the king's move. Worked
  // out once: chess.js takes milliseconds over a verbose list.
  legalMoves() {
    this.legal ??= this.findLegalMoves();
    return [...this.legal];
  }

  findLegalMoves() {
    if (this.chess) return this.chess.moves({ verbose: true }).map(uciText);
    const them = this.turn === 'w' ? 'b' : 'w';
    const legal = new Set();
    for (const { king, others, chess } of this.boards) {
      for (const m of chess.moves({ verbose: true })) {
        if (others.includes(m.from)) continue; // a stand-in, not a knight
        chess.move(m);
        const after = [m.from === king ? m.to : king, ...others];
        if (!after.some((sq) => chess.isAttacked(sq, them))) legal.add(uciText(m));
        chess.undo();
      }
    }
    return [...legal];
  }

  // The legal moves that castle, take en passant or promote.
  specialMoves() {
    if (!this.chess) return [];
    return this.chess
      .moves({ verbose: true })
      .filter((m) => /[kqep]/.test(m.flags))
      .map(uciText);
  }

  inCheck() {
    if (this.chess) return this.chess.inCheck();
    const them = this.turn === 'w' ? 'b' : 'w';
    return this.kings.some((sq) => this.boards[0].chess.isAttacked(sq, them));
  }

  // The position after `move`, or null when it is not a legal move here.
  play(move) {
    if (!this.chess) {
      if (!this.legalMoves().includes(move)) return null;
      // After a move from a several-king position the side not to move has
      // them, which the stand-ins cannot judge.
      throw new TableError(`${this.fen}: cannot follow ${move}`);
    }
    const next = new Chess(this.chess.fen());
    return playOn(next, move) ? new Position(next.fen()) : null;
  }

  // The index of the first of `moves`, played in turn from here, that is not
  // legal where it comes; -1 when all are.
  firstIllegal(moves) {
    if (!this.chess) {
      let pos = this;
      for (const [i, m] of moves.entries()) {
        if (!pos.legalMoves().includes(m)) return i;
        if (i + 1 < moves.length) pos = pos.play(m);
      }
      return -1;
    }
    const board = new Chess(this.chess.fen());
    return moves.findIndex((m) => !playOn(board, m));
  }
}

// Plays `move` on a chess.js board when it is legal there, exactly as
// written (a promotion needs its letter, other moves have none).
function playOn(chess, move) {
  try {
    const played = chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
    return played.lan === move;
  } catch {
    return false; // chess.js throws on an illegal move
  }
}

// The draws a game has reached, by chess.js's own count: the game replayed
// from the position it started from (`fen`), since that is all the engine
// knows of it. A game that has ended in mate or stalemate has reached none.
export function drawsReached(fen, moves) {
  const chess = new Chess(fen);
  for (const m of moves) {
    if (!playOn(chess, m)) throw new TableError(`${m} is not legal in ${chess.fen()}`);
  }
  if (chess.isCheckmate() || chess.isStalemate()) return [];
  const draws = [];
  if (chess.isThreefoldRepetition()) draws.push('1/2-1/2 {Draw by repetition}');
  if (chess.isDrawByFiftyMoves()) draws.push('1/2-1/2 {Draw by fifty-move rule}');
  return draws;
}
