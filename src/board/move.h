#pragma once

#include <cstdint>

#include "board/squares.h"

namespace tolvarine {

// A move packed in 32 bits: to (0-5), from (6-11), captured piece (12-15),
// promotion piece (16-19), capture (20), promotion (21), the four
// castling rights it removes (22-25), en passant (26), Chess960 castling (27),
// moving piece (28-31).
using Move = std::uint32_t;

inline constexpr Move kNoMove = 0;

inline constexpr Move kCaptureBit = 0x100000;
inline constexpr Move kPromotionBit = 0x200000;
inline constexpr Move kClearsWhiteQueensideBit = 0x400000;
inline constexpr Move kClearsWhiteKingsideBit = 0x800000;
inline constexpr Move kClearsBlackQueensideBit = 0x1000000;
inline constexpr Move kClearsBlackKingsideBit = 0x2000000;
inline constexpr Move kEnPassantBit = 0x4000000;
inline constexpr Move kCastlingRightBits = 0x3C00000;
// A Chess960 castling move is coded as the king's move onto its own rook, so
// that from and to name it whatever the files: the bit tells it from a capture.
inline constexpr Move kChess960CastlingBit = 0x8000000;

constexpr int toSquare(Move m) { return static_cast<int>(m & 63); }
constexpr int fromSquare(Move m) { return static_cast<int>((m >> 6) & 63); }
constexpr int getMovingPiece(Move m) { return static_cast<int>(m >> 28); }
constexpr int getCapturedPiece(Move m) { return static_cast<int>((m >> 12) & 15); }
constexpr int getPromotionPiece(Move m) { return static_cast<int>((m >> 16) & 15); }
constexpr bool isCapture(Move m) { return (m & kCaptureBit) != 0; }
constexpr bool isPromotion(Move m) { return (m & kPromotionBit) != 0; }
constexpr bool isEnPassant(Move m) { return (m & kEnPassantBit) != 0; }

constexpr void setToSquare(Move& m, int sq) { m = (m & ~0x3Fu) | static_cast<Move>(sq & 63); }
constexpr void setFromSquare(Move& m, int sq) {
  m = (m & ~0xFC0u) | (static_cast<Move>(sq & 63) << 6);
}
constexpr void setMovingPiece(Move& m, int piece) {
  m = (m & ~0xF0000000u) | (static_cast<Move>(piece & 15) << 28);
}
constexpr void setCapturedPiece(Move& m, int piece) {
  m = (m & ~0xF000u) | (static_cast<Move>(piece & 15) << 12);
}
constexpr void setPromotionPiece(Move& m, int piece) {
  m = (m & ~0xF0000u) | (static_cast<Move>(piece & 15) << 16);
}
constexpr void setCapture(Move& m) { m |= kCaptureBit; }
constexpr void setPromotion(Move& m) { m |= kPromotionBit; }
constexpr void setClearsWhiteQueenside(Move& m) { m |= kClearsWhiteQueensideBit; }
constexpr void setClearsWhiteKingside(Move& m) { m |= kClearsWhiteKingsideBit; }
constexpr void setClearsBlackQueenside(Move& m) { m |= kClearsBlackQueensideBit; }
constexpr void setClearsBlackKingside(Move& m) { m |= kClearsBlackKingsideBit; }
constexpr void setEnPassant(Move& m) { m |= kEnPassantBit; }

// Castling is the king's move of two squares along its home rank: a king has
// no other two-square move, so the distance alone tells it. A Chess960 one
// carries its bit; the king test comes first so other men pay nothing more.
constexpr bool isCastling(Move m) {
  const int mover = getMovingPiece(m);
  const int from = fromSquare(m), to = toSquare(m);
  return (mover == kWhiteKing || mover == kBlackKing) &&
         (from - to == 2 || to - from == 2 || (m & kChess960CastlingBit));
}
constexpr bool isChess960Castling(Move m) { return (m & kChess960CastlingBit) != 0; }

// Where castling puts king and rook, by either coding: the squares of
// standard castling on the king's rank. Squares count from the h-file, so the
// h-side rook has the lower square.
constexpr bool isHSideCastling(Move m) { return toSquare(m) < fromSquare(m); }
constexpr int castlingKingTo(Move m) {
  return (fromSquare(m) & ~7) + (isHSideCastling(m) ? 1 : 5);  // g or c file
}
constexpr int castlingRookFrom(Move m) {
  if (isChess960Castling(m)) return toSquare(m);
  return isHSideCastling(m) ? fromSquare(m) - 3 : fromSquare(m) + 4;
}
constexpr int castlingRookTo(Move m) {
  return (fromSquare(m) & ~7) + (isHSideCastling(m) ? 2 : 4);  // f or d file
}

// The bare move of `piece` from `from` to `to`, no flags.
constexpr Move makeMove(int from, int to, int piece) {
  return (static_cast<Move>(piece) << 28) | (static_cast<Move>(from) << 6) | static_cast<Move>(to);
}

}  // namespace tolvarine
