/*
 * Checks the precomputed attack tables and the sliding lookups built on them. Fixed rows and
 * counts pin down the numbering of squares and diagonals, and a slow ray walk then serves as the
 * reference for rook, bishop and queen on random boards. The squares run from h8 as 0 along the
 * rank to a8 as 7, and on down to a1 as 63.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "../board/test_support.h"

namespace tolvarine {
namespace {

using testing::generator;

std::uint64_t squares(std::initializer_list<int> list) {
  std::uint64_t bits = 0;
  for (const int s : list) bits |= std::uint64_t{1} << s;
  return bits;
}

// Walks the rays square by square: the slow, obvious answer.
std::uint64_t rayAttacks(int s, std::uint64_t occupied, bool straight, bool diagonal) {
  // Each pair is a step in rows and columns. Keeping the two apart lets the loop below stop at the
  // board's edge, where a step in plain square numbers could run on into the next rank.
  static constexpr int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static constexpr int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  std::uint64_t result = 0;
  for (int kind = 0; kind < 2; ++kind) {
    if ((kind == 0 && !straight) || (kind == 1 && !diagonal)) continue;
    for (const auto& d : kind == 0 ? kStraight : kDiagonal) {
      int r = squareRow(s) + d[0], c = squareCol(s) + d[1];
      while (r >= 0 && r < 8 && c >= 0 && c < 8) {
        // The square is added before the test for a man on it, so the first blocker is part of the
        // result whatever its colour.
        result |= std::uint64_t{1} << (8 * r + c);
        if (occupied >> (8 * r + c) & 1) break;
        r += d[0];
        c += d[1];
      }
    }
  }
  return result;
}

TEST(AttackTables, ConstantRows) {
  using G = AttackTables;
  const int a8h1_length_0_7[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int a8h1_length_56_63[] = {8, 7, 6, 5, 4, 3, 2, 1};
  const int a1h8_length_0_7[] = {8, 7, 6, 5, 4, 3, 2, 1};
  // A step along an a8-h1 diagonal is 7 and along an a1-h8 diagonal 9. So h7, square 8, has g8,
  // square 1, as the first square of its a8-h1 diagonal, while g7, square 9, goes back to h8,
  // square 0, in the other direction.
  const int a8h1_first_8_15[] = {1, 2, 3, 4, 5, 6, 7, 15};
  const int a1h8_first_8_15[] = {8, 0, 1, 2, 3, 4, 5, 6};
  const int a8h1_start_0_7[] = {15, 22, 29, 36, 43, 50, 57, 0};
  const int a1h8_start_0_7[] = {56, 49, 42, 35, 28, 21, 14, 7};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(G::a8h1_length[i], a8h1_length_0_7[i]) << i;
    EXPECT_EQ(G::a8h1_length[56 + i], a8h1_length_56_63[i]) << i;
    EXPECT_EQ(G::a1h8_length[i], a1h8_length_0_7[i]) << i;
    EXPECT_EQ(G::a8h1_first_square[8 + i], a8h1_first_8_15[i]) << i;
    EXPECT_EQ(G::a1h8_first_square[8 + i], a1h8_first_8_15[i]) << i;
    EXPECT_EQ(G::a8h1_start[i], a8h1_start_0_7[i]) << i;
    EXPECT_EQ(G::a1h8_start[i], a1h8_start_0_7[i]) << i;
  }
  for (int n = 0; n <= 8; ++n) EXPECT_EQ(G::low_mask[n], (std::uint64_t{1} << n) - 1);
  const AttackTables& g = AttackTables::instance();
  for (int s = 0; s < 64; ++s) EXPECT_EQ(g.square_mask[s], std::uint64_t{1} << s);
}

TEST(AttackTables, RankRowsAtTheExtremes) {
  const AttackTables& g = AttackTables::instance();
  for (int s = 0; s < 64; ++s) {
    // Clearing the low three bits gives the first square of the rank: for 35 that is 32, and the
    // mask covers bits 32 to 39.
    const std::uint64_t row = std::uint64_t{0xFF} << (s & 0x38);
    EXPECT_EQ(g.rank_attacks[s][0], row & ~(std::uint64_t{1} << s)) << s;
    std::uint64_t neighbours = 0;
    // The column checks keep the neighbours on the same rank; square 8 would otherwise count 7,
    // which lies on the rank above.
    if (squareCol(s) > 0) neighbours |= std::uint64_t{1} << (s - 1);
    if (squareCol(s) < 7) neighbours |= std::uint64_t{1} << (s + 1);
    EXPECT_EQ(g.rank_attacks[s][255], neighbours) << s;
  }
  EXPECT_EQ(g.a8h1_attacks[0][0], 0u);  // h8 alone on its a8-h1 diagonal
  EXPECT_EQ(g.a1h8_attacks[7][0], 0u);  // a8 alone on its a1-h8 diagonal
}

TEST(AttackTables, EmptyBoard) {
  const Board empty("8/8/8/8/8/8/8/8 w - - 0 1");
  const AttackTables& g = AttackTables::instance();
  for (const int corner : {0, 7, 56, 63}) {
    EXPECT_EQ(std::popcount(g.bishopAttacks(corner, empty)), 7) << corner;
    EXPECT_EQ(std::popcount(g.knight_attacks[corner]), 2) << corner;
    EXPECT_EQ(std::popcount(g.king_attacks[corner]), 3) << corner;
  }
  for (int s = 0; s < 64; ++s) {
    // On an empty board a rook sees 7 squares along the rank and 7 along the file from wherever it
    // stands.
    EXPECT_EQ(std::popcount(g.rookAttacks(s, empty)), 14) << s;
    const bool edge =
        squareRow(s) == 0 || squareRow(s) == 7 || squareCol(s) == 0 || squareCol(s) == 7;
    const bool corner =
        (squareRow(s) == 0 || squareRow(s) == 7) && (squareCol(s) == 0 || squareCol(s) == 7);
    // The corner is asked first because a corner is an edge square as well.
    EXPECT_EQ(std::popcount(g.king_attacks[s]), corner ? 3 : edge ? 5 : 8) << s;
  }
  EXPECT_EQ(g.knight_attacks[63], squares({46, 53}));                          // a1: b3, c2
  EXPECT_EQ(g.knight_attacks[0], squares({17, 10}));                           // h8: g6, f7
  EXPECT_EQ(g.knight_attacks[35], squares({18, 20, 25, 29, 41, 45, 50, 52}));  // e4
  EXPECT_EQ(g.king_attacks[59], squares({60, 58, 52, 51, 50}));                // e1
  int knight_total = 0, king_total = 0;
  for (int s = 0; s < 64; ++s) {
    knight_total += std::popcount(g.knight_attacks[s]);
    king_total += std::popcount(g.king_attacks[s]);
  }
  EXPECT_EQ(knight_total, 336);
  // The king total is 4 corners of 3, 24 other edge squares of 5 and 36 inner squares of 8: 12 +
  // 120 + 288 = 420.
  EXPECT_EQ(king_total, 420);
}

TEST(AttackTables, BlockersOfEitherColourStopTheRay) {
  // a1 rook: the white bishop on a4 and the black knight on d1 are included,
  // nothing behind them
  const Board b("4k3/8/8/8/B7/8/8/R2nK3 w - - 0 1");
  // Up the file the numbers fall by 8 and stop at 39, the bishop; along the rank they fall by 1
  // and stop at 60, the knight.
  EXPECT_EQ(AttackTables::instance().rookAttacks(63, b), squares({55, 47, 39, 62, 61, 60}));
  // e4 bishop hemmed in by men of both colours two squares away
  const Board c("4k3/8/2p3P1/8/4B3/8/2P3p1/4K3 w - - 0 1");
  EXPECT_EQ(AttackTables::instance().bishopAttacks(35, c),
            squares({26, 28, 17, 21, 42, 44, 49, 53}));
}

// Every lookup against the ray walk, over boards of every density.
TEST(AttackTables, SlidingLookupsMatchRayWalks) {
  std::mt19937_64 rng(99);
  const AttackTables& g = AttackTables::instance();
  for (int trial = 0; trial < 3000; ++trial) {
    Board b("8/8/8/8/8/8/8/8 w - - 0 1");
    // The chance of a man on each square is density out of 64, from an empty board to one nearly
    // full. In 3000 trials each density comes up at least 46 times.
    const int density = trial % 64;
    for (int s = 0; s < 64; ++s) {
      if (static_cast<int>(rng() % 64) < density) b.addPiece(1 + static_cast<int>(rng() % 12), s);
    }
    // The walk sees only this plain occupancy, while the lookups read whatever the board keeps for
    // them. A mismatch can therefore come from addPiece as well as from the tables.
    const std::uint64_t occ = b.w_occupied | b.b_occupied;
    for (int s = 0; s < 64; ++s) {
      ASSERT_EQ(g.rookAttacks(s, b), rayAttacks(s, occ, true, false))
          << s << " " << std::hex << occ;
      ASSERT_EQ(g.bishopAttacks(s, b), rayAttacks(s, occ, false, true))
          << s << " " << std::hex << occ;
      ASSERT_EQ(g.queenAttacks(s, b), rayAttacks(s, occ, true, true))
          << s << " " << std::hex << occ;
    }
  }
}

}  // namespace
}  // namespace tolvarine
