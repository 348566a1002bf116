#include "board/random_sequence.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolvarine {
namespace {

// The first values of glibc's unseeded rand(), for C libraries that are not
// glibc (where the comparisons below cannot run).
TEST(RandomSequence, StartsWithGlibcsFirstValues) {
  RandomSequence sequence;
  EXPECT_EQ(sequence.next(), 1804289383);
  EXPECT_EQ(sequence.next(), 846930886);
  EXPECT_EQ(sequence.next(), 1681692777);
  EXPECT_EQ(sequence.next(), 1714636915);
}

#ifdef __GLIBC__
TEST(RandomSequence, IsGlibcsUnseededRandForAMillionDraws) {
  std::srand(1);  // where an unseeded program starts
  RandomSequence sequence;
  for (int i = 1; i <= 1000000; ++i) ASSERT_EQ(sequence.next(), std::rand()) << "draw " << i;
}

// Seeds whose words go negative or wrap in glibc's seeding, and 0, which it takes for 1.
TEST(RandomSequence, FollowsSrandForOtherSeeds) {
  for (const unsigned seed : {0u, 2u, 127773u, 2147483647u, 2147483648u, 4294967295u}) {
    std::srand(seed);
    RandomSequence sequence(seed);
    for (int i = 1; i <= 1000; ++i) {
      ASSERT_EQ(sequence.next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
  }
}
#endif

}  // namespace
}  // namespace tolvarine
