#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/attack_tables.h"
#include "movegen/move_list.h"

namespace tolvarine {

// The pseudo-legal move generators and the attack queries, over the shared
// attack tables; it holds no state of its own, so owners may have one each.
class MoveGenerator {
 public:
  // Append to `list` in the fixed generation order: men from a1 toward h8,
  // each man's targets highest square first.
  void generateCaptures(const Board& board, MoveList& list) const;
  void generateNonCaptures(const Board& board, MoveList& list) const;
  void generateMoves(const Board& board, MoveList& list) const;

  // Every square the men of one colour attack (own men's squares included).
  std::uint64_t attackedSquares(const Board& board, bool white) const;
  // Whether a man of the given colour attacks `square`.
  bool isSquareAttacked(const Board& board, int square, bool byWhite) const;
  // After a move: true when the side that made it does not stand in check.
  bool isLegalAfterMove(const Board& board) const;
  // Makes `m`, asks isLegalAfterMove and takes it back.
  bool isLegalMove(Board& board, Move m) const {
    board.doMove(m);
    const bool legal = isLegalAfterMove(board);
    board.undoMove(m);
    return legal;
  }
  // Whether `m` is one of the position's generated moves and leaves the mover
  // out of check: the test for a move from outside the generator.
  bool isGeneratedLegalMove(Board& board, Move m) const;

 private:
  template <bool White>
  void captures(const Board& board, MoveList& list) const;
  template <bool White>
  void nonCaptures(const Board& board, MoveList& list) const;
};

}  // namespace tolvarine
