#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

  void setFixedTime(std::int32_t seconds);
  void setLevel(std::int32_t moves, std::int32_t base, std::int32_t increment);
  // The engine's own clock, in centiseconds.
  void updateClock(std::int32_t centiseconds);
  std::int32_t secondsForMove() const;
  // What secondsForMove shares out: only a level clock has such figures.
  std::optional<ClockShare> clockShare() const;
  // The wall-clock seconds after which a search of the next move must stop,
  // given the budget secondsForMove granted: a fixed time per move is a hard
  // limit too; under a clock, no move takes more than a third of what is
  // left, since the budget alone can exceed the clock itself.
  double hardLimitSeconds(std::int32_t budget) const;
};

}  // namespace tolvarine
