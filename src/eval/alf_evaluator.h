#pragma once

#include "eval/evaluator.h"

namespace tolvarine {

// Material and piece-square tables, nothing else.
class AlfEvaluator final : public Evaluator {
 public:
  AlfEvaluator();
  ~AlfEvaluator() override;
  std::int32_t evaluate(const Board& board) const override;
  // The same sum, scanned afresh from the piece boards.
  std::int32_t evaluateByScan(const Board& board) const;
};

}  // namespace tolvarine
