#include "movegen/perft.h"

#include "movegen/move_generator.h"

namespace tolvarine {

namespace {

std::uint64_t countLeaves(Board& board, const MoveGenerator& generator, int depth) {
  MoveList moves;
  generator.generateMoves(board, moves);
  std::uint64_t leaves = 0;
  for (const Move m : moves) {
    board.doMove(m);
    if (generator.isLegalAfterMove(board)) {
      leaves += depth <= 1 ? 1 : countLeaves(board, generator, depth - 1);
    }
    board.undoMove(m);
  }
  return leaves;
}

}  // namespace

std::uint64_t perft(Board& board, int depth) { return countLeaves(board, MoveGenerator(), depth); }

std::vector<std::pair<Move, std::uint64_t>> perftDivide(Board& board, int depth) {
  const MoveGenerator generator;
  MoveList moves;
  generator.generateMoves(board, moves);
  std::vector<std::pair<Move, std::uint64_t>> counts;
  for (const Move m : moves) {
    board.doMove(m);
    if (generator.isLegalAfterMove(board)) {
      counts.emplace_back(m, depth <= 1 ? 1 : countLeaves(board, generator, depth - 1));
    }
    board.undoMove(m);
  }
  return counts;
}

}  // namespace tolvarine
