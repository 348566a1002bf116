#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>

namespace tolvarine::fuzz {

namespace {

class NullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

void silenceStandardOutput() {
  static NullBuffer sink;
  std::cout.rdbuf(&sink);
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

BoardState::BoardState(const Board& b)
    : boards{b.w_occupied, b.b_occupied, b.occupied_rl90, b.occupied_a8h1, b.occupied_a1h8,
             b.w_pawn,     b.w_knight,   b.w_bishop,     b.w_rook,       b.w_queen,
             b.b_pawn,     b.b_knight,   b.b_bishop,     b.b_rook,       b.b_queen},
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
  const std::uint64_t piece_boards[13] = {0,          b.w_pawn,   b.w_knight, b.w_bishop,
                                          b.w_rook,   b.w_queen,  b.whiteKings(),
                                          b.b_pawn,   b.b_knight, b.b_bishop, b.b_rook,
                                          b.b_queen,  b.blackKings()};
  require((b.w_occupied & b.b_occupied) == 0, "a square in both occupancies");
  std::uint64_t rl90 = 0, a8h1 = 0, a1h8 = 0;
  for (int s = 0; s < 64; ++s) {
    const std::uint64_t bit = std::uint64_t{1} << s;
    const int piece = b.pieceAt(s);
    require(piece >= 0 && piece <= kBlackKing, "piece code out of range");
    require(((b.w_occupied & bit) != 0) == (piece >= kWhitePawn && piece <= kWhiteKing),
            "white occupancy disagrees with the square table");
    require(((b.b_occupied & bit) != 0) == (piece >= kBlackPawn), "black occupancy disagrees");
    for (int p = 1; p <= kBlackKing; ++p) {
      require(((piece_boards[p] & bit) != 0) == (p == piece), "piece board disagrees");
    }
    if (piece != kEmpty) {
      rl90 |= std::uint64_t{1} << rotated_rl90[s];
      a8h1 |= std::uint64_t{1} << rotated_a8h1[s];
      a1h8 |= std::uint64_t{1} << rotated_a1h8[s];
    }
  }
  require(b.occupied_rl90 == rl90 && b.occupied_a8h1 == a8h1 && b.occupied_a1h8 == a1h8,
          "rotated occupancy disagrees");
  require(!b.ep_history.empty(), "double-push stack empty");
}

}  // namespace tolvarine::fuzz
