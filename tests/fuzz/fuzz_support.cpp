/*
 * Gives the fuzz targets their silent output and their board checks. A failed check ends in fail,
 * which writes to standard error because standard output may already lead nowhere, and then
 * aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

namespace tolvarine::fuzz {

namespace {

class NullBuffer final : public std::streambuf {
 protected:
  // Returning end-of-file would mark the stream as bad, and later formatted output would be
  // skipped instead of run.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

void silenceStandardOutput() {
  // Static because std::cout keeps only a pointer to the buffer, which must outlive this call.
  static NullBuffer sink;
  std::cout.rdbuf(&sink);
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The running material sum is recorded along with the men, so an undo that restores the squares
// but not the score is caught too.
BoardState::BoardState(const Board& b)
    : boards{b.w_occupied, b.b_occupied, b.occupied_rl90, b.occupied_a8h1, b.occupied_a1h8,
             b.w_pawn(),   b.w_knight(), b.w_bishop(),    b.w_rook(),      b.w_queen(),
             b.b_pawn(),   b.b_knight(), b.b_bishop(),    b.b_rook(),      b.b_queen()},
      flags(b.flags),
      ep_history(b.ep_history),
      pieces{},
      white_kings(b.whiteKings()),
      black_kings(b.blackKings()),
      material(b.materialSum()) {
  for (int s = 0; s < 64; ++s) pieces[s] = b.pieceAt(s);
}

bool BoardState::operator==(const BoardState&) const = default;

void requireConsistent(const Board& b) {
  std::string why;
  if (!b.isConsistent(&why)) fail(("board inconsistent: " + why).c_str());
}

}  // namespace tolvarine::fuzz
