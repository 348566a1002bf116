// Positions the sessions set up, and random legal games from them (chess.js
// decides what is legal, through the strict check's referee).
import { INITIAL_FEN, Position } from '../strict/referee.mjs';

export { INITIAL_FEN, Position };

// Positions with play in them: castling both ways, en passant, promotions.
const PLAYING = [
  INITIAL_FEN,
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1',
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',
  'r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9',
  '8/4P3/8/8/8/2k5/8/K7 w - - 0 1',
  'K7/8/8/8/8/7P/1p6/R1N4k b - - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
  '8/8/8/8/8/2k5/8/K6Q w - - 0 1',
  // Mate in one for the side to move, so that games end in the session.
  '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1',
  'r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1',
  '7k/8/5KQ1/8/8/8/8/8 w - - 0 1',
];

// No legal move for the side to move: bestmove 0000, or a result line.
const FINISHED = [
  '8/8/8/8/8/1k6/1q6/K7 w - - 0 1',
  '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1',
  '8/8/8/8/8/1k6/2q5/K7 w - - 0 1',
  '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1',
];

// A pawn on the last rank: the engine refuses it and keeps its position.
export const REFUSED_FEN = '4k2P/8/8/8/8/8/8/4K3 w - - 0 1';

// Fool's mate from the initial position: a game that ends in `moves`.
export const FOOLS_MATE = ['f2f3', 'e7e5', 'g2g4', 'd8h4'];

// A random legal continuation of up to `plies` moves from `pos`; it stops
// early where the game has ended.
export function randomLine(r, pos, plies) {
  const moves = [];
  for (let i = 0; i < plies; i++) {
    const legal = pos.legalMoves();
    if (legal.length === 0) break;
    const move = r.pick(legal);
    moves.push(move);
    pos = pos.play(move);
  }
  return { moves, pos };
}

// A position to set, as { fen, moves, pos } with `pos` where the moves lead.
export function randomSetup(r) {
  const kind = r.weighted([
    [5, 'start'],
    [4, 'playing'],
    [1, 'finished'],
    [1, 'fools-mate'],
  ]);
  if (kind === 'fools-mate') {
    let pos = Position.initial();
    for (const m of FOOLS_MATE) pos = pos.play(m);
    return { fen: INITIAL_FEN, start: true, moves: [...FOOLS_MATE], pos };
  }
  const fen = kind === 'start' ? INITIAL_FEN : r.pick(kind === 'finished' ? FINISHED : PLAYING);
  const plies = kind === 'finished' ? 0 : r.weighted([[2, 0], [3, r.int(1, 6)], [1, r.int(7, 24)]]);
  const { moves, pos } = randomLine(r, new Position(fen), plies);
  return { fen, start: fen === INITIAL_FEN, moves, pos };
}

// A square of `pos` with nothing on it: a move from there is no move of any
// generator, legal or pseudo-legal.
export function emptySquare(r, pos) {
  const empty = [];
  for (const file of 'abcdefgh') {
    for (let rank = 1; rank <= 8; rank++) {
      const sq = `${file}${rank}`;
      if (!pos.chess.get(sq)) empty.push(sq);
    }
  }
  return r.pick(empty);
}
