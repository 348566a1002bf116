/*
 * Tests which squares a side attacks and whether a move leaves its own king attacked. Attack sets
 * are compared with hand-written squares first, then the whole-board set is compared with the
 * single-square query over many boards. The legality cases find a move by its text, make it, and
 * only then ask for the verdict.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "../board/test_support.h"

namespace tolvarine {
namespace {

using testing::findMove;
using testing::generator;

int sq(const char* name) { return squareFromName(name[0], name[1]); }

// Builds a set with one bit per named square. Bit 0 is h8 and bit 63 is a1, so ranks 2 and 3 are
// bits 40 to 55.
std::uint64_t named(std::initializer_list<const char*> names) {
  std::uint64_t bits = 0;
  for (const char* n : names) bits |= std::uint64_t{1} << sq(n);
  return bits;
}

TEST(AttackedSquares, InitialPosition) {
  const Board b(kInitialPosition);
  const std::uint64_t white = generator().attackedSquares(b, true);
  // ranks 2 and 3, and b1 to g1; not a1 and h1
  EXPECT_EQ(white, 0x00FFFF0000000000ull | named({"b1", "c1", "d1", "e1", "f1", "g1"}));
  EXPECT_EQ(std::popcount(white), 22);
  const std::uint64_t black = generator().attackedSquares(b, false);
  EXPECT_EQ(black, 0x0000000000FFFF00ull | named({"b8", "c8", "d8", "e8", "f8", "g8"}));
}

TEST(AttackedSquares, PawnsAndShieldingKings) {
  struct Case {
    const char* fen;
    bool white;
    std::uint64_t attacked;
  };
  // Pawns on the edge files must attack one square only. From a2, square 55, the capture to b3 is
  // 55 - 9 = 46, while the other diagonal step, 55 - 7 = 48, would wrap round to h2. Most of these
  // boards lack one or both kings, so the attack code cannot count on finding them.
  const Case cases[] = {
      {"8/8/8/8/8/8/P7/8 w - - 0 1", true, named({"b3"})},
      {"8/8/8/8/8/8/7P/8 w - - 0 1", true, named({"g3"})},
      {"8/8/8/8/8/8/3P4/8 w - - 0 1", true, named({"c3", "e3"})},
      {"8/p7/8/8/8/8/8/8 b - - 0 1", false, named({"b6"})},
      {"8/7p/8/8/8/8/8/8 b - - 0 1", false, named({"g6"})},
      // a king stops the rook's ray like any man: f1 to h1 are safe behind it
      {"8/8/8/8/8/8/8/R3k3 w - - 0 1", true,
       named({"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1", "e1"})},
      // own men count as attacked squares; the bishop stops on its own pawn
      {"8/8/8/8/8/8/1P6/B7 w - - 0 1", true, named({"b2", "a3", "c3"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(generator().attackedSquares(Board(c.fen), c.white), c.attacked) << c.fen;
  }
}

TEST(AttackedSquares, IsSquareAttackedAgrees) {
  std::vector<Board> boards = testing::randomGamePositions(11, 2, 70);
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 300; ++trial) {  // crowded boards as well
    Board b("8/8/8/8/8/8/8/8 w - - 0 1");
    // Squares 8 to 55 are ranks 7 to 2, so no pawn lands on a first or last rank. One square in
    // three is filled, about 16 men a board, with any number of kings.
    for (int s = 8; s < 56; ++s) {
      if (rng() % 3 == 0) b.addPiece(1 + static_cast<int>(rng() % 12), s);
    }
    boards.push_back(b);
  }
  for (const Board& b : boards) {
    for (const bool white : {true, false}) {
      const std::uint64_t set = generator().attackedSquares(b, white);
      for (int s = 0; s < 64; ++s) {
        // The shift binds tighter than the mask, so this reads bit s of the set.
        ASSERT_EQ(generator().isSquareAttacked(b, s, white), (set >> s & 1) != 0)
            << "square " << s << (white ? " by white" : " by black");
      }
    }
  }
}

TEST(Legality, AfterMove) {
  struct Case {
    const char* fen;
    const char* move;
    bool legal;
  };
  // In the en passant case the king on a5 is shielded from the rook on h5 by two pawns. The
  // capture takes b5 and c5 off the rank together, so a test that looks only at the capturing pawn
  // would miss the check.
  const Case cases[] = {
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},  // pinned knight leaves
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1", true},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", true},  // giving check is fine
      {"8/8/8/8/8/3k4/8/4K3 w - - 0 1", "e1e2", false},  // next to the other king
      {"8/8/8/8/8/3k4/8/4K3 w - - 0 1", "e1f1", true},
      {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1e2", false},  // into a pawn's attack
      {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1d1", true},
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},  // en passant opens the rank
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5b6", true},
      {"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", "e8e7", false},
      {"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", "e8d8", true},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1f1", false},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1d2", true},
  };
  for (const auto& c : cases) {
    Board b(c.fen);
    const Move m = findMove(b, c.move);
    // Moves that turn out illegal must still be found, otherwise the row would test nothing.
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    b.doMove(m);
    EXPECT_EQ(generator().isLegalAfterMove(b), c.legal) << c.fen << " " << c.move;
  }
}

}  // namespace
}  // namespace tolvarine
