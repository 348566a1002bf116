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

// A game loaded in force mode leaves the clock where a game in which the
// engine had seen a "time" before each of its own moves leaves it.
TEST(TimeControl, MovesWithoutTimeCountAsIfEachHadOne) {
  const struct {
    const char* what;
    int plies;      // played in force mode from the initial position
    int takenBack;  // then taken back
    int movesLeft;  // at the engine's next "time", engine to move
  } cases[] = {
      {"16 plies, White to move", 16, 0, 32},   {"15 plies, Black to move", 15, 0, 33},
      {"into the last ten", 66, 0, 7},          {"past the control", 84, 0, 38},
      {"takebacks give moves back", 20, 4, 32},
  };
  for (const auto& c : cases) {
    TimeControl loaded;
    loaded.setLevel(40, 300, 0);
    for (int ply = 0; ply < c.plies; ++ply) loaded.noteUncountedMove(ply % 2 == 0, 1);
    for (int ply = c.plies; ply > c.plies - c.takenBack; --ply) {
      loaded.noteUncountedMove((ply - 1) % 2 == 0, -1);
    }
    const int played = c.plies - c.takenBack;
    const bool whiteToMove = played % 2 == 0;
    loaded.countUncountedMoves(whiteToMove);
    loaded.updateClock(12000);

    TimeControl seen;
    seen.setLevel(40, 300, 0);
    const int ownMoves = whiteToMove ? played / 2 : (played - 1) / 2;
    for (int i = 0; i <= ownMoves; ++i) seen.updateClock(12000);

    EXPECT_EQ(loaded.movesLeft, c.movesLeft) << c.what;
    EXPECT_EQ(loaded.clockShare(), seen.clockShare()) << c.what;
    EXPECT_EQ(loaded.secondsForMove(), seen.secondsForMove()) << c.what;
  }
}

// Once the engine has moved, its side is known: a takeback while the user is
// on move gives back the engine's counted move, whoever is to move at "time".
TEST(TimeControl, TakebackInPlayGivesTheEnginesMoveBack) {
  TimeControl tc;
  tc.setLevel(40, 300, 0);
  tc.engineWhite = true;
  tc.updateClock(30000);  // 1. e4
  tc.updateClock(30000);  // 2. Nf3, then the user takes back 2. Nf3 and 1... e5
  tc.noteUncountedMove(true, -1);
  tc.noteUncountedMove(false, -1);
  tc.countUncountedMoves(false);  // the user to move when "time" comes
  tc.updateClock(30000);
  EXPECT_EQ(tc.movesLeft, 39);
}

TEST(UciClockTime, SharedOutAsTheXboardClockWithinTenSeconds) {
  const struct {
    std::int32_t clock, increment, movesToGo;
    float budget;
    double hardLimit;
  } cases[] = {
      {10000, 100, 0, 2.5f * 10 / 39 + 0.1f, 2.5 * 10 / 39 + 0.1},
      {120000, 1000, 0, 2.5f * 120 / 39 + 1, 2.5 * 120 / 39 + 1},
      {500, 50, 0, 2.5f * 0.5f / 39 + 0.05f, 2.5 * 0.5 / 39 + 0.05},
      {300000, 0, 0, 10, 10},  // the 10 seconds cap both
      {60000, 0, 40, 3.75f, 3.75},
      {10000, 0, 10, 2.5f, 2.5},
      {10000, 0, 9, 5.0f / 3 * 10 / 9, 5.0 / 3 * 10 / 9},  // fewer than ten to go
      {2010, 0, 1, 5.0f / 3 * 2.01f, 0.67},                // a third of the clock
      {6000, 30000, 0, 10, 2},                             // the increment alone is too much
      {-300, 0, 0, -2.5f * 0.3f / 39, -0.1},               // the flag has fallen
  };
  for (const auto& c : cases) {
    const MoveTime t = uciClockTime(c.clock, c.increment, c.movesToGo, 10.0);
    EXPECT_NEAR(t.budget, c.budget, 1e-5) << c.clock << " " << c.increment << " " << c.movesToGo;
    EXPECT_NEAR(t.hardLimit, c.hardLimit, 1e-9) << c.clock << " " << c.increment;
  }
}

}  // namespace
}  // namespace tolvarine
