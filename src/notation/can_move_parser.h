#pragma once

#include "notation/move_parser.h"

namespace tolvarine {

// Coordinate notation: reads e2e4 / e7e8q, writes e2-e4, e4xd5, O-O, e7-e8q.
class CANMoveParser final : public MoveParser {
 public:
  Move parse(std::string_view text, const Board& board) override;
  std::string toString(Move move, Board& board) override { return text(move, board); }
  static std::string text(Move move, const Board& board);
};

// UCI long algebraic notation: e2e4, e7e8q, castling as the king's move e1g1.
std::string uciMoveText(Move move);

}  // namespace tolvarine
