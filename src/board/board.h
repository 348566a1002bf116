#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "board/bit_tables.h"
#include "board/move.h"
#include "board/squares.h"

namespace tolvarine {

inline constexpr std::string_view kInitialPosition =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A position: fifteen bitboards, the flags word and the stack of double-push
// origins. The square-to-piece table and the material sum are derived data
// that make, unmake and addPiece keep in step with the bitboards.
class Board {
 public:
  explicit Board(std::string_view fen);

  std::uint64_t w_occupied = 0;
  std::uint64_t b_occupied = 0;
  std::uint64_t occupied_rl90 = 0;
  std::uint64_t occupied_a8h1 = 0;
  std::uint64_t occupied_a1h8 = 0;
  std::uint64_t w_pawn = 0, w_knight = 0, w_bishop = 0, w_rook = 0, w_queen = 0;
  std::uint64_t b_pawn = 0, b_knight = 0, b_bishop = 0, b_rook = 0, b_queen = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint8_t> ep_history;
  const BitTables* bit_tables;

  void setPositionWithString(std::string_view fen);
  void printBoard() const;
  void printBoard(std::ostream& out) const;

  int pieceAt(int square) const { return squares_[square]; }
  bool isEmptySquare(int square) const {
    return ((w_occupied | b_occupied) & (std::uint64_t{1} << square)) == 0;
  }
  std::uint8_t lastDoublePushFrom() const { return ep_history.back(); }
  bool whiteToMove() const { return (flags & kWhiteToMove) != 0; }
  std::uint64_t occupied() const { return w_occupied | b_occupied; }
  std::uint64_t whiteKings() const {
    return w_occupied & ~(w_pawn | w_knight | w_bishop | w_rook | w_queen);
  }
  std::uint64_t blackKings() const {
    return b_occupied & ~(b_pawn | b_knight | b_bishop | b_rook | b_queen);
  }
  // No pawn on rank 1 or 8: the only boards the move generator may be given.
  bool isPlayable() const;

  // Material and table values of all men but the kings, White's view.
  std::int32_t materialSum() const { return material_; }

  bool equals(const Board& other) const;

  void addPiece(int piece, int square);
  void removeWhitePieceAt(int square);
  void removeBlackPieceAt(int square);
  void setRotatedBits(int square);
  void toggleRotatedBits(int square);

  void doMove(Move m);
  void undoMove(Move m);

 private:
  std::uint64_t& pieceBoard(int piece);
  void movePieceBits(std::uint64_t& bits, int from, int to) {
    bits ^= std::uint64_t{1} << from;
    bits |= std::uint64_t{1} << to;
  }
  void clearEnemyMan(bool moverWhite, int square);
  void restrictCastlingToPieces();
  void grantEnPassantFromText(std::string_view fen);

  std::uint8_t squares_[64] = {};
  std::int32_t material_ = 0;
};

}  // namespace tolvarine
