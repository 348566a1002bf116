#include "search/searcher.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include "search/cpu_clock.h"

namespace tolvarine {

namespace {

// Fuzzing builds keep every search tiny so that a command stream runs fast;
// shipped builds never define this.
#ifdef TOLVARINE_FUZZING
constexpr int kDepthCap = 2;
constexpr int kFixedDepth = 2;
#else
// Far deeper than any budget reaches; keeps every ply inside the pv table.
constexpr int kDepthCap = 400;
constexpr int kFixedDepth = 5;
#endif

// How much longer than the last iteration the next one is taken to run:
// the bounds keep one odd pair of iterations from stopping the deepening
// early or letting it start what cannot end in time.
constexpr double kDefaultGrowth = 3.0;
constexpr double kMinGrowth = 1.5;
constexpr double kMaxGrowth = 6.0;

// Moves with higher scores come first.
inline bool before(const RootMove& a, const RootMove& b) { return a.score > b.score; }

std::int32_t medianOfThree(std::int32_t s1, std::int32_t s2, std::int32_t s3) {
  if (s1 > s2) {
    if (s2 > s3) return s2;
    if (s1 > s3) return s3;
    return s1;
  }
  if (s1 > s3) return s1;
  if (s2 > s3) return s3;
  return s2;
}

void adjustHeap(RootMove* first, std::ptrdiff_t hole, std::ptrdiff_t len, RootMove value) {
  const std::ptrdiff_t top = hole;
  std::ptrdiff_t child = hole;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    if (before(first[child], first[child - 1])) --child;
    first[hole] = first[child];
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = first[child - 1];
    hole = child - 1;
  }
  std::ptrdiff_t parent = (hole - 1) / 2;
  while (hole > top && before(first[parent], value)) {
    first[hole] = first[parent];
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = value;
}

void heapSort(RootMove* first, RootMove* last) {
  const std::ptrdiff_t len = last - first;
  if (len >= 2) {
    for (std::ptrdiff_t parent = (len - 2) / 2;; --parent) {
      adjustHeap(first, parent, len, first[parent]);
      if (parent == 0) break;
    }
  }
  while (last - first > 1) {
    --last;
    const RootMove value = *last;
    *last = *first;
    adjustHeap(first, 0, last - first, value);
  }
}

constexpr std::ptrdiff_t kInsertionThreshold = 16;

void introLoop(RootMove* first, RootMove* last, int rounds) {
  while (last - first > kInsertionThreshold) {
    if (rounds == 0) {
      heapSort(first, last);
      return;
    }
    --rounds;
    const std::int32_t pivot =
        medianOfThree(first->score, first[(last - first) / 2].score, (last - 1)->score);
    RootMove* i = first;
    RootMove* j = last;
    for (;;) {
      while (i->score > pivot) ++i;
      --j;
      while (pivot > j->score) --j;
      if (!(i < j)) break;
      std::swap(*i, *j);
      ++i;
    }
    introLoop(i, last, rounds);
    last = i;
  }
}

// Each element moves left past those with a lower score, and no further.
void insertionSort(RootMove* first, RootMove* last) {
  for (RootMove* i = first + 1; i < last; ++i) {
    const RootMove value = *i;
    RootMove* hole = i;
    while (hole > first && before(value, *(hole - 1))) {
      *hole = *(hole - 1);
      --hole;
    }
    *hole = value;
  }
}

}  // namespace

void sortRootMoves(RootMoveList& list) {
  if (list.size() < 2) return;
  RootMove* first = list.data();
  RootMove* last = first + list.size();
  // Two rounds of partitioning per halving, 2 * floor(log2 n), before a
  // range falls back to heap sort.
  introLoop(first, last, 2 * (static_cast<int>(std::bit_width(list.size())) - 1));
  insertionSort(first, last);
}

Searcher::Searcher(SearchReport* report_, std::unique_ptr<Evaluator> evaluator_)
    : report(report_),
      evaluator(std::move(evaluator_)),
      moveGenerator(std::make_unique<MoveGenerator>()) {}

Searcher::~Searcher() = default;

RootMoveList Searcher::buildRootList(const Board& board) const {
  MoveList moves;
  moveGenerator->generateMoves(board, moves);
  RootMoveList list;
  list.reserve(moves.size());
  for (const Move m : moves) list.push_back({m, 0});
  return list;
}

double Searcher::steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Out of line: the search calls it once in thousands of nodes.
[[gnu::noinline]] bool Searcher::timeIsUp() {
  nextClockCheck_ = nodes + kClockCheckInterval;
  // A ponder hit, heard through stopRequested, may ask for the move now.
  if (deadline_ &&
      (wallClock() >= *deadline_ || (limits_.nodes && nodesBefore_ + nodes >= *limits_.nodes) ||
       (stopRequested && stopRequested()) || playNow_)) {
    abandoned_ = true;
  }
  return abandoned_;
}

namespace {

double hardLimitOf(const SearchLimits& limits) {
  return limits.ponder ? std::numeric_limits<double>::infinity()
                       : limits.hardLimit.value_or(std::numeric_limits<double>::infinity());
}

}  // namespace

void Searcher::ponderHit(const SearchLimits& timed) {
  limits_ = timed;
  limits_.ponder = false;
  if (!searching_) {
    // The search ended by itself; a root without a legal move is now the
    // board's.
    if (std::exchange(noMoveToReport_, false) && report) report->noLegalMove();
    return;
  }
  // Only a stop ends an infinite search.
  if (limits_.infinite) return;
  if (moveCount_ == 1 || mateProved_) {
    playNow_ = true;
    return;
  }
  // The clock runs from the start of the ponder search, as the move's would
  // have run from the hit: what was pondered is spent of the move's time.
  const double hard = hardLimitOf(limits_);
  if (deadline_) deadline_ = wallStart_ + hard;
  // Depths 1 to 3 always complete; between iterations the rule decides.
  const bool running = iterating_ && depth_ >= 4;
  if (limits_.target) {
    const double now = wallClock();
    const double elapsed = now - wallStart_;
    if (!(elapsed < *limits_.target) || !(elapsed < hard)) {
      playNow_ = true;
      return;
    }
    if (!running) return;
    const double started = iterationWallStart_ - wallStart_;
    const double expectedEnd = started + lastIteration_ * grownBy_;
    const bool ruleStartsIt = expectedEnd <= *limits_.target && started < hard;
    // Started only because nothing stopped the ponder search, it may still
    // end within the target of a search begun at the hit.
    if (!ruleStartsIt && !(wallStart_ + expectedEnd <= now + *limits_.target)) playNow_ = true;
  } else if (running && !(iterationCpuStart_ < static_cast<double>(limits_.budget * 0.125f))) {
    playNow_ = true;
  }
}

void Searcher::noteBestLine(Move first, std::span<const Move> rest) {
  iterationLine_.assign(1, first);
  iterationLine_.insert(iterationLine_.end(), rest.begin(), rest.end());
}

Searcher::Progress Searcher::progress() const {
  return {depth_,       movesSearched_,       moveCount_,
          currentMove_, nodesBefore_ + nodes, wallClock() - wallStart_};
}

bool Searcher::mateIsProved(const RootMoveList& list, int depth) const {
  if (iterationBest_ == kNoMove) return false;
  // A mate no deeper than the iteration is proved: a quicker one, or a
  // longer defence, would have been seen. (The best move scores one point
  // more than the search found.)
  const auto best = std::find_if(list.begin(), list.end(),
                                 [&](const RootMove& r) { return r.move == iterationBest_; });
  if (best == list.end()) return false;
  const int plies = matePlies(best->score - 1);
  return plies > 0 && plies <= depth;
}

Move Searcher::findBestMove(Board& board, const SearchLimits& limits) {
  limits_ = limits;
  cpuStart_ = std::clock();
  wallStart_ = wallClock();
  nodesBefore_ = 0;
  bestLine_.clear();
  RootMoveList list = buildRootList(board);
  if (!limits.searchMoves.empty()) {
    std::erase_if(list, [&](const RootMove& r) {
      return std::find(limits.searchMoves.begin(), limits.searchMoves.end(), r.move) ==
             limits.searchMoves.end();
    });
    // Moves given that are none of them legal restrict nothing: the side to
    // move is not mated for it.
    if (std::none_of(list.begin(), list.end(), [&](const RootMove& r) {
          return moveGenerator->isLegalMove(board, r.move);
        })) {
      list = buildRootList(board);
    }
  }
  moveCount_ = static_cast<int>(std::count_if(list.begin(), list.end(), [&](const RootMove& r) {
    return moveGenerator->isLegalMove(board, r.move);
  }));
  std::vector<Move>& lastLine = completedLine_;
  lastLine.clear();
  iterationLine_.clear();
  completedRanking_.clear();
  searching_ = true;
  playNow_ = false;
  mateProved_ = false;
  noMoveToReport_ = false;

  // The wall seconds of each iteration are measured when a target, or a
  // target a ponder hit may bring, asks for them.
  lastIteration_ = 0;
  grownBy_ = kDefaultGrowth;
  for (int depth = 1;; ++depth) {
    // A ponder hit, heard here before the rule, may change the limits.
    if (depth >= 4 && limits_.ponder && stopRequested && stopRequested()) break;
    if (depth >= 4 && playNow_) break;
    // A forced move is played once the line it expects is known, unless a
    // depth, a node count or a fixed time to spend (an infinite target) was
    // asked for.
    if (depth >= 4 && moveCount_ == 1 && timed() && limits_.maxDepth == 0 && !limits_.nodes &&
        !(limits_.target && std::isinf(*limits_.target))) {
      break;
    }
    const int maxDepth = limits_.maxDepth;
    if (depth > (maxDepth > 0 && maxDepth < kDepthCap ? maxDepth : kDepthCap)) break;
    // Read only when needed: the fake clocks of tests count every reading.
    const std::optional<double> iterationStart =
        limits_.target || limits_.ponder ? std::optional(wallClock()) : std::nullopt;
    if (timed() && depth >= 4) {
      if (limits_.target) {
        // Nothing starts at the hard limit, whatever the target: st 0 and
        // movetime 0 search depths 1 to 3 only.
        const double elapsed = *iterationStart - wallStart_;
        if (!(elapsed + lastIteration_ * grownBy_ <= *limits_.target) ||
            !(elapsed < hardLimitOf(limits_))) {
          break;
        }
      } else if (!(cpuSecondsSince(cpuStart_) < static_cast<double>(limits_.budget * 0.125f))) {
        break;
      }
    }
    if (depth >= 4 && limits_.nodes && nodesBefore_ >= *limits_.nodes) break;
    if (depth >= 4 && stopRequested && stopRequested()) break;
    // Depths 1 to 3 always complete; later ones may be cut off.
    if (depth == 4) deadline_ = wallStart_ + hardLimitOf(limits_);
    depth_ = depth;
    movesSearched_ = 0;
    iterationLine_.clear();
    iterationRanking_.clear();
    sortRootMoves(list);
    if (iterationStart) iterationWallStart_ = *iterationStart;
    if (limits_.ponder) iterationCpuStart_ = cpuSecondsSince(cpuStart_);
    iterating_ = true;
    searchRoot(board, list, depth);
    iterating_ = false;
    nodesBefore_ += nodes;
    if (abandoned_) break;
    lastLine = iterationLine_;
    completedRanking_.swap(iterationRanking_);
    if (nodes == 0) break;
    if (iterationStart && (limits_.target || limits_.ponder)) {
      const double took = wallClock() - *iterationStart;
      // Below a millisecond the ratio is noise.
      if (lastIteration_ >= 1e-3) {
        grownBy_ = std::clamp(took / lastIteration_, kMinGrowth, kMaxGrowth);
      }
      lastIteration_ = took;
    }
    if (fullRules) {
      // Deeper iterations would find the same: every line ended before the
      // horizon.
      if (!horizonReached_) break;
      mateProved_ = mateIsProved(list, depth);
      if (mateProved_ && timed()) break;
    }
  }
  deadline_.reset();
  Move chosen = kNoMove;
  if (abandoned_) {
    abandoned_ = false;
    // The abandoned iteration searched the last one's best move first, so a
    // best move of its own is at least as deep an answer. Without one, the
    // list is still in the order the last completed iteration left.
    if (iterationBest_ != kNoMove) {
      chosen = iterationBest_;
      lastLine = iterationLine_;
    }
  } else {
    sortRootMoves(list);
  }

  for (const RootMove& r : list) {
    if (chosen != kNoMove) break;
    if (moveGenerator->isLegalMove(board, r.move)) chosen = r.move;
  }
  searching_ = false;
  if (chosen == kNoMove) {
    // The ponder search's root is not yet the board's.
    if (limits_.ponder) {
      noMoveToReport_ = true;
    } else if (report) {
      report->noLegalMove();
    }
    return kNoMove;
  }
  if (!lastLine.empty() && lastLine.front() == chosen) bestLine_ = lastLine;
  bestScore_ = std::find_if(list.begin(), list.end(), [&](const RootMove& r) {
                 return r.move == chosen;
               })->score;
  return chosen;
}

Move Searcher::searchFixedDepth(Board& board) {
  RootMoveList list = buildRootList(board);
  searchRoot(board, list, kFixedDepth);
  sortRootMoves(list);
  // Only the first element counts, legal or not.
  const Move m = list.empty() ? kNoMove : list.front().move;
  if (m != kNoMove && moveGenerator->isLegalMove(board, m)) return m;
  if (report) report->resign();
  return kNoMove;
}

}  // namespace tolvarine
