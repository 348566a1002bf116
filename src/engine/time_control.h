#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "search/search_limits.h"

namespace tolvarine {

enum class TimeControlMode : std::uint8_t { Level = 1, FixedTime = 2 };

// A decimal integer as the clock commands read it: an optional sign, then the
// leading digits; reading stops at the first other character, and a text
// without leading digits is 0. Figures beyond the 32-bit range saturate.
std::int32_t readInteger(std::string_view text);

// The base time of "level" in seconds: minutes, or minutes:seconds.
std::int32_t readBaseSeconds(std::string_view text);

// The figures a level clock shares out for the next move, which the front end
// shows as "tl REMAINING ml MOVESLEFT ic INCREMENT".
struct ClockShare {
  std::int32_t remaining;
  std::int32_t movesLeft;
  std::int32_t increment;
  friend bool operator==(const ClockShare&, const ClockShare&) = default;
};

// The xboard clock settings, reduced to the whole seconds of the next move.
struct TimeControl {
  std::int32_t movesPerControl = 0;
  std::int32_t baseSeconds = 0;
  std::int32_t incrementSeconds = 0;
  std::int32_t movesLeft = 0;
  std::int32_t remaining = 0;
  std::int32_t fixedSeconds = 10;
  TimeControlMode mode = TimeControlMode::FixedTime;
  // The clock as "time" last reported it, in centiseconds; none until a
  // "time" arrives after the last "level".
  std::optional<std::int32_t> reportedCentiseconds;
  // Moves of White [1] and Black [0] that no "time" counted: those received
  // in force mode, less those taken back.
  std::int32_t uncountedMoves[2] = {0, 0};
  // The side the engine last moved for; none since the game was set up.
  std::optional<bool> engineWhite;
  // xboard "sd": the deepest iteration of every move; 0 for none.
  std::int32_t depthLimit = 0;

  void setFixedTime(std::int32_t seconds);
  void setLevel(std::int32_t moves, std::int32_t base, std::int32_t increment);
  // The engine's own clock, in centiseconds.
  void updateClock(std::int32_t centiseconds);
  // Counts, before a "time", the engine's moves that no "time" counted, as
  // if each had had its own: the engine's side is the one it last moved for,
  // else the side to move.
  void countUncountedMoves(bool whiteToMove);
  // A move played (+1) or taken back (-1) that no "time" counts.
  void noteUncountedMove(bool white, std::int32_t change);
  // A new game: no moves wait to be counted and the engine has no side.
  void startGame();
  std::int32_t secondsForMove() const;
  // What secondsForMove shares out: only a level clock has such figures.
  std::optional<ClockShare> clockShare() const;
  // The wall-clock seconds after which a search of the next move must stop,
  // given the budget secondsForMove granted: a fixed time per move is a hard
  // limit too; under a clock, no move takes more than a third of what is
  // left, since the budget alone can exceed the clock itself.
  double hardLimitSeconds(std::int32_t budget) const;
  // The search of a move granted `budget` seconds: that budget, with the
  // hard limit above.
  SearchLimits limitsForMove(std::int32_t budget) const {
    SearchLimits limits = budgetOnly(static_cast<float>(budget));
    limits.hardLimit = hardLimitSeconds(budget);
    limits.maxDepth = depthLimit;
    return limits;
  }

 private:
  // One move counted off the control, as each "time" counts one.
  void countMove();
};

// The seconds of one UCI move: the processor-time budget and the wall-clock
// hard limit.
struct MoveTime {
  float budget;
  double hardLimit;
  friend bool operator==(const MoveTime&, const MoveTime&) = default;
};

// A UCI clock (milliseconds) shared out as the xboard clock shares its own:
// 2.5 times the clock over ten or more moves to go, 5/3 of it over fewer, per
// move left, plus the increment, with a third of the clock as hard limit;
// without a count of moves to go (0 or less), 39 are taken. Fractions of a
// second count, and neither figure exceeds `cap` seconds.
MoveTime uciClockTime(std::int32_t clockMs, std::int32_t incrementMs, std::int32_t movesToGo,
                      double cap);

}  // namespace tolvarine
