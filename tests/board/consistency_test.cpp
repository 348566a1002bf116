#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_support.h"

namespace tolvarine {
namespace {

int sq(const char* name) { return squareFromName(name[0], name[1]); }
std::uint64_t bit(const char* name) { return std::uint64_t{1} << sq(name); }

// One field of a good board put wrong through the public members, and the
// words the report must hold. Kiwipete: a white pawn on e4, a white knight on
// c3, e3 empty.
TEST(Consistency, EachCorruptedFieldIsNamed) {
  struct Case {
    const char* expected;
    std::function<void(Board&)> corrupt;
  };
  const Case cases[] = {
      {"w_occupied and b_occupied overlap", [](Board& b) { b.b_occupied |= bit("e4"); }},
      {"w_knight overlaps", [](Board& b) { b.w_knight() |= bit("e4"); }},
      {"b_queen outside b_occupied", [](Board& b) { b.b_queen() |= bit("e3"); }},
      // a man in the occupancy and in no piece board is a king the king board lacks
      {"whiteKings() out of step", [](Board& b) { b.w_occupied |= bit("e3"); }},
      {"blackKings() out of step", [](Board& b) { b.b_occupied |= bit("e3"); }},
      {"occupied_rl90", [](Board& b) { b.occupied_rl90 ^= std::uint64_t{1} << 20; }},
      {"occupied_a8h1", [](Board& b) { b.occupied_a8h1 ^= std::uint64_t{1} << 33; }},
      {"occupied_a1h8", [](Board& b) { b.occupied_a1h8 ^= std::uint64_t{1} << 47; }},
      // the c3 knight turned bishop in the bitboards alone
      {"squares_[c3] holds 2, the bitboards 3",
       [](Board& b) {
         b.w_knight() ^= bit("c3");
         b.w_bishop() ^= bit("c3");
       }},
      // a second pawn added where one stands: only the sum changes
      {"material_ is", [](Board& b) { b.addPiece(kWhitePawn, sq("e4")); }},
      {"ep_history empty", [](Board& b) { b.ep_history.pop_back(); }},
  };
  const Board good(testing::kKiwipete);
  std::string why = "left over";
  ASSERT_TRUE(good.isConsistent(&why));
  EXPECT_EQ(why, "");
  for (const auto& c : cases) {
    Board b(good);
    c.corrupt(b);
    EXPECT_FALSE(b.isConsistent()) << c.expected;
    ASSERT_FALSE(b.isConsistent(&why)) << c.expected;
    EXPECT_NE(why.find(c.expected), std::string::npos) << why;
  }
}

// Moves that break the make contract: a knight's code on the e2 pawn, and the
// unmaking of a move that was never made. With TOLVARINE_CHECK_BOARD the
// process stops at the faulty make or unmake; without, the board reports it.
TEST(ConsistencyDeathTest, BrokenMakeAndUnmakeAreCaught) {
  const Move forged_make = makeMove(sq("e2"), sq("e3"), kWhiteKnight);
  const Move forged_unmake = makeMove(sq("e2"), sq("e3"), kWhitePawn);
  Board b(kInitialPosition);
#if TOLVARINE_CHECK_BOARD
  EXPECT_DEATH(b.doMove(forged_make),
               "board inconsistent after doMove of e2e3 .*: w_pawn outside w_occupied");
  b.doMove(testing::findMove(b, "e2e4"));
  EXPECT_DEATH(b.undoMove(forged_unmake), "board inconsistent after undoMove of e2e3 .*squares_");
#else
  Board made(b);
  made.doMove(forged_make);
  EXPECT_FALSE(made.isConsistent());
  b.doMove(testing::findMove(b, "e2e4"));
  b.undoMove(forged_unmake);
  EXPECT_FALSE(b.isConsistent());
#endif
}

}  // namespace
}  // namespace tolvarine
