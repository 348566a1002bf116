/*
 * Scores a position as the board's material sum plus the kings' table values, and can reach the
 * same figure a second way, by adding up table values man by man from the piece bitboards.
 */
#include "eval/alf_evaluator.h"

#include "eval/piece_square_tables.h"

namespace tolvarine {

Evaluator::Evaluator() : bit_tables(BitTables::instance()) {}
Evaluator::~Evaluator() = default;

AlfEvaluator::AlfEvaluator() = default;

AlfEvaluator::~AlfEvaluator() = default;

std::int32_t AlfEvaluator::evaluate(const Board& board) const { return scoreOf(board); }

std::int32_t AlfEvaluator::evaluateByScan(const Board& board) const {
  std::int32_t score = 0;
  auto add = [&](std::uint64_t bits, int piece) {
    while (bits) {
      const int s = highestSquare(bits);
      bits ^= bit_tables->square_mask[s];
      score += piece_square_value[piece][s];
    }
  };
  add(board.w_pawn(), kWhitePawn);
  add(board.w_knight(), kWhiteKnight);
  add(board.w_bishop(), kWhiteBishop);
  add(board.w_rook(), kWhiteRook);
  add(board.w_queen(), kWhiteQueen);
  // Black's men are added just as White's are, so their table values must already carry the minus
  // sign.
  add(board.b_pawn(), kBlackPawn);
  add(board.b_knight(), kBlackKnight);
  add(board.b_bishop(), kBlackBishop);
  add(board.b_rook(), kBlackRook);
  add(board.b_queen(), kBlackQueen);
  // The scan leaves the kings out because kingTerms adds them, at most one for each side.
  return score + kingTerms(board);
}

}  // namespace tolvarine
