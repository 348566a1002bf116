// Counts the leaves of the legal move tree: perft "FEN" DEPTH [--divide]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "board/board.h"
#include "movegen/move_generator.h"
#include "notation/can_move_parser.h"

using namespace tolvarine;

namespace {

std::uint64_t perft(Board& board, const MoveGenerator& gen, int depth) {
  MoveList moves;
  gen.generateMoves(board, moves);
  std::uint64_t leaves = 0;
  for (const Move m : moves) {
    board.doMove(m);
    if (gen.isLegalAfterMove(board)) leaves += depth <= 1 ? 1 : perft(board, gen, depth - 1);
    board.undoMove(m);
  }
  return leaves;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: perft \"FEN\" DEPTH [--divide]\n";
    return 2;
  }
  const int depth = std::atoi(argv[2]);
  const bool divide = argc > 3 && std::string(argv[3]) == "--divide";
  if (depth < 1) {
    std::cerr << "perft: DEPTH must be at least 1\n";
    return 2;
  }
  Board board(argv[1]);
  if (!board.isPlayable()) {
    std::cerr << "perft: a pawn stands on rank 1 or 8\n";
    return 2;
  }
  const auto gen = std::make_unique<MoveGenerator>();

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t total = 0;
  MoveList moves;
  gen->generateMoves(board, moves);
  for (const Move m : moves) {
    board.doMove(m);
    if (gen->isLegalAfterMove(board)) {
      const std::uint64_t n = depth == 1 ? 1 : perft(board, *gen, depth - 1);
      total += n;
      board.undoMove(m);
      if (divide) std::cout << uciMoveText(m) << ": " << n << '\n';
    } else {
      board.undoMove(m);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto nps = seconds > 0 ? static_cast<std::uint64_t>(total / seconds) : 0;
  std::cout << "\nNodes searched: " << total << "\n";
  std::cout << "Time: " << seconds << " s, " << nps << " nodes/s\n";
  return 0;
}
