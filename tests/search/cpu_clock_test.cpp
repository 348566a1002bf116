#include "search/cpu_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tolvarine {
namespace {

// One second's worth of ticks reads as one second at any platform's tick rate
// (a million a second on Linux, a thousand on Windows).
TEST(CpuClock, CountsSecondsAtThePlatformsTickRate) {
  const double seconds = cpuSecondsSince(std::clock() - CLOCKS_PER_SEC);
  EXPECT_GE(seconds, 1.0);
  EXPECT_LT(seconds, 1.5);
}

}  // namespace
}  // namespace tolvarine
