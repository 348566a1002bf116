#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/move.h"

namespace tolvarine {

// What bounds one search, as the front end's clocks work it out.
struct SearchLimits {
  // Processor seconds: a new iteration from depth 4 on starts only while
  // less than an eighth of them has been used. Without a target only.
  float budget = 10.0f;
  // Seconds on the wall clock that the move is meant to take; replaces the
  // budget's rule when set: a new iteration from depth 4 on starts only
  // while it is expected to end within the target (Searcher::findBestMove).
  // Infinity: every iteration starts, and the hard limit ends the search.
  std::optional<double> target;
  // Seconds on the wall clock, from the start of the search, after which an
  // iteration from depth 4 on is abandoned; none: no such limit.
  std::optional<double> hardLimit;
  // The deepest iteration; 0: no cap of its own.
  int maxDepth = 0;
  // No time limit at all: only a stop ends the search before its depth cap.
  bool infinite = false;
  // Searching on the opponent's time: no time limit until the searcher is
  // told that the expected move came (Searcher::ponderHit).
  bool ponder = false;
  // The nodes of the whole search after which an iteration from depth 4 on
  // is abandoned (and no new one starts); none: no such limit.
  std::optional<std::uint64_t> nodes;
  // The root moves to search, when not all of them.
  std::vector<Move> searchMoves;
  // How many best root moves each iteration reports, best first.
  int multiPv = 1;
  // How many best root moves each iteration scores exactly, reported or not
  // (Searcher::rankedMoves); the larger of this and multiPv counts.
  int choices = 1;

  friend bool operator==(const SearchLimits&, const SearchLimits&) = default;
};

// A budget of processor time and nothing else.
inline SearchLimits budgetOnly(float seconds) {
  SearchLimits limits;
  limits.budget = seconds;
  return limits;
}

}  // namespace tolvarine
