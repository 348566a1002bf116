#pragma once

#include <memory>

#include "eval/evaluator.h"
#include "movegen/move_generator.h"

namespace tolvarine {

// Material and piece-square tables, nothing else.
class AlfEvaluator final : public Evaluator {
 public:
  AlfEvaluator();
  ~AlfEvaluator() override;
  std::int32_t evaluate(const Board& board) const override;
  // The same sum, scanned afresh from the piece boards.
  std::int32_t evaluateByScan(const Board& board) const;

 private:
  const BitTables* tables;
  std::unique_ptr<MoveGenerator> moveGenerator;  // owned, not consulted
};

}  // namespace tolvarine
