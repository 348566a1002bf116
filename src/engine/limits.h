#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/move.h"
#include "engine/options.h"
#include "engine/time_control.h"
#include "search/search_limits.h"

namespace tolvarine {

// The figures of a UCI "go", for the side to move; each holds for this move
// only.
struct UciGo {
  std::optional<std::int32_t> clockMs;     // wtime or btime
  std::optional<std::int32_t> moveTimeMs;  // movetime
  std::int32_t incrementMs = 0;            // winc or binc
  std::int32_t movesToGo = 0;
  std::int32_t depth = 0;
  bool infinite = false;
  bool ponder = false;
  std::optional<std::uint64_t> nodes;
  std::vector<Move> searchMoves;
};

// The engine's xboard turn: what its clock line and "Searching during"
// line show, and the search it grants.
struct XboardTurn {
  std::optional<ClockShare> share;
  // The milliseconds granted, in whole seconds (rounded toward zero).
  std::int64_t seconds = 0;
  SearchLimits limits;
};

// Every search's limits are made here, before a limited strength narrows
// those of a move to play (Engine::forPlay). Each reports the settings'
// MultiPV lines but for the hint's, which nobody hears.

// The xboard clock's share of the next move, no deeper than `depthLimit`
// ("sd"; 0 for no cap).
XboardTurn xboardTurn(const TimeControl& clock, std::int32_t depthLimit, const Settings& settings);
// The search of a UCI "go": movetime spent to its end, else the clock's
// target and hard limit (clockMoveTime), else the fixed 10 seconds as
// budget and hard limit; depth caps the deepening, infinite lifts every time
// limit; "go ponder" keeps these for the hit.
SearchLimits uciGoLimits(const UciGo& go, const Settings& settings);
// A search on the opponent's time, before the move it ponders on comes.
SearchLimits ponderLimits(const Settings& settings);
// xboard analysis: until told otherwise.
SearchLimits analysisLimits(const Settings& settings);
// The short search of a hint when neither the expected reply nor the book
// has one.
SearchLimits hintLimits();

}  // namespace tolvarine
