#pragma once

#include "movegen/move_generator.h"
#include "notation/move_parser.h"

namespace tolvarine {

// Standard algebraic notation as the opening book writes and reads it.
//
// toString disambiguates among pseudo-legal moves (file letter, else the whole
// from-square) and writes promotions as e8Q; parse reads ordinary SAN (file,
// rank or square disambiguation, e8Q or e8=Q, O-O, O-O-O) and resolves it
// among the legal moves only, so it never hands out a move that leaves the
// king in check.
class SANMoveParser final : public MoveParser {
 public:
  SANMoveParser();
  ~SANMoveParser() override;

  // The generator's code of the one legal move the text names; 0 when no
  // legal move or more than one fits.
  Move parse(std::string_view text, const Board& board) override;
  // Makes and unmakes the move on `board` to see whether it checks.
  std::string toString(Move move, Board& board) override;

 private:
  MoveGenerator generator_;
};

}  // namespace tolvarine
