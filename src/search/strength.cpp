#include "search/strength.h"

#include <algorithm>
#include <vector>

#include "search/search_report.h"

namespace tolvarine {

namespace {

// A mate, or the capture of a king, for either side: such a move is no
// place for a deliberate slip, nor one to slip into.
bool decisive(std::int32_t score) {
  return score >= kMateScore - 1000 || score <= -(kMateScore - 1000);
}

}  // namespace

StrengthSettings strengthSettings(int elo) {
  const int level = std::clamp(elo, kMinElo, kMaxElo);
  const int below = kMaxElo - level;
  StrengthSettings s;
  // The search halves its nodes every 60 points down (2^(-f/60) taken as
  // 1 - f/120 between the halvings); at the lowest levels the depth is cut
  // too, since the first three iterations always complete.
  const int halvings = below / 60;
  const int rest = below % 60;
  s.nodes = std::max<std::uint64_t>((std::uint64_t{4'000'000} >> halvings) * (120 - rest) / 120, 1);
  s.maxDepth = level < 750 ? 1 : level < 900 ? 2 : 0;
  s.imperfectPercent = below / 20;
  s.marginCp = 30 + below / 4;
  s.candidates = s.imperfectPercent > 0 ? 6 : 1;
  return s;
}

void narrowLimits(SearchLimits& limits, const StrengthSettings& settings) {
  if (settings.maxDepth > 0 && (limits.maxDepth <= 0 || limits.maxDepth > settings.maxDepth)) {
    limits.maxDepth = settings.maxDepth;
  }
  if (settings.nodes > 0 && (!limits.nodes || *limits.nodes > settings.nodes)) {
    limits.nodes = settings.nodes;
  }
  limits.choices = std::max(limits.choices, settings.candidates);
}

Move chooseMove(Move best, std::span<const RootMove> ranked, const StrengthSettings& settings,
                RandomSequence& random) {
  if (settings.imperfectPercent <= 0 || ranked.size() < 2 || decisive(ranked.front().score)) {
    return best;
  }
  if (random.next() % 100 >= settings.imperfectPercent) return best;
  std::vector<Move> near;
  for (const RootMove& r : ranked) {
    if (r.move != best && ranked.front().score - r.score <= settings.marginCp &&
        !decisive(r.score)) {
      near.push_back(r.move);
    }
  }
  if (near.empty()) return best;
  return near[static_cast<std::size_t>(random.next()) % near.size()];
}

}  // namespace tolvarine
