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
      {"40", 40},        {"-7", -7},          {"+12", 12},        {"2.5", 2},
      {"abc", 0},        {"", 0},             {"-", 0},           {"12abc", 12},
      {" 5", 0},         {"\t5", 0},          {"5\r", 5},         {"--5", 0},
      {"2147483647", 2147483647},             {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadBaseSeconds, MinutesOrMinutesAndSeconds) {
  const struct {
    const char* text;
    std::int32_t seconds;
  } cases[] = {
      {"5", 300}, {"0:30", 30}, {"2:30", 150}, {"2:", 120}, {":45", 45},
      {"1:2:3", 62}, {"x", 0}, {"123456:1234567", 123456 * 60 + 1234567},
      {"99999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(readBaseSeconds(c.text), c.seconds) << c.text;
}

// Runs secondsForMove and returns its result together with what it printed.
std::pair<std::int32_t, std::string> turn(const TimeControl& tc) {
  testing::internal::CaptureStdout();
  const std::int32_t seconds = tc.secondsForMove();
  return {seconds, testing::internal::GetCapturedStdout()};
}

TEST(TimeControl, DefaultIsTenSecondsWithoutClockLine) {
  TimeControl tc;
  EXPECT_EQ(turn(tc), std::make_pair(10, std::string()));
}

TEST(TimeControl, ClockSequences) {
  using Step = std::function<void(TimeControl&)>;
  const auto level = [](int m, int b, int i) { return Step([=](TimeControl& t) { t.setLevel(m, b, i); }); };
  const auto time = [](int cs) { return Step([=](TimeControl& t) { t.updateClock(cs); }); };
  const auto st = [](int s) { return Step([=](TimeControl& t) { t.setFixedTime(s); }); };
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::int32_t seconds;
    const char* line;
    double hardLimit;  // wall-clock seconds after which the search stops
  } cases[] = {
      {"level 40 5 0", {level(40, 300, 0)}, 7, "tl 300 ml 41 ic 0\n", 7},
      {"then time 9000", {level(40, 300, 0), time(9000)}, 5, "tl 225 ml 40 ic 0\n", 5},
      {"incremental", {level(0, 120, 12)}, 15, "tl 120 ml 40 ic 12\n", 15},
      {"fixed after level", {level(40, 300, 0), st(3)}, 3, "", 3},
      {"st 0", {st(0)}, 0, "", 0},
      {"eleven left", {level(10, 300, 0), time(6000)}, 15, "tl 150 ml 10 ic 0\n", 15},
      {"below ten left", {level(10, 300, 0), time(6000), time(5000)}, 9, "tl 83 ml 9 ic 0\n", 9},
      // From here on the budget exceeds a third of the clock, which caps it.
      {"new control", {level(2, 300, 0), time(6000), time(6000), time(6000)}, 50,
       "tl 100 ml 2 ic 0\n", 20},
      {"last move, 2.01 s left", {level(1, 20, 0), time(201)}, 3, "tl 3 ml 1 ic 0\n", 0.67},
      {"a new level forgets the clock", {level(40, 300, 0), time(300), level(40, 600, 0)}, 14,
       "tl 600 ml 41 ic 0\n", 14},
      {"time under fixed time", {st(4), time(6000)}, 4, "", 4},
      {"negative moves per control", {level(-5, 300, 1)}, 301, "tl 300 ml -4 ic 1\n", 100},
      {"zero moves left", {level(-1, 60, 0)}, 60, "tl 60 ml 0 ic 0\n", 20},
      {"flag fallen", {level(40, 300, 0), time(-50)}, 0, "tl -1 ml 40 ic 0\n", -50 / 300.0},
      {"no overflow", {level(1, 2147483647, 2147483647)}, 2147483647,
       "tl 2147483647 ml 2 ic 2147483647\n", 2147483647 / 3.0},
  };
  for (const auto& c : cases) {
    TimeControl tc;
    for (const auto& step : c.steps) step(tc);
    const auto [seconds, printed] = turn(tc);
    EXPECT_EQ(seconds, c.seconds) << c.what;
    EXPECT_EQ(printed, c.line) << c.what;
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
  EXPECT_EQ(turn(tc).first, 100);
}

}  // namespace
}  // namespace tolvarine
