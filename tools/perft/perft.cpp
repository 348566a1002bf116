// Counts the leaves of the legal move tree: perft "FEN" DEPTH [--divide] [--chess960]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "movegen/perft.h"
#include "notation/can_move_parser.h"

using namespace tolvarine;

namespace {

// A castling field with a file letter (Shredder's HAha, X-FEN's inner rooks)
// is Chess960's: the standard reader would take its letters for something else.
bool namesRookFiles(std::string_view fen) {
  // Fields count from 1 at the first character after a gap, so repeated spaces don't shift the
  // number: in "... w HAha - 0 1" the castling field is 3.
  int field = 0;
  bool inField = false;
  for (const char c : fen) {
    if (c == ' ') {
      inField = false;
      continue;
    }
    if (!inField) {
      inField = true;
      ++field;
    }
    // The field test keeps the side to move "b" (field 2) and an en passant square such as "e3"
    // (field 4) from matching. K, Q, k, q and "-" lie outside both ranges, so "KQkq" gives false.
    if (field == 3 && ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h'))) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: perft \"FEN\" DEPTH [--divide] [--chess960]\n";
    return 2;
  }
  // atoi yields 0 for text that is not a number, which the depth check below then refuses.
  const int depth = std::atoi(argv[2]);
  // The FEN alone can switch Chess960 on; the option can add it but not take it away.
  bool divide = false, chess960 = namesRookFiles(argv[1]);
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--divide") {
      divide = true;
    } else if (option == "--chess960") {
      chess960 = true;
    } else {
      std::cerr << "perft: unknown option " << option << '\n';
      return 2;
    }
  }
  if (depth < 1) {
    std::cerr << "perft: DEPTH must be at least 1\n";
    return 2;
  }
  Board board(argv[1], chess960);
  if (!board.isPlayable()) {
    std::cerr << "perft: a pawn stands on rank 1 or 8\n";
    return 2;
  }
  // The clock starts once the board is set up, but printing the --divide lines falls inside the
  // timed span.
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t total = 0;
  for (const auto& [move, leaves] : perftDivide(board, depth)) {
    total += leaves;
    if (divide) std::cout << uciMoveText(move) << ": " << leaves << '\n';
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A span too short for the clock to measure gives 0 nodes/s, not a division by zero.
  const auto nps = seconds > 0 ? static_cast<std::uint64_t>(total / seconds) : 0;
  std::cout << "\nNodes searched: " << total << "\n";
  std::cout << "Time: " << seconds << " s, " << nps << " nodes/s\n";
  return 0;
}
