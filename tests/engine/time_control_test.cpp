#include "engine/time_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tolvarine {
namespace {

TEST(ReadInteger, SignThenLeadingDigits) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"40", 40},
      {"-7", -7},
      {"+12", 12},
      {"2.5", 2},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"12abc", 12},
      {" 5", 0},
      {"\t5", 0},
      {"5\r", 5},
      {"--5", 0},
      {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadBaseSeconds, MinutesOrMinutesAndSeconds) {
  const struct {
    const char* text;
    std::int32_t seconds;
  } cases[] = {
      {"5", 300},
      {"0:30", 30},
      {"2:30", 150},
      {"2:", 120},
      {":45", 45},
      {"1:2:3", 62},
      {"x", 0},
      {"123456:1234567", 123456 * 60 + 1234567},
      {"99999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(readBaseSeconds(c.text), c.seconds) << c.text;
}

TEST(TimeControl, DefaultIsTenSecondsWithoutClockFigures) {
  TimeControl tc;
  EXPECT_EQ(tc.secondsForMove(), 10);
  EXPECT_EQ(tc.clockShare(), std::nullopt);
}

TEST(TimeControl, ClockSequences) {
  using Step = std::function<void(TimeControl&)>;
  const auto level = [](int m, int b, int i) {
    return Step([=](TimeControl& t) { t.setLevel(m, b, i); });
  };
  const auto time = [](int cs) { return Step([=](TimeControl& t) { t.updateClock(cs); }); };
  const auto st = [](int s) { return Step([=](TimeControl& t) { t.setFixedTime(s); }); };
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::int32_t seconds;
    std::optional<ClockShare> share;  // the figures of the "tl" line
    double hardLimit;                 // wall-clock seconds after which the search stops
  } cases[] = {
      {"level 40 5 0", {level(40, 300, 0)}, 7, ClockShare{300, 41, 0}, 7},
      {"then time 9000", {level(40, 300, 0), time(9000)}, 5, ClockShare{225, 40, 0}, 5},
      {"incremental", {level(0, 120, 12)}, 15, ClockShare{120, 40, 12}, 15},
      {"fixed after level", {level(40, 300, 0), st(3)}, 3, std::nullopt, 3},
      {"st 0", {st(0)}, 0, std::nullopt, 0},
      {"eleven left", {level(10, 300, 0), time(6000)}, 15, ClockShare{150, 10, 0}, 15},
      {"below ten left", {level(10, 300, 0), time(6000), time(5000)}, 9, ClockShare{83, 9, 0}, 9},
      // From here on the budget exceeds a third of the clock, which caps it.
      {"new control",
       {level(2, 300, 0), time(6000), time(6000), time(6000)},
       50,
       ClockShare{100, 2, 0},
       20},
      {"last move, 2.01 s left", {level(1, 20, 0), time(201)}, 3, ClockShare{3, 1, 0}, 0.67},
      {"a new level forgets the clock",
       {level(40, 300, 0), time(300), level(40, 600, 0)},
       14,
       ClockShare{600, 41, 0},
       14},
      {"time under fixed time", {st(4), time(6000)}, 4, std::nullopt, 4},
      {"negative moves per control", {level(-5, 300, 1)}, 301, ClockShare{300, -4, 1}, 100},
      {"zero moves left", {level(-1, 60, 0)}, 60, ClockShare{60, 0, 0}, 20},
      {"flag fallen", {level(40, 300, 0), time(-50)}, 0, ClockShare{-1, 40, 0}, -50 / 300.0},
      {"no overflow",
       {level(1, 2147483647, 2147483647)},
       2147483647,
       ClockShare{2147483647, 2, 2147483647},
       2147483647 / 3.0},
  };
  for (const auto& c : cases) {
    TimeControl tc;
    for (const auto& step : c.steps) step(tc);
    const std::int32_t seconds = tc.secondsForMove();
    EXPECT_EQ(seconds, c.seconds) << c.what;
    EXPECT_EQ(tc.clockShare(), c.share) << c.what;
    EXPECT_DOUBLE_EQ(tc.hardLimitSeconds(seconds), c.hardLimit) << c.what;
  }
}

TEST(TimeControl, LevelZeroMovesMeansThirtyNine) {
  TimeControl tc;
  tc.setLevel(0, 300, 0);
  EXPECT_EQ(tc.movesPerControl, 39);
  EXPECT_EQ(tc.movesLeft, 40);
  EXPECT_EQ(tc.mode, TimeControlMode::Level);
}

TEST(TimeControl, NegativeMovesLeftNeverOverflow) {
  TimeControl tc;
  tc.setLevel(-2147483647 - 1, 60, 0);
  for (int i = 0; i < 3; ++i) tc.updateClock(6000);
  EXPECT_EQ(tc.movesLeft, tc.movesPerControl);
  EXPECT_EQ(tc.secondsForMove(), 100);
}

}  // namespace
}  // namespace tolvarine
