#include "engine/time_control.h"

#include <algorithm>
#include <limits>

namespace tolvarine {

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(v < kMin32 ? kMin32 : v > kMax32 ? kMax32 : v);
}

}  // namespace

std::int32_t readInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Past the 32-bit range the figure no longer matters: stop growing.
    if (value <= kMax32) value = value * 10 + (text[i] - '0');
  }
  return saturate(negative ? -value : value);
}

std::int32_t readBaseSeconds(std::string_view text) {
  const std::size_t colon = text.find(':');
  std::int64_t seconds = std::int64_t{readInteger(text.substr(0, colon))} * 60;
  if (colon != std::string_view::npos && colon + 1 < text.size()) {
    seconds += readInteger(text.substr(colon + 1));
  }
  return saturate(seconds);
}

void TimeControl::setFixedTime(std::int32_t seconds) {
  mode = TimeControlMode::FixedTime;
  fixedSeconds = seconds;
}

void TimeControl::setLevel(std::int32_t moves, std::int32_t base, std::int32_t increment) {
  // A whole game (0 moves per control) is shared out as if 39 moves were
  // left to play, and the first "time" counts one of them off.
  movesPerControl = moves == 0 ? 39 : moves;
  baseSeconds = base;
  incrementSeconds = increment;
  mode = TimeControlMode::Level;
  movesLeft = saturate(std::int64_t{movesPerControl} + 1);
  remaining = base;
  reportedCentiseconds.reset();
}

// Centiseconds / 40 is 2.5 times the clock in seconds: the figure shared out
// over ten or more moves left. Near the control the share grows more slowly
// (/60, 5/3 of the clock), and after the last move a new control begins.
void TimeControl::updateClock(std::int32_t centiseconds) {
  reportedCentiseconds = centiseconds;
  const bool manyLeft = std::int64_t{movesLeft} - 1 >= 10;
  countMove();
  remaining = manyLeft ? centiseconds / 40 : centiseconds / 60;
}

void TimeControl::countMove() {
  const std::int64_t m = std::int64_t{movesLeft} - 1;
  movesLeft = m > 0 ? static_cast<std::int32_t>(m) : movesPerControl;
}

void TimeControl::countUncountedMoves(bool whiteToMove) {
  std::int32_t& own = uncountedMoves[engineWhite.value_or(whiteToMove) ? 1 : 0];
  for (; own > 0; --own) countMove();
  // A takeback of counted moves gives them back, up to a fresh control.
  for (; own < 0; ++own) {
    if (movesLeft <= movesPerControl) ++movesLeft;
  }
  uncountedMoves[0] = uncountedMoves[1] = 0;
}

void TimeControl::noteUncountedMove(bool white, std::int32_t change) {
  std::int32_t& count = uncountedMoves[white ? 1 : 0];
  count = saturate(std::int64_t{count} + change);
}

void TimeControl::startGame() {
  uncountedMoves[0] = uncountedMoves[1] = 0;
  engineWhite.reset();
}

std::optional<ClockShare> TimeControl::clockShare() const {
  if (mode == TimeControlMode::FixedTime) return std::nullopt;
  return ClockShare{remaining, movesLeft, incrementSeconds};
}

std::int32_t TimeControl::secondsForMove() const {
  if (mode == TimeControlMode::FixedTime) return fixedSeconds;
  // A negative number of moves per control can leave no moves to share out.
  const std::int32_t divisor = movesLeft < 1 ? 1 : movesLeft;
  return saturate(std::int64_t{remaining} / divisor + incrementSeconds);
}

double TimeControl::hardLimitSeconds(std::int32_t budget) const {
  if (mode == TimeControlMode::FixedTime) return fixedSeconds;
  const double clock =
      reportedCentiseconds ? *reportedCentiseconds / 100.0 : static_cast<double>(baseSeconds);
  return std::min(static_cast<double>(budget), clock / 3.0);
}

MoveTime uciClockTime(std::int32_t clockMs, std::int32_t incrementMs, std::int32_t movesToGo,
                      double cap) {
  const double clock = clockMs / 1000.0;
  const std::int32_t movesLeft = movesToGo > 0 ? movesToGo : 39;
  const double share = (movesLeft >= 10 ? 2.5 : 5.0 / 3.0) * clock / movesLeft;
  const double budget = std::min(share + incrementMs / 1000.0, cap);
  return {static_cast<float>(budget), std::min(budget, clock / 3.0)};
}

}  // namespace tolvarine
