#pragma once

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "eval/alf_evaluator.h"
#include "search/searcher.h"

namespace tolvarine {

// Fail-soft negamax alpha-beta with a capture-only quiescence search and a
// triangular principal-variation table. Large (the pv table is 1 MiB): build
// it once, on the heap.
class AlphaBetaNegamaxSearcher final : public Searcher {
 public:
  static constexpr int kMaxPly = 512;
  static constexpr std::int32_t kInfinity = 1000000;
  static constexpr std::int32_t kKingCaptured = 200000;

  explicit AlphaBetaNegamaxSearcher(SearchReport* report);
  ~AlphaBetaNegamaxSearcher() override;

  void searchRoot(Board& board, RootMoveList& list, int depth) override;
  std::int32_t alphaBeta(Board& board, int depth, std::int32_t alpha, std::int32_t beta);
  std::int32_t quiescence(Board& board, int depth, std::int32_t alpha, std::int32_t beta) {
    return board.whiteToMove() ? quiescenceFor<true>(board, depth, alpha, beta)
                               : quiescenceFor<false>(board, depth, alpha, beta);
  }

  const bool useQuiescence = true;

 private:
  std::int32_t staticEvaluation(const Board& board) const;
  // The score the reply to `m` returns if it stands pat, from the mover's
  // side, given `standing`, the static score here from the same side; false
  // when it cannot be told without making `m`.
  template <bool White>
  static bool standingScoreAfter(std::int32_t standing, Move m, std::int32_t& v);
  // Whether `m` captures the last king of the side that replies: the reply
  // then finds it gone and returns at once.
  template <bool White>
  static bool takesLastKing(const Board& board, Move m);
  void copyPvUp(Move m);
  // Keeps the `lines` best root moves of the iteration, with their lines.
  void rankLine(Move m, std::int32_t score, std::size_t lines);
  // quiescence with White (or Black) to move, the colour known to the compiler.
  template <bool White>
  std::int32_t quiescenceFor(Board& board, int depth, std::int32_t alpha, std::int32_t beta);

  // The evaluator the base holds, seen as what it is: the shortcuts above
  // tell its scores ahead, and its evaluate inlines into the search.
  const AlfEvaluator& alfEvaluator_;
  std::unique_ptr<std::array<std::array<Move, kMaxPly>, kMaxPly>> pv;
  int ply = 0;
  std::array<int, kMaxPly> pvLength{};
  std::string pvText;
  struct RankedLine {
    Move move;
    std::int32_t score;
    std::vector<Move> line;
  };
  std::vector<RankedLine> rankedLines_;
  std::clock_t iterationStart = 0;
};

}  // namespace tolvarine
