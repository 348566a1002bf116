#pragma once

#include <cstdint>

#include "board/board.h"

namespace tolvarine {

// The bits of a move for the castling rights it takes away, of those the
// board still holds, for a move of White's (White true) or Black's. The generator
// and the coordinate reader both ask here, since a received move is accepted
// only when its code equals a generated one.
//
// Moving the king takes both of its side's rights; moving a rook from its
// corner (on a Chess960 board, the right's rook square) takes that corner's.
template <bool White>
constexpr Move rightsLostByMover(const Board& board, int piece, int from) {
  constexpr std::uint32_t kKingside = White ? kWhiteKingside : kBlackKingside;
  constexpr std::uint32_t kQueenside = White ? kWhiteQueenside : kBlackQueenside;
  constexpr Move kKingsideBit = White ? kClearsWhiteKingsideBit : kClearsBlackKingsideBit;
  constexpr Move kQueensideBit = White ? kClearsWhiteQueensideBit : kClearsBlackQueensideBit;
  Move lost = 0;
  if (piece == (White ? kWhiteKing : kBlackKing)) {
    if (board.flags & kKingside) lost |= kKingsideBit;
    if (board.flags & kQueenside) lost |= kQueensideBit;
  } else if (piece == (White ? kWhiteRook : kBlackRook)) {
    if ((board.flags & kKingside) && from == board.castlingRookSquare(kKingside))
      lost |= kKingsideBit;
    if ((board.flags & kQueenside) && from == board.castlingRookSquare(kQueenside))
      lost |= kQueensideBit;
  }
  return lost;
}

// A capture landing on one of the opponent's rook corners (its rights' rook
// squares on a Chess960 board) takes that corner's right (its own corners
// hold its own rooks while a right stands).
template <bool White>
constexpr Move rightsLostByCaptureOn(const Board& board, int to) {
  constexpr std::uint32_t kKingside = White ? kBlackKingside : kWhiteKingside;
  constexpr std::uint32_t kQueenside = White ? kBlackQueenside : kWhiteQueenside;
  if ((board.flags & kKingside) && to == board.castlingRookSquare(kKingside)) {
    return White ? kClearsBlackKingsideBit : kClearsWhiteKingsideBit;
  }
  if ((board.flags & kQueenside) && to == board.castlingRookSquare(kQueenside)) {
    return White ? kClearsBlackQueensideBit : kClearsWhiteQueensideBit;
  }
  return 0;
}

// The castling bits the coordinate reader gives any move text, a move of the
// position or not: each held right whose rook corner the move leaves, or
// captures on, whoever moves or stands there, and both of a side's held
// rights when its king moves. For a generated move these are exactly the bits
// above, so only the codes of rejected moves show the difference.
constexpr Move rightsTouchedBy(const Board& board, int piece, int from, int to, bool capture) {
  struct Corner {
    int king;
    std::uint32_t right;
    Move bit;
  };
  constexpr Corner kCorners[] = {{kWhiteKing, kWhiteKingside, kClearsWhiteKingsideBit},
                                 {kWhiteKing, kWhiteQueenside, kClearsWhiteQueensideBit},
                                 {kBlackKing, kBlackKingside, kClearsBlackKingsideBit},
                                 {kBlackKing, kBlackQueenside, kClearsBlackQueensideBit}};
  Move touched = 0;
  for (const Corner& c : kCorners) {
    if (!(board.flags & c.right)) continue;
    const int square = board.castlingRookSquare(c.right);
    if (piece == c.king || from == square || (capture && to == square)) touched |= c.bit;
  }
  return touched;
}

}  // namespace tolvarine
