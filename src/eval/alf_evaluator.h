#pragma once

#include "eval/evaluator.h"

namespace tolvarine {

// Material and piece-square tables, nothing else.
class AlfEvaluator final : public Evaluator {
 public:
  AlfEvaluator();
  ~AlfEvaluator() override;
  std::int32_t evaluate(const Board& board) const override;
  // What evaluate would say once `m` is made, told without making it; false
  // for the moves that change more than the material sum (a king's move or
  // capture, en passant, a promotion).
  bool evaluateAfter(const Board& board, Move m, std::int32_t& score) const;
  // The same sum, scanned afresh from the piece boards.
  std::int32_t evaluateByScan(const Board& board) const;
};

}  // namespace tolvarine
