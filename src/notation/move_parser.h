#pragma once

#include <string>
#include <string_view>

#include "board/board.h"

namespace tolvarine {

// Reads and writes move text against the position before the move.
class MoveParser {
 public:
  virtual ~MoveParser() = default;
  // The move the text denotes, with exactly the generator's code; 0 when the
  // text cannot name one.
  virtual Move parse(std::string_view text, const Board& board) = 0;
  // May make and unmake the move on `board`; leaves it as it was.
  virtual std::string toString(Move move, Board& board) = 0;
};

}  // namespace tolvarine
