#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "search/search_report.h"

namespace tolvarine {

namespace {

// A mate, or the capture of a king, for either side: such a move is no
// place for a deliberate slip, nor one to slip into.
bool decisive(std::int32_t score) {
  return score >= kMateScore - kMaxMatePlies || score <= -(kMateScore - kMaxMatePlies);
}

// The settings below are laid out on a scale of rungs; each pair names a
// rung and the Elo it was measured at (tools/strength: against stockfish's
// levels at the top, below them level against level). Levels between two
// pairs take the rung between theirs in proportion, levels beyond the ends
// the end's rung.
struct Anchor {
  int elo;
  int rung;
};
// Under the default rules, whose stalemates and repetitions draw many of a
// weak level's games.
constexpr Anchor kDefaultRulesAnchors[] = {
    {kMinElo, 600}, {700, 700},   {780, 775},   {920, 848},
    {1030, 975},    {1150, 1200}, {1390, 1400}, {kDefaultSearchMaxElo, 1600},
};
static_assert(std::begin(kDefaultRulesAnchors)->elo == kMinElo &&
              std::end(kDefaultRulesAnchors)[-1].elo == kDefaultSearchMaxElo);
// Under the full rules a level converts those games, and the rungs stand
// further apart.
constexpr Anchor kFullRulesAnchors[] = {
    {340, 600},   {472, 700},   {687, 800},   {782, 821},   {871, 848},   {1045, 899},
    {1157, 1000}, {1315, 1200}, {1376, 1241}, {1509, 1400}, {1668, 1600},
};

int rungOf(std::span<const Anchor> anchors, int elo) {
  if (elo <= anchors.front().elo) return anchors.front().rung;
  if (elo >= anchors.back().elo) return anchors.back().rung;
  auto hi = anchors.begin() + 1;
  while (hi->elo < elo) ++hi;
  const Anchor& lo = hi[-1];
  return lo.rung + (elo - lo.elo) * (hi->rung - lo.rung) / (hi->elo - lo.elo);
}

// The top rung searches 4 million nodes and never slips.
constexpr int kTopRung = 1600;

// The strong search's levels: a cap on the nodes of each move, and the Elo
// it measured at against stockfish. The cap alone sets such a level, which
// never slips. The last cap is that of the levels just below the top,
// which has none.
struct NodeAnchor {
  int elo;
  std::uint64_t nodes;
};
constexpr NodeAnchor kStrongAnchors[] = {
    {kDefaultSearchMaxElo, 1'000},
    {1770, 3'000},
    {1970, 100'000},
    {kMaxElo, 1'000'000},
};

StrengthSettings strongSettings(int elo) {
  StrengthSettings s;
  s.strong = true;
  if (elo >= kMaxElo) return s;
  auto hi = std::begin(kStrongAnchors) + 1;
  while (hi->elo < elo) ++hi;
  const NodeAnchor& lo = hi[-1];
  // Each doubling of the nodes is worth about as much as the one before:
  // between two anchors the nodes grow by the same factor an Elo point.
  const double share = static_cast<double>(elo - lo.elo) / (hi->elo - lo.elo);
  s.nodes = static_cast<std::uint64_t>(std::llround(
      static_cast<double>(lo.nodes) *
      std::pow(static_cast<double>(hi->nodes) / static_cast<double>(lo.nodes), share)));
  return s;
}

}  // namespace

StrengthSettings strengthSettings(int elo, bool fullRules) {
  if (elo > kDefaultSearchMaxElo) return strongSettings(std::min(elo, kMaxElo));
  const int rung = rungOf(fullRules ? std::span<const Anchor>(kFullRulesAnchors)
                                    : std::span<const Anchor>(kDefaultRulesAnchors),
                          std::max(elo, kMinElo));
  const int below = kTopRung - rung;
  StrengthSettings s;
  // The search halves its nodes every 60 rungs down (2^(-f/60) taken as
  // 1 - f/120 between the halvings). Below rung 900 the depth is cut too,
  // since the first three iterations always complete: to one ply at rung
  // 600, two at 800; a ply is worth some 250 points there, so the rungs
  // between search one ply more in a growing share of their moves.
  const int halvings = below / 60;
  const int rest = below % 60;
  s.nodes = std::max<std::uint64_t>((std::uint64_t{4'000'000} >> halvings) * (120 - rest) / 120, 1);
  if (rung < 800) {
    s.maxDepth = 1;
    s.deeperPercent = (rung - 600) / 2;
  } else if (rung < 900) {
    s.maxDepth = 2;
    s.deeperPercent = rung - 800;
  }
  s.imperfectPercent = below / 20;
  s.marginCp = 30 + below / 4;
  s.candidates = s.imperfectPercent > 0 ? 6 : 1;
  return s;
}

void narrowLimits(SearchLimits& limits, const StrengthSettings& settings, RandomSequence& random) {
  int depth = settings.maxDepth;
  if (settings.deeperPercent > 0 && random.next() % 100 < settings.deeperPercent) ++depth;
  if (depth > 0 && (limits.maxDepth <= 0 || limits.maxDepth > depth)) limits.maxDepth = depth;
  if (settings.nodes > 0 && (!limits.nodes || *limits.nodes > settings.nodes)) {
    limits.nodes = settings.nodes;
  }
  limits.choices = std::max(limits.choices, settings.candidates);
}

Move chooseMove(Move best, std::int32_t bestScore, std::span<const RootMove> ranked,
                const StrengthSettings& settings, RandomSequence& random) {
  // The search's choice may come from an iteration cut short, deeper than
  // the ranking: its own score counts too.
  if (settings.imperfectPercent <= 0 || ranked.size() < 2 || decisive(ranked.front().score) ||
      decisive(bestScore)) {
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
