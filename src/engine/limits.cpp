#include "engine/limits.h"

#include <algorithm>

namespace tolvarine {

namespace {

// A hard limit that comes from the interface's figures ends Move Overhead
// early, so that the move reaches it in time.
void keepOverhead(SearchLimits& limits, const Settings& settings) {
  if (limits.hardLimit) {
    limits.hardLimit = std::max(0.0, *limits.hardLimit - settings.moveOverheadMs / 1000.0);
  }
}

}  // namespace

XboardTurn xboardTurn(const TimeControl& clock, const Settings& settings) {
  XboardTurn turn;
  turn.share = clock.clockShare();
  turn.seconds = clock.secondsForMove();
  turn.limits = clock.limitsForMove(turn.seconds);
  keepOverhead(turn.limits, settings);
  turn.limits.multiPv = settings.multiPv;
  return turn;
}

SearchLimits uciGoLimits(const UciGo& go, const Settings& settings) {
  constexpr double kFixedSeconds = 10.0;
  MoveTime time{static_cast<float>(kFixedSeconds), kFixedSeconds};
  if (go.moveTimeMs) {
    time = {static_cast<float>(*go.moveTimeMs / 1000.0), *go.moveTimeMs / 1000.0};
  } else if (go.clockMs) {
    time = uciClockTime(*go.clockMs, go.incrementMs, go.movesToGo, kFixedSeconds);
  }
  SearchLimits limits = budgetOnly(time.budget);
  limits.hardLimit = time.hardLimit;
  limits.maxDepth = go.depth;
  if (go.moveTimeMs || go.clockMs) keepOverhead(limits, settings);
  if (go.infinite) {
    limits.infinite = true;
    limits.hardLimit.reset();
  }
  limits.multiPv = settings.multiPv;
  limits.nodes = go.nodes;
  limits.searchMoves = go.searchMoves;
  return limits;
}

SearchLimits ponderLimits(const Settings& settings) {
  SearchLimits limits;
  limits.ponder = true;
  limits.multiPv = settings.multiPv;
  return limits;
}

SearchLimits analysisLimits(const Settings& settings) {
  SearchLimits limits;
  limits.infinite = true;
  limits.multiPv = settings.multiPv;
  return limits;
}

}  // namespace tolvarine
