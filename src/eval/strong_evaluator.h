#pragma once

#include <cstdint>

#include "eval/evaluator.h"

namespace tolvarine {

// The strong search's evaluation: middlegame and endgame scores of material,
// piece squares, mobility, pawn structure, king safety, the bishop pair,
// rooks on open files and outposts, blended by the material left on the board.
class StrongEvaluator final : public Evaluator {
 public:
  StrongEvaluator();
  ~StrongEvaluator() override;
  // White's point of view.
  std::int32_t evaluate(const Board& board) const override;
  // The side to move's point of view, with a small bonus for having the move.
  static std::int32_t relativeScore(const Board& board);
  // White's point of view, no tempo.
  static std::int32_t whiteScore(const Board& board);
};

// The values the search's exchange and pruning rules use, in centipawns,
// by piece code (empty and kings 0).
std::int32_t exchangeValue(int piece);

}  // namespace tolvarine
