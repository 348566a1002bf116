#pragma once

#include "notation/move_parser.h"

namespace tolvarine {

// Coordinate notation: reads e2e4 / e7e8q, writes e2-e4, e4xd5, O-O, e7-e8q.
// Castling is written O-O or O-O-O on any board.
class CANMoveParser final : public MoveParser {
 public:
  Move parse(std::string_view text, const Board& board) override;
  std::string toString(Move move, Board& board) override { return text(move, board); }
  static std::string text(Move move, const Board& board);
};

// UCI long algebraic notation: e2e4, e7e8q, castling as the king's move e1g1;
// Chess960 castling as the king's move onto its rook (e1h1, b1a1).
std::string uciMoveText(Move move);

// On a Chess960 board, the castling move of the side to move that `text`
// names: the king onto one of its castling rooks (e1h1, b1a1), or O-O and
// O-O-O (also with zeros). kNoMove when the text names none, or the right is
// not held; whether it may be played now is the generator's to say.
// CANMoveParser::parse reads these itself on a Chess960 board.
Move chess960CastlingFromText(std::string_view text, const Board& board);

}  // namespace tolvarine
