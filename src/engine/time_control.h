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

// The moves over which a clock with no moves to go (sudden death) is shared
// out, each time afresh: the share falls with the clock, never rises. A move
// takes about four fifths of its target over xboard, some 2.5 % of the
// clock, which leaves more than a tenth of it after 80 moves. UCI engines are
// expected to spend their clock: there a move takes some 3 to 4 % of it,
// about 95 % by move 80.
inline constexpr std::int32_t kXboardHorizon = 32;
inline constexpr std::int32_t kUciHorizon = 20;

// A clock of `clockMs` with `incrementMs` a move and `movesToGo` moves to
// the next control (0 or less: sudden death), shared out for the next move:
// the target is the clock over the moves to go, at most `horizon` of them,
// plus the increment; the hard limit is 2.5 times the clock over the moves
// to go (5/3 of it over fewer than ten; 39 moves for sudden death) plus the
// increment, and never more than a third of the clock. The target never
// exceeds the hard limit.
MoveTime clockMoveTime(std::int64_t clockMs, std::int64_t incrementMs, std::int32_t movesToGo,
                       std::int32_t horizon);

// The xboard clock settings, reduced to the milliseconds of the next move.
struct TimeControl {
  // 0 for a whole game (sudden death).
  std::int32_t movesPerControl = 0;
  std::int64_t baseMs = 0;
  std::int64_t incrementMs = 0;
  // The countdown to the control; unused in sudden death.
  std::int32_t movesLeft = 0;
  // What a moves-per-control clock shares out over the moves left.
  std::int64_t remainingMs = 0;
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
  // The milliseconds the next move is granted: the fixed time, or the share
  // of a moves-per-control clock, or the target of a sudden-death one.
  std::int64_t msForMove() const;
  // What msForMove shares out: only a level clock has such figures; in
  // sudden death, the clock itself over kXboardHorizon moves.
  std::optional<ClockShare> clockShare() const;
  // The wall-clock milliseconds after which a search of the next move must
  // stop: a fixed time per move is a hard limit too; under a clock, no move
  // takes more than a third of what is left, since the share of a
  // moves-per-control clock alone can exceed the clock itself.
  std::int64_t hardLimitMs() const;
  // The search of the next move, without Move Overhead: the fixed time of
  // "st" is spent to its hard limit, a moves-per-control share (and the 10 s
  // without any clock command) is a processor-time budget, and a
  // sudden-death clock gives the search a target.
  SearchLimits limitsForMove() const;

 private:
  // One move counted off the control, as each "time" counts one.
  void countMove();
  // The engine's clock in milliseconds: as last reported, else the base.
  std::int64_t clockMs() const;
};

}  // namespace tolvarine
