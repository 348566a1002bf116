/*
 * Turns clock settings into the time for one move. Setters and move counting keep the clock and
 * the countdown to the next control current; the queries read that state and pass it through
 * clockMoveTime, so target, hard limit and search limits agree. Fixed time bypasses that
 * arithmetic.
 */
#include "engine/time_control.h"

#include <algorithm>
#include <limits>

#include "engine/tokens.h"

namespace tolvarine {

std::int32_t movesSharedOver(std::int32_t movesToGo) {
  return movesToGo > 0 ? std::min(movesToGo, kClockHorizon) : kClockHorizon;
}

// With 60000 ms, no increment and sudden death, the target is 60000 / 20 = 3000 and the hard limit
// 2.5 * 60000 / 39 = 3846. With one move to go, the third of the clock caps both at 20000.
MoveTime clockMoveTime(std::int64_t clockMs, std::int64_t incrementMs, std::int32_t movesToGo) {
  const std::int64_t movesLeft = movesToGo > 0 ? movesToGo : 39;
  const double share = (movesLeft >= 10 ? 2.5 : 5.0 / 3.0) * static_cast<double>(clockMs) /
                       static_cast<double>(movesLeft);
  const double hard =
      std::min(share + static_cast<double>(incrementMs), static_cast<double>(clockMs) / 3.0);
  const double target =
      static_cast<double>(clockMs) / movesSharedOver(movesToGo) + static_cast<double>(incrementMs);
  return {static_cast<std::int64_t>(std::min(target, hard)), static_cast<std::int64_t>(hard)};
}

SearchLimits clockLimits(std::int64_t clockMs, std::int64_t incrementMs, std::int32_t movesToGo) {
  const MoveTime time = clockMoveTime(clockMs, incrementMs, movesToGo);
  const double target = static_cast<double>(time.targetMs) / 1000.0;
  SearchLimits limits = budgetOnly(static_cast<float>(target));
  limits.target = target;
  limits.hardLimit = static_cast<double>(time.hardLimitMs) / 1000.0;
  return limits;
}

void TimeControl::setFixedTime(std::int64_t milliseconds) {
  mode = TimeControlMode::FixedTime;
  fixedMs = milliseconds;
  fixedTimeGiven = true;
}

// For 40 moves the countdown starts at 41, and the first updateClock brings it to 40. The sum is
// made in 64 bits so that the largest count cannot overflow.
void TimeControl::setLevel(std::int32_t moves, std::int32_t baseSeconds, std::int64_t increment) {
  movesPerControl = moves;
  baseMs = std::int64_t{baseSeconds} * 1000;
  incrementMs = increment;
  mode = TimeControlMode::Level;
  // The first "time" counts one move off the control.
  movesLeft = moves == 0 ? 0 : saturate(std::int64_t{moves} + 1);
  // A report from before this level no longer applies; clockMs uses the base until the next one.
  reportedCentiseconds.reset();
}

// After the last move of a control a new one begins.
void TimeControl::updateClock(std::int32_t centiseconds) {
  reportedCentiseconds = centiseconds;
  countMove();
}

void TimeControl::countMove() {
  if (suddenDeath()) return;
  const std::int64_t m = std::int64_t{movesLeft} - 1;
  // Counting from 1 wraps to a full control, so the countdown does not reach 0 in a conventional
  // control.
  movesLeft = m > 0 ? static_cast<std::int32_t>(m) : movesPerControl;
}

void TimeControl::countUncountedMoves(bool whiteToMove) {
  std::int32_t& own = uncountedMoves[engineWhite.value_or(whiteToMove) ? 1 : 0];
  for (; own > 0; --own) countMove();
  // A takeback of counted moves gives them back, up to a fresh control.
  for (; own < 0; ++own) {
    // The bound lets the countdown climb back to movesPerControl + 1, the value setLevel starts
    // from, and no further.
    if (!suddenDeath() && movesLeft <= movesPerControl) ++movesLeft;
  }
  // The opponent's count is dropped too, as only the engine's moves use up its control.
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

std::int64_t TimeControl::clockMs() const {
  return reportedCentiseconds ? std::int64_t{*reportedCentiseconds} * 10 : baseMs;
}

std::int32_t TimeControl::movesToGo() const { return suddenDeath() ? 0 : movesLeft; }

std::optional<ClockShare> TimeControl::clockShare() const {
  if (mode == TimeControlMode::FixedTime) return std::nullopt;
  // movesLeft is given uncapped here, though the target shares the clock over at most
  // kClockHorizon moves.
  return ClockShare{clockMs(), suddenDeath() ? kClockHorizon : movesLeft, incrementMs};
}

std::int64_t TimeControl::msForMove() const {
  if (mode == TimeControlMode::FixedTime) return fixedMs;
  return clockMoveTime(clockMs(), incrementMs, movesToGo()).targetMs;
}

std::int64_t TimeControl::hardLimitMs() const {
  if (mode == TimeControlMode::FixedTime) return fixedMs;
  return clockMoveTime(clockMs(), incrementMs, movesToGo()).hardLimitMs;
}

SearchLimits TimeControl::limitsForMove() const {
  if (mode == TimeControlMode::Level) return clockLimits(clockMs(), incrementMs, movesToGo());
  SearchLimits limits = budgetOnly(static_cast<float>(static_cast<double>(fixedMs) / 1000.0));
  limits.hardLimit = static_cast<double>(fixedMs) / 1000.0;
  // An infinite target keeps the expected end of an iteration from stopping the search before its
  // hard limit.
  if (fixedTimeGiven) limits.target = std::numeric_limits<double>::infinity();
  return limits;
}

}  // namespace tolvarine
