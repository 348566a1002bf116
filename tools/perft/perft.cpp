// Counts the leaves of the legal move tree: perft "FEN" DEPTH [--divide]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "board/board.h"
#include "movegen/perft.h"
#include "notation/can_move_parser.h"

using namespace tolvarine;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: perft \"FEN\" DEPTH [--divide]\n";
    return 2;
  }
  // Text that is not a number reads as 0 here, so "abc" is turned away by the depth check below,
  // while "3x" counts as 3.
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
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t total = 0;
  // The total is the sum over the root moves, so one search serves both the per-move lines and the
  // final count.
  for (const auto& [move, leaves] : perftDivide(board, depth)) {
    total += leaves;
    if (divide) std::cout << uciMoveText(move) << ": " << leaves << '\n';
  }
  // The span includes printing the lines of --divide, so compare speeds only between runs with the
  // same flag.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // If the clock has not advanced, the quotient would be infinite or NaN, and converting that to
  // an integer is undefined; report 0 instead.
  const auto nps = seconds > 0 ? static_cast<std::uint64_t>(total / seconds) : 0;
  std::cout << "\nNodes searched: " << total << "\n";
  std::cout << "Time: " << seconds << " s, " << nps << " nodes/s\n";
  return 0;
}
