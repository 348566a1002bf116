#pragma once

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "board/position_key.h"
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

  void searchRoot(Board& board, RootMoveList& list, int depth) override {
    fullRules ? searchRootFor<true>(board, list, depth) : searchRootFor<false>(board, list, depth);
  }
  // The default search's nodes.
  std::int32_t alphaBeta(Board& board, int depth, std::int32_t alpha, std::int32_t beta);
  // The captures below the leaves, alike under both rules: they cannot
  // repeat a position, and mates there are left to deeper iterations.
  std::int32_t quiescence(Board& board, int depth, std::int32_t alpha, std::int32_t beta) {
    return board.whiteToMove() ? quiescenceFor<true>(board, depth, alpha, beta)
                               : quiescenceFor<false>(board, depth, alpha, beta);
  }

  const bool useQuiescence = true;

 private:
  // Rules: the full rules' search (fullRules); the default one otherwise,
  // which the full rules' code paths leave as it was, node for node.
  template <bool Rules>
  void searchRootFor(Board& board, RootMoveList& list, int depth);
  template <bool Rules>
  std::int32_t alphaBetaFor(Board& board, int depth, std::int32_t alpha, std::int32_t beta);
  // Under the full rules: true when the rules settle the node at `ply`
  // before its moves are searched (a draw, or no legal move at the leaves),
  // with its score in `score`.
  bool settledByRules(const Board& board, int depth, std::int32_t& score);
  // The score of the node at `ply` when its side has no legal move.
  std::int32_t noMoveScore(const Board& board) const {
    return moveGenerator->inCheck(board) ? -(kMateScore - (ply - 1)) : 0;
  }
  // The key and fifty-move count of the position `m` leads to from the
  // node at `ply`, for the node below it.
  void enterChild(const Board& board, Move m) {
    lineKeys_[rootIndex_ + ply] = keyAfterMove(board, m, lineKeys_[rootIndex_ + ply - 1]);
    halfmoves_[ply + 1] = isIrreversible(m) ? 0 : halfmoves_[ply] + 1;
  }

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

  std::unique_ptr<std::array<std::array<Move, kMaxPly>, kMaxPly>> pv;
  int ply = 0;
  std::array<int, kMaxPly> pvLength{};
  struct RankedLine {
    Move move;
    std::int32_t score;
    std::vector<Move> line;
  };
  std::vector<RankedLine> rankedLines_;
  std::clock_t iterationStart = 0;
  // Under the full rules: the keys of the game's positions before the root,
  // then of the line searched, the root's at rootIndex_ and the node at
  // `ply` at rootIndex_ + ply - 1; and each ply's fifty-move count.
  std::vector<std::uint64_t> lineKeys_;
  std::size_t rootIndex_ = 0;
  std::array<int, kMaxPly + 1> halfmoves_{};
};

}  // namespace tolvarine
