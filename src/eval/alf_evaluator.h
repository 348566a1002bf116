#pragma once

#include "eval/evaluator.h"
#include "eval/piece_square_tables.h"

namespace tolvarine {

// Material and piece-square tables, nothing else.
class AlfEvaluator final : public Evaluator {
 public:
  AlfEvaluator();
  ~AlfEvaluator() override;
  std::int32_t evaluate(const Board& board) const override;
  // What evaluate says, inline for the search, which asks at every node.
  [[gnu::always_inline]] static std::int32_t scoreOf(const Board& board) {
    return board.materialSum() + kingTerms(board);
  }
  // The kings' table values, which the board's material sum leaves out.
  [[gnu::always_inline]] static std::int32_t kingTerms(const Board& board) {
    std::int32_t score = 0;
    // With several kings on the board (a position text may hold them) only
    // the highest square counts, as a scan of the king square would find it.
    if (const std::uint64_t kings = board.whiteKings())
      score += white_king_table[highestSquare(kings)];
    if (const std::uint64_t kings = board.blackKings())
      score -= black_king_table[highestSquare(kings)];
    return score;
  }
  // What evaluate would say once `m` is made, told without making it; false
  // for the moves that change more than the material sum (a king's move or
  // capture, en passant, a promotion).
  bool evaluateAfter(const Board& board, Move m, std::int32_t& score) const {
    std::int32_t change;
    if (!changeBy(m, change)) return false;
    score = evaluate(board) + change;
    return true;
  }
  // The change `m` makes to evaluate's score, for a search that knows the
  // score before the move; false for the same moves.
  [[gnu::always_inline]] static bool changeBy(Move m, std::int32_t& change) {
    if (!tellsChange(m)) return false;
    change = Board::materialChange(m);
    return true;
  }
  // Whether the change `m` makes is Board::materialChange(m).
  [[gnu::always_inline]] static bool tellsChange(Move m) {
    // By piece code: the kings, whose moves and captures change more.
    static constexpr bool kKing[16] = {false, false, false, false, false, false, true,  false,
                                       false, false, false, false, true,  false, false, false};
    return !(m & (kPromotionBit | kEnPassantBit)) && !kKing[getMovingPiece(m)] &&
           !kKing[getCapturedPiece(m)];
  }
  // The same sum, scanned afresh from the piece boards.
  std::int32_t evaluateByScan(const Board& board) const;
};

}  // namespace tolvarine
