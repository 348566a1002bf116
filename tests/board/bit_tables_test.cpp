#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "board/bit_tables.h"
#include "board/random_sequence.h"

namespace tolvarine {
namespace {

std::uint64_t keyOf(const int* draws) {
  std::uint64_t key = 0;
  for (int i = 0; i < 5; ++i) key ^= static_cast<std::uint64_t>(draws[i]) << (15 * i);
  return key;
}

constexpr const char* kProbeOk = "tables took draws 1 to 3845; the next draw is the 3846th";

// Checks that the tables took exactly the first 3,845 values of the process's
// sequence. Run before main, when nothing else can have drawn from it yet (the
// book draws only when asked for a move); it copies the sequence rather than
// drawing, so the tests after it find the sequence as the tables left it.
const char* keysProbe() {
  const BitTables* tables = BitTables::instance();
  RandomSequence after = processRandom();
  const int next = after.next();
  RandomSequence fresh;
  std::vector<int> draws(3846);
  for (int& d : draws) d = fresh.next();
  for (int k = 0; k < 768; ++k) {
    if (tables->piece_keys[k] != keyOf(&draws[5 * k]))
      return "piece_keys are not the five-draw keys";
  }
  if (tables->extra_key != keyOf(&draws[3840]))
    return "extra_key is not made of draws 3841 to 3845";
  return next == draws[3845] ? kProbeOk : "the first draw after the tables is not the 3846th";
}

const char* const kProbeVerdict = keysProbe();

TEST(BitTables, TablesTakeExactlyTheFirst3845DrawsOfTheSequence) {
  EXPECT_STREQ(kProbeVerdict, kProbeOk);
}

TEST(BitTables, InstanceIsBuiltOnce) { EXPECT_EQ(BitTables::instance(), BitTables::instance()); }

TEST(BitTables, LeadingZeros) {
  const BitTables& t = *BitTables::instance();
  EXPECT_EQ(t.leading_zeros[0], 16);
  EXPECT_EQ(t.leading_zeros[1], 15);
  EXPECT_EQ(t.leading_zeros[0x8000], 0);
  EXPECT_EQ(t.leading_zeros[0xFFFF], 0);
  EXPECT_EQ(t.leading_zeros[0x00FF], 8);
  EXPECT_EQ(t.leading_zeros[0x0100], 7);
  for (unsigned v = 1; v < 65536; ++v) {
    ASSERT_EQ(t.leading_zeros[v], std::countl_zero(static_cast<std::uint16_t>(v))) << v;
  }
}

TEST(BitTables, SquareMask) {
  const BitTables& t = *BitTables::instance();
  for (int s = 0; s < 64; ++s) EXPECT_EQ(t.square_mask[s], std::uint64_t{1} << s) << s;
}

TEST(BitTables, HighestSquareEdgeValues) {
  const BitTables& t = *BitTables::instance();
  struct Case {
    std::uint64_t bits;
    int square;
  };
  const Case cases[] = {
      {1, 0},
      {std::uint64_t{1} << 63, 63},
      {std::uint64_t{1} << 32, 32},
      {0x8001, 15},
      {0, -1},
      {0xFFFF, 15},
      {0x10000, 16},
      {0xFFFF0000, 31},
      {0xFFFF00000000ull, 47},
      {std::uint64_t{1} << 48, 48},
      {~std::uint64_t{0}, 63},
      {0x0000800000000001ull, 47},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(highestSquare(c.bits), c.square) << std::hex << c.bits;
    EXPECT_EQ(BitTables::highestSquareByTable(t, c.bits), c.square) << std::hex << c.bits;
  }
}

TEST(BitTables, HighestSquareMatchesTheTableScan) {
  const BitTables& t = *BitTables::instance();
  for (int s = 0; s < 64; ++s) {
    const std::uint64_t single = std::uint64_t{1} << s;
    ASSERT_EQ(highestSquare(single), s);
    ASSERT_EQ(BitTables::highestSquareByTable(t, single), s);
    // every lower bit set as well: the answer must not move
    const std::uint64_t filled = single | (single - 1);
    ASSERT_EQ(highestSquare(filled), s);
    ASSERT_EQ(BitTables::highestSquareByTable(t, filled), s);
  }
  std::mt19937_64 rng(20240601);
  for (int i = 0; i < 200000; ++i) {
    // sparse values too, so that every 16-bit slice gets to be the top one
    const std::uint64_t bits = rng() >> (rng() % 64);
    ASSERT_EQ(highestSquare(bits), BitTables::highestSquareByTable(t, bits)) << std::hex << bits;
  }
}

}  // namespace
}  // namespace tolvarine
