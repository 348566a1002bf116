/*
 * Counts the leaves of the legal move tree by recursion, with the side to move as a template
 * argument that flips at each ply. Each node generates its moves, skips the illegal ones, and
 * makes, descends into and takes back the rest; the last ply is counted in bulk.
 */
#include "movegen/perft.h"

#include "movegen/move_generator.h"

namespace tolvarine {

namespace {

// White is the side to move; the moves come from the generator, so the
// search's make and unmake serve.
template <bool White>
std::uint64_t countLeaves(Board& board, const MoveGenerator& generator, int depth) {
  // The last ply is counted, not made.
  if (depth <= 1) return static_cast<std::uint64_t>(generator.countLegalMoves(board));
  MoveList moves;
  generator.generateMoves(board, moves);
  std::uint64_t leaves = 0;
  // Prepared once per node, but it refers to the live board, so each move must be undone before
  // the next is tested.
  const LegalMoves legal(generator, board);
  for (const Move m : moves) {
    if (!legal.isLegal(m)) continue;
    board.doGeneratedMove<White>(m);
    leaves += countLeaves<!White>(board, generator, depth - 1);
    board.undoGeneratedMove<White>(m);
  }
  return leaves;
}

std::uint64_t countLeaves(Board& board, const MoveGenerator& generator, int depth) {
  return board.whiteToMove() ? countLeaves<true>(board, generator, depth)
                             : countLeaves<false>(board, generator, depth);
}

}  // namespace

std::uint64_t perft(Board& board, int depth) { return countLeaves(board, MoveGenerator(), depth); }

std::vector<std::pair<Move, std::uint64_t>> perftDivide(Board& board, int depth) {
  const MoveGenerator generator;
  MoveList moves;
  generator.generateMoves(board, moves);
  std::vector<std::pair<Move, std::uint64_t>> counts;
  const LegalMoves legal(generator, board);
  for (const Move m : moves) {
    if (!legal.isLegal(m)) continue;
    board.doMove(m);
    // At depth 1 the move just made is itself the leaf; passing 0 down would count its replies,
    // since countLeaves treats 0 like 1.
    counts.emplace_back(m, depth <= 1 ? 1 : countLeaves(board, generator, depth - 1));
    board.undoMove(m);
  }
  return counts;
}

}  // namespace tolvarine
