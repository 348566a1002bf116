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
  // Whether any king of the side to move is attacked.
  bool inCheck(const Board& board) const;
  // After a move: true when the side that made it does not stand in check.
  bool isLegalAfterMove(const Board& board) const;
  // Makes `m`, asks isLegalAfterMove and takes it back.
  bool isLegalMove(Board& board, Move m) const {
    board.doMove(m);
    const bool legal = isLegalAfterMove(board);
    board.undoMove(m);
    return legal;
  }
  // Whether the generated move `m` leaves none of the mover's kings attacked,
  // told without making it: the same answer as isLegalMove, cheaper.
  bool isLegal(const Board& board, Move m) const;
  // Whether `m` is one of the position's generated moves and leaves the mover
  // out of check: the test for a move from outside the generator.
  bool isGeneratedLegalMove(const Board& board, Move m) const;
  // How many of the generated moves isLegal accepts, counted from each man's
  // targets without listing them: perft's last ply.
  int countLegalMoves(const Board& board) const;

 private:
  template <bool White>
  int countLegal(const Board& board) const;
  template <bool White>
  void captures(const Board& board, MoveList& list) const;
  template <bool White>
  void nonCaptures(const Board& board, MoveList& list) const;
};

// MoveGenerator::isLegal prepared for one position, so that most moves are
// settled by a mask: while the king is not in check, a man that is not
// pinned to it cannot expose it, whatever it does but capture en passant.
class LegalMoves {
 public:
  LegalMoves(const MoveGenerator& generator, const Board& board);
  // The generated move `m` of this position leaves the mover's king safe.
  bool isLegal(Move m) const {
    if (!(unsafe_ & (std::uint64_t{1} << fromSquare(m))) && !isEnPassant(m)) return true;
    return generator_.isLegal(board_, m);
  }

 private:
  const MoveGenerator& generator_;
  const Board& board_;
  std::uint64_t unsafe_;  // the men whose moves take the full test
};

// The captures of a position in generateCaptures' order, one moving man at a
// time: a search that cuts off after the first few never generates the rest.
// The board must be as it was at construction whenever next() is called;
// White is the side to move on it.
template <bool White>
class CaptureStages {
 public:
  // One man's captures: eight targets at most, or two promoting captures
  // of four pieces each, or two captures and an en passant.
  struct Batch {
    Move moves[12];
    int count = 0;
    void push(Move m) { moves[count++] = m; }
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    const Move* begin() const { return moves; }
    const Move* end() const { return moves + count; }
  };

  explicit CaptureStages(const Board& board);
  // Replaces `batch` by the next man's captures (at least one); false once
  // none is left.
  bool next(Batch& batch);

 private:
  const Board& board_;
  std::uint64_t men_;  // the men still to be asked, highest square first
};

extern template class CaptureStages<true>;
extern template class CaptureStages<false>;

}  // namespace tolvarine
