#include "engine/limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvarine {

namespace {

// A hard limit that comes from the interface's figures ends Move Overhead
// early, so that the move reaches it in time; a target never runs past it.
void keepOverhead(SearchLimits& limits, const Settings& settings) {
  if (limits.hardLimit) {
    limits.hardLimit = std::max(0.0, *limits.hardLimit - settings.moveOverheadMs / 1000.0);
    if (limits.target && std::isfinite(*limits.target)) {
      limits.target = std::min(*limits.target, *limits.hardLimit);
    }
  }
}

// What every search shares: the lines it reports, and whether it begins on
// the opponent's time.
SearchLimits finish(SearchLimits limits, int multiPv, bool ponder = false) {
  limits.multiPv = multiPv;
  limits.ponder = ponder;
  return limits;
}

}  // namespace

XboardTurn xboardTurn(const TimeControl& clock, std::int32_t depthLimit, const Settings& settings) {
  XboardTurn turn;
  turn.share = clock.clockShare();
  turn.seconds =
      std::clamp<std::int64_t>(clock.msForMove() / 1000, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  turn.limits = clock.limitsForMove();
  turn.limits.maxDepth = depthLimit;
  keepOverhead(turn.limits, settings);
  turn.limits = finish(turn.limits, settings.multiPv);
  return turn;
}

SearchLimits uciGoLimits(const UciGo& go, const Settings& settings) {
  constexpr float kFixedSeconds = 10.0f;
  SearchLimits limits = budgetOnly(kFixedSeconds);
  limits.hardLimit = kFixedSeconds;
  if (go.moveTimeMs) {
    // The whole of it, less Move Overhead: every iteration starts.
    const double seconds = *go.moveTimeMs / 1000.0;
    limits.budget = static_cast<float>(seconds);
    limits.hardLimit = seconds;
    limits.target = std::numeric_limits<double>::infinity();
  } else if (go.clockMs) {
    limits = clockLimits(*go.clockMs, go.incrementMs, go.movesToGo);
  }
  limits.maxDepth = go.depth;
  if (go.moveTimeMs || go.clockMs) keepOverhead(limits, settings);
  if (go.infinite) {
    limits.infinite = true;
    limits.hardLimit.reset();
  }
  limits.nodes = go.nodes;
  limits.searchMoves = go.searchMoves;
  return finish(limits, settings.multiPv, go.ponder);
}

SearchLimits ponderLimits(const Settings& settings) {
  return finish(SearchLimits{}, settings.multiPv, true);
}

SearchLimits analysisLimits(const Settings& settings) {
  SearchLimits limits;
  limits.infinite = true;
  return finish(limits, settings.multiPv);
}

SearchLimits hintLimits() {
  SearchLimits limits = budgetOnly(0.0f);
  limits.maxDepth = 3;
  return finish(limits, 1);
}

}  // namespace tolvarine
