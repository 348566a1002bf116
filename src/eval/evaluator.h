#pragma once

#include <cstdint>

#include "board/board.h"

namespace tolvarine {

// Static score of a position in centipawns, from White's point of view.
class Evaluator {
 public:
  Evaluator();
  virtual ~Evaluator();
  virtual std::int32_t evaluate(const Board& board) const = 0;

 protected:
  const BitTables* bit_tables;
};

}  // namespace tolvarine
