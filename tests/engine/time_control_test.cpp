#include "engine/time_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/limits.h"

namespace tolvarine {
namespace {

TEST(TimeControl, DefaultIsTenSecondsWithoutClockFigures) {
  TimeControl tc;
  EXPECT_EQ(tc.msForMove(), 10000);
  EXPECT_EQ(tc.clockShare(), std::nullopt);
}

// The share of each kind of clock, in milliseconds: what the move is granted
// (the "Searching during" figure), the "tl" line's figures and the hard limit.
TEST(TimeControl, ClockSequences) {
  using Step = std::function<void(TimeControl&)>;
  const auto level = [](int m, int b, std::int64_t incMs) {
    return Step([=](TimeControl& t) { t.setLevel(m, b, incMs); });
  };
  const auto time = [](int cs) { return Step([=](TimeControl& t) { t.updateClock(cs); }); };
  const auto st = [](std::int64_t ms) { return Step([=](TimeControl& t) { t.setFixedTime(ms); }); };
  constexpr std::int64_t kMax = 2147483647;
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::int64_t ms;
    std::optional<ClockShare> share;
    std::int64_t hardLimit;
  } cases[] = {
      // A conventional control: the clock over the moves left, at most 20 of
      // them, plus the increment; the hard limit 2.5 times the clock over the
      // moves left (5/3 of it below ten), within a third of the clock.
      {"level 40 5 0", {level(40, 300, 0)}, 15000, ClockShare{300000, 41, 0}, 18292},
      {"then time 9000", {level(40, 300, 0), time(9000)}, 4500, ClockShare{90000, 40, 0}, 5625},
      {"level 40 0:04 0, a share under a second",
       {level(40, 4, 0), time(400)},
       200,
       ClockShare{4000, 40, 0},
       250},
      {"fixed after level", {level(40, 300, 0), st(3000)}, 3000, std::nullopt, 3000},
      {"st 0", {st(0)}, 0, std::nullopt, 0},
      {"st 0.5", {st(500)}, 500, std::nullopt, 500},
      {"ten left", {level(10, 300, 0), time(6000)}, 6000, ClockShare{60000, 10, 0}, 15000},
      {"below ten left",
       {level(10, 300, 0), time(6000), time(5000)},
       5555,
       ClockShare{50000, 9, 0},
       9259},
      // From here on the share exceeds the hard limit, which caps it.
      {"new control",
       {level(2, 300, 0), time(6000), time(6000), time(6000)},
       20000,
       ClockShare{60000, 2, 0},
       20000},
      {"last move, 2.01 s left", {level(1, 20, 0), time(201)}, 670, ClockShare{2010, 1, 0}, 670},
      {"a new level forgets the clock",
       {level(40, 300, 0), time(300), level(40, 600, 0)},
       30000,
       ClockShare{600000, 41, 0},
       36585},
      {"time under fixed time", {st(4000), time(6000)}, 4000, std::nullopt, 4000},
      // No moves left to count down: shared as sudden death.
      {"negative moves per control",
       {level(-5, 300, 1000)},
       16000,
       ClockShare{300000, -4, 1000},
       20230},
      {"zero moves left", {level(-1, 60, 0)}, 3000, ClockShare{60000, 0, 0}, 3846},
      {"flag fallen", {level(40, 300, 0), time(-50)}, -166, ClockShare{-500, 40, 0}, -166},
      {"no overflow",
       {level(1, kMax, kMax * 1000)},
       kMax * 1000 / 3,
       ClockShare{kMax * 1000, 2, kMax * 1000},
       kMax * 1000 / 3},
      // Sudden death: the clock over 20 moves plus the increment, the hard
      // limit 2.5 times the clock over 39 plus the increment, within a third.
      {"sudden death before any time",
       {level(0, 120, 12000)},
       120000 / 20 + 12000,
       ClockShare{120000, 20, 12000},
       300000 / 39 + 12000},
      {"sudden death, 30 s left",
       {level(0, 60, 0), time(3000)},
       1500,
       ClockShare{30000, 20, 0},
       1923},
      {"level 0 0:10 0.1, 10 s left",
       {level(0, 10, 100), time(1000)},
       600,
       ClockShare{10000, 20, 100},
       741},
      {"sudden death, the increment past a third of the clock",
       {level(0, 1, 2000), time(300)},
       1000,
       ClockShare{3000, 20, 2000},
       1000},
      {"sudden death, flag fallen",
       {level(0, 60, 0), time(-30)},
       -100,
       ClockShare{-300, 20, 0},
       -100},
  };
  for (const auto& c : cases) {
    TimeControl tc;
    for (const auto& step : c.steps) step(tc);
    EXPECT_EQ(tc.msForMove(), c.ms) << c.what;
    EXPECT_EQ(tc.clockShare(), c.share) << c.what;
    EXPECT_EQ(tc.hardLimitMs(), c.hardLimit) << c.what;
  }
}

// Each kind of clock hands the search its own rule: the fixed time of "st"
// is spent to its hard limit, the 10 s without any clock command are a
// processor-time budget, and a level clock, conventional or sudden death,
// is a target on the wall clock.
TEST(TimeControl, LimitsForEachKindOfClock) {
  const SearchLimits none = TimeControl().limitsForMove();
  EXPECT_EQ(none.target, std::nullopt);
  EXPECT_FLOAT_EQ(none.budget, 10.0f);
  EXPECT_DOUBLE_EQ(*none.hardLimit, 10.0);

  TimeControl fixed;
  fixed.setFixedTime(500);
  const SearchLimits f = fixed.limitsForMove();
  EXPECT_EQ(f.target, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(*f.hardLimit, 0.5);

  TimeControl control;
  control.setLevel(40, 300, 0);
  const SearchLimits c = control.limitsForMove();
  EXPECT_DOUBLE_EQ(*c.target, 15.0);
  EXPECT_DOUBLE_EQ(*c.hardLimit, 18.292);

  TimeControl sudden;
  sudden.setLevel(0, 60, 0);
  sudden.updateClock(3000);
  const SearchLimits s = sudden.limitsForMove();
  EXPECT_DOUBLE_EQ(*s.target, 1.5);
  EXPECT_DOUBLE_EQ(*s.hardLimit, 1.923);
  // "sd" caps the turn's search, whatever the clock.
  EXPECT_EQ(xboardTurn(sudden, 9, Settings{}).limits.maxDepth, 9);
}

// Sudden death has no countdown: a game of any length, loaded or played,
// is shared out over the same horizon, and the share falls with the clock.
TEST(TimeControl, SuddenDeathNeverCountsDownOrRefills) {
  TimeControl tc;
  tc.setLevel(0, 60, 0);
  for (int i = 0; i < 7; ++i) tc.noteUncountedMove(true, 1);
  tc.countUncountedMoves(true);
  std::int64_t last = tc.msForMove();
  for (int cs = 6000; cs > 0; cs -= 70) {
    tc.updateClock(cs);
    ASSERT_EQ(tc.clockShare()->movesLeft, kClockHorizon) << cs;
    ASSERT_LE(tc.msForMove(), last) << cs;
    last = tc.msForMove();
  }
}

TEST(TimeControl, NegativeMovesLeftNeverOverflow) {
  TimeControl tc;
  tc.setLevel(-2147483647 - 1, 60, 0);
  for (int i = 0; i < 3; ++i) tc.updateClock(6000);
  EXPECT_EQ(tc.movesLeft, tc.movesPerControl);
  EXPECT_EQ(tc.msForMove(), 3000);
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
    EXPECT_EQ(loaded.msForMove(), seen.msForMove()) << c.what;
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

// A UCI "go" (the side to move's figures): the clock's target over the moves
// to go (at most 20) plus the increment, the hard limit as the xboard clock's
// share within a third of the clock, both less the default Move Overhead of
// 30 ms, and the target never past the hard limit; movetime is spent to its
// end; with neither, the 10 s processor-time budget of old.
TEST(UciGoLimits, TargetAndHardLimit) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto clock = [](std::int32_t ms, std::int32_t inc, std::int32_t toGo) {
    UciGo go;
    go.clockMs = ms;
    go.incrementMs = inc;
    go.movesToGo = toGo;
    return go;
  };
  const auto movetime = [](std::int32_t ms) {
    UciGo go;
    go.moveTimeMs = ms;
    return go;
  };
  UciGo infinite;
  infinite.infinite = true;
  const struct {
    const char* what;
    UciGo go;
    std::optional<double> target;
    std::optional<double> hardLimit;
  } cases[] = {
      {"60+0", clock(60000, 0, 0), 3.0, 3.816},
      {"10+0.1", clock(10000, 100, 0), 0.6, 0.711},
      {"1 s + 0.1 s", clock(1000, 100, 0), 0.134, 0.134},
      {"5 min, no 10 s cap", clock(300000, 0, 0), 15.0, 19.2},
      {"40 to go, shared over 20", clock(60000, 0, 40), 3.0, 3.72},
      {"20 to go", clock(60000, 0, 20), 3.0, 7.47},
      {"10 to go", clock(10000, 0, 10), 1.0, 2.47},
      {"9 to go", clock(10000, 0, 9), 1.111, 1.821},
      {"the last move, a third of the clock", clock(2010, 0, 1), 0.64, 0.64},
      {"the increment alone is too much", clock(6000, 30000, 0), 1.97, 1.97},
      {"the flag has fallen", clock(-300, 0, 0), -0.1, 0.0},
      {"movetime 1000", movetime(1000), kInf, 0.97},
      {"movetime 0", movetime(0), kInf, 0.0},
      {"no clock", UciGo{}, std::nullopt, 10.0},
      {"infinite", infinite, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const SearchLimits limits = uciGoLimits(c.go, Settings{});
    ASSERT_EQ(limits.target.has_value(), c.target.has_value()) << c.what;
    // Infinity equals only itself.
    if (c.target) {
      EXPECT_TRUE(*limits.target == *c.target || std::abs(*limits.target - *c.target) < 1e-9)
          << c.what << ": " << *limits.target;
    }
    ASSERT_EQ(limits.hardLimit.has_value(), c.hardLimit.has_value()) << c.what;
    if (c.hardLimit) {
      EXPECT_NEAR(*limits.hardLimit, *c.hardLimit, 1e-9) << c.what;
    }
  }
  EXPECT_FLOAT_EQ(uciGoLimits(UciGo{}, Settings{}).budget, 10.0f);
}

// One rule for both protocols: the same clock, increment and moves to go
// give an xboard turn and a UCI "go" the same search.
TEST(ClockRule, BothProtocolsShareTheSameClockAlike) {
  const struct {
    int movesPerControl;  // xboard "level" (0: sudden death), UCI movestogo after the first "time"
    int baseSeconds;
    std::int32_t clockCs;  // the first "time"
    std::int32_t incrementMs;
  } cases[] = {
      {0, 20, 2000, 0},    {0, 10, 731, 100}, {0, 120, 9000, 2000}, {0, 60, 5, 0},
      {40, 300, 29000, 0}, {40, 4, 400, 0},   {10, 60, 4000, 500},  {2, 60, 1500, 0},
  };
  const Settings settings;
  for (const auto& c : cases) {
    TimeControl clock;
    clock.setLevel(c.movesPerControl, c.baseSeconds, c.incrementMs);
    clock.updateClock(c.clockCs);
    UciGo go;
    go.clockMs = c.clockCs * 10;
    go.incrementMs = c.incrementMs;
    go.movesToGo = c.movesPerControl;
    EXPECT_EQ(xboardTurn(clock, 0, settings).limits, uciGoLimits(go, settings))
        << "level " << c.movesPerControl << " " << c.baseSeconds << ", time " << c.clockCs;
  }
}

}  // namespace
}  // namespace tolvarine
