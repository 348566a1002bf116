#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "search/searcher.h"

namespace tolvarine {
namespace {

// Moves are numbered 1, 2, ... in list order, so the order left among equal
// scores can be read off the result.
RootMoveList numbered(const std::vector<std::int32_t>& scores) {
  RootMoveList list;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    list.push_back({static_cast<Move>(i + 1), scores[i]});
  }
  return list;
}

std::vector<Move> movesOf(const RootMoveList& list) {
  std::vector<Move> moves;
  for (const RootMove& r : list) moves.push_back(r.move);
  return moves;
}

void expectDescendingPermutation(const RootMoveList& sorted, const RootMoveList& original) {
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    ASSERT_GE(sorted[i - 1].score, sorted[i].score) << "at " << i;
  }
  std::vector<Move> a = movesOf(sorted), b = movesOf(original);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  ASSERT_EQ(a, b);
  for (const RootMove& r : sorted) EXPECT_EQ(r.score, original[r.move - 1].score);
}

TEST(SortRootMoves, ShortListsKeepThePreviousOrderOfEqualScores) {
  const std::vector<std::vector<std::int32_t>> cases = {
      {},
      {5},
      {0, 0, 0},
      {-3, 7, 7, -3, 0, 7},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
      {0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4},
      {-200000, 13, 13, 0, -9, 200000, 13, 0, 0, -9, 14, 0, 0, 0, 0, 13},
  };
  for (const auto& scores : cases) {
    RootMoveList list = numbered(scores);
    RootMoveList expected = list;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    sortRootMoves(list);
    EXPECT_EQ(movesOf(list), movesOf(expected)) << "list of " << scores.size();
  }
}

// Longer lists are partitioned first; these results were worked out by hand
// from the partition rules, and differ from a stable sort.
TEST(SortRootMoves, LongListsFollowThePartitionOrder) {
  struct Case {
    std::vector<std::int32_t> scores;
    std::vector<Move> expected;
  };
  const std::vector<Case> cases = {
      // Twenty equal scores: one partition swaps the halves end for end.
      {std::vector<std::int32_t>(20, 0),
       {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      // Median of 9, 0, 5 is 5; one partition cuts at 9.
      {{9, 0, 5, 9, 0, 5, 5, 0, 9, 0, 0, 5, 9, 5, 0, 0, 9, 5, 0, 5},
       {1, 4, 17, 13, 9, 20, 18, 14, 12, 7, 6, 3, 10, 11, 8, 15, 16, 5, 19, 2}},
      // Median of 5, 9, 0 is 5: the first score, from the other branch.
      {{5, 9, 0, 5, 9, 0, 0, 9, 5, 0, 9, 5, 0, 9, 0, 5, 5, 9, 0, 0},
       {18, 2, 5, 14, 8, 11, 17, 16, 12, 9, 4, 1, 10, 7, 13, 6, 15, 3, 19, 20}},
      // Median of 3, 8, 7 is 7 and cuts at 6; the 18 on the right are split
      // again round the median of 7, 1, 3, which is 3.
      {{3, 1, 7, 5, 2, 9, 7, 4, 1, 6, 2, 7, 8, 3, 5, 1, 7, 6, 2, 4, 7, 3, 5, 7},
       {6, 13, 24, 21, 17, 12, 7, 3, 10, 18, 23, 4, 15, 8, 20, 1, 22, 14, 19, 5, 11, 16, 2, 9}},
  };
  for (const Case& c : cases) {
    RootMoveList list = numbered(c.scores);
    sortRootMoves(list);
    EXPECT_EQ(movesOf(list), c.expected) << "list of " << c.scores.size();
  }
}

TEST(SortRootMoves, AnyListEndsInDescendingOrder) {
  std::vector<std::vector<std::int32_t>> cases;
  // An organ pipe of 124 wears out the partition rounds and ends in heap sort.
  std::vector<std::int32_t> pipe;
  for (int i = 0; i < 62; ++i) pipe.push_back(i);
  for (int i = 62; i > 0; --i) pipe.push_back(i);
  cases.push_back(pipe);
  std::vector<std::int32_t> ascending, descending;
  for (int i = 0; i < 218; ++i) {
    ascending.push_back(i - 100);
    descending.push_back(100 - i);
  }
  cases.push_back(ascending);
  cases.push_back(descending);
  std::mt19937 random(7u);
  for (int n : {17, 18, 31, 32, 33, 64, 100, 218}) {
    for (int spread : {2, 5, 1000}) {
      std::vector<std::int32_t> scores;
      for (int i = 0; i < n; ++i) {
        scores.push_back(static_cast<std::int32_t>(random() % spread) - 1);
      }
      cases.push_back(scores);
    }
  }
  for (const auto& scores : cases) {
    const RootMoveList original = numbered(scores);
    RootMoveList list = original;
    sortRootMoves(list);
    expectDescendingPermutation(list, original);
  }
}

}  // namespace
}  // namespace tolvarine
