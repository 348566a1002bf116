#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "search/search_limits.h"

namespace tolvarine {

enum class TimeControlMode : std::uint8_t { Level = 1, FixedTime = 2 };

// The figures a level clock shares out for the next move, which the front end
// shows as "tl REMAINING ml MOVESLEFT ic INCREMENT", in milliseconds.
struct ClockShare {
  std::int64_t remainingMs;
  std::int32_t movesLeft;
  std::int64_t incrementMs;
  friend bool operator==(const ClockShare&, const ClockShare&) = default;
};

// The wall-clock milliseconds of one move under a clock: the time it is
// meant to take and the time after which its search must stop.
struct MoveTime {
  std::int64_t targetMs;
  std::int64_t hardLimitMs;
  friend bool operator==(const MoveTime&, const MoveTime&) = default;
};

// The most moves a clock is shared over, in both protocols: a sudden-death
// clock over this many, each move afresh (so the share falls with the clock
// and never rises), and a control further off than this as if it were this
// near. In self-play at 20 s sudden death each side used some 85 % of its
// clock by move 60 and kept some 28 % at move 40; a horizon of 25 used only
// 77 % by move 60, one of 18 hardly more than 20 did (86 %) and kept less at
// move 40.
inline constexpr std::int32_t kClockHorizon = 20;

// The moves the next move's share is taken over with `movesToGo` moves to
// the control (0 or less: sudden death): the moves to go, at most
// kClockHorizon of them.
std::int32_t movesSharedOver(std::int32_t movesToGo);

// A clock of `clockMs` with `incrementMs` a move and `movesToGo` moves to
// the next control (0 or less: sudden death), shared out for the next move:
// the target is the clock over movesSharedOver plus the increment; the hard
// limit is 2.5 times the clock over the moves to go (5/3 of it over fewer
// than ten; 39 moves for sudden death) plus the increment, and never more
// than a third of the clock. The target never exceeds the hard limit.
MoveTime clockMoveTime(std::int64_t clockMs, std::int64_t incrementMs, std::int32_t movesToGo);

// The search of one move under such a clock: the target is also the budget,
// and a new iteration starts only while it is expected to end within the
// target (Searcher::findBestMove).
SearchLimits clockLimits(std::int64_t clockMs, std::int64_t incrementMs, std::int32_t movesToGo);

// The xboard clock settings, reduced to the milliseconds of the next move.
struct TimeControl {
  // 0 for a whole game (sudden death).
  std::int32_t movesPerControl = 0;
  std::int64_t baseMs = 0;
  std::int64_t incrementMs = 0;
  // The countdown to the control; unused in sudden death.
  std::int32_t movesLeft = 0;
  std::int64_t fixedMs = 10000;
  // Whether "st" set the fixed time: only then is it spent to its end.
  bool fixedTimeGiven = false;
  TimeControlMode mode = TimeControlMode::FixedTime;
  // The clock as "time" last reported it, in centiseconds; none until a
  // "time" arrives after the last "level".
  std::optional<std::int32_t> reportedCentiseconds;
  // Moves of White [1] and Black [0] that no "time" counted: those received
  // in force mode, less those taken back.
  std::int32_t uncountedMoves[2] = {0, 0};
  // The side the engine last moved for; none since the game was set up.
  std::optional<bool> engineWhite;

  void setFixedTime(std::int64_t milliseconds);
  void setLevel(std::int32_t moves, std::int32_t baseSeconds, std::int64_t incrementMs);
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
  bool suddenDeath() const { return mode == TimeControlMode::Level && movesPerControl == 0; }
  // The milliseconds the next move is granted: the fixed time, or the target
  // of the level clock (clockMoveTime, with the moves left as the moves to
  // go in a conventional control).
  std::int64_t msForMove() const;
  // What msForMove shares out: only a level clock has such figures, the
  // clock and the moves left to the control (kClockHorizon in sudden death).
  std::optional<ClockShare> clockShare() const;
  // The wall-clock milliseconds after which a search of the next move must
  // stop: a fixed time per move is a hard limit too; a level clock's is
  // clockMoveTime's.
  std::int64_t hardLimitMs() const;
  // The search of the next move, without Move Overhead: the fixed time of
  // "st" is spent to its hard limit, a level clock is searched as
  // clockLimits has it, and the 10 s without any clock command are a
  // processor-time budget.
  SearchLimits limitsForMove() const;

 private:
  // One move counted off the control, as each "time" counts one.
  void countMove();
  // The moves left to the control as clockMoveTime takes them: 0 in sudden
  // death.
  std::int32_t movesToGo() const;
  // The engine's clock in milliseconds: as last reported, else the base.
  std::int64_t clockMs() const;
};

}  // namespace tolvarine
