#include "search/alpha_beta_negamax_searcher.h"

#include <algorithm>
#include <type_traits>

#include "search/cpu_clock.h"

namespace tolvarine {

namespace {

// The default search asks no move whether it is legal.
struct NoLegalityTest {
  NoLegalityTest(const MoveGenerator&, const Board&) {}
};

}  // namespace

AlphaBetaNegamaxSearcher::AlphaBetaNegamaxSearcher(SearchReport* report_)
    : Searcher(report_, std::make_unique<AlfEvaluator>()),
      // Default-initialised, as make_unique_for_overwrite would, which the
      // libc++ of Debian's emscripten lacks.
      pv(new std::array<std::array<Move, kMaxPly>, kMaxPly>) {}

AlphaBetaNegamaxSearcher::~AlphaBetaNegamaxSearcher() = default;

inline std::int32_t AlphaBetaNegamaxSearcher::staticEvaluation(const Board& board) const {
  const std::int32_t score = AlfEvaluator::scoreOf(board);
  return board.whiteToMove() ? score : -score;
}

// A reply that stands pat returns the static score after `m`, which is `v`
// from the mover's side; it stands pat when that score fails low here.
template <bool White>
inline bool AlphaBetaNegamaxSearcher::standingScoreAfter(std::int32_t standing, Move m,
                                                         std::int32_t& v) {
  std::int32_t change;
  if (!AlfEvaluator::changeBy(m, change)) return false;
  v = White ? standing + change : standing - change;
  return true;
}

template <bool White>
inline bool AlphaBetaNegamaxSearcher::takesLastKing(const Board& board, Move m) {
  const std::uint64_t kings = White ? board.blackKings() : board.whiteKings();
  return getCapturedPiece(m) == (White ? kBlackKing : kWhiteKing) && !(kings & (kings - 1));
}

void AlphaBetaNegamaxSearcher::rankLine(Move m, std::int32_t score, std::size_t lines) {
  // The line below the root move, as the child's search left it.
  RankedLine ranked{m, score, {m}};
  for (int i = 2; i < pvLength[2]; ++i) ranked.line.push_back((*pv)[2][i]);
  // Best first; among equal scores, the one searched first.
  auto at = std::find_if(rankedLines_.begin(), rankedLines_.end(),
                         [&](const RankedLine& l) { return l.score < score; });
  rankedLines_.insert(at, std::move(ranked));
  if (rankedLines_.size() > lines) rankedLines_.pop_back();
}

inline void AlphaBetaNegamaxSearcher::copyPvUp(Move m) {
  auto& row = (*pv)[ply];
  const auto& below = (*pv)[ply + 1];
  row[ply] = m;
  for (int i = ply + 1; i < pvLength[ply + 1]; ++i) row[i] = below[i];
  pvLength[ply] = pvLength[ply + 1];
}

template <bool Rules>
void AlphaBetaNegamaxSearcher::searchRootFor(Board& board, RootMoveList& list, int depth) {
  nodes = 0;
  nextClockCheck_ = kClockCheckInterval;
  iterationStart = std::clock();
  ply = 1;
  pvLength[1] = 1;
  if constexpr (Rules) {
    horizonReached_ = false;
    lineKeys_ = game.keys;
    rootIndex_ = lineKeys_.size();
    lineKeys_.resize(rootIndex_ + kMaxPly);
    lineKeys_[rootIndex_] = positionKey(board);
    halfmoves_[1] = game.halfmoveClock;
  }
  std::int32_t best = -kInfinity;
  Move& bestMove = iterationBest_;
  bestMove = kNoMove;
  // With several lines wanted, a move is searched for an exact score while
  // it may still be among them: above the worst of the best found so far.
  const std::size_t lines =
      static_cast<std::size_t>(std::max({limits_.multiPv, limits_.choices, 1}));
  const bool reportLines = limits_.multiPv > 1;
  rankedLines_.clear();

  for (RootMove& r : list) {
    if constexpr (Rules) enterChild(board, r.move);
    ++ply;
    board.doMove(r.move);
    if (!moveGenerator->isLegalAfterMove(board)) {
      --ply;
      board.undoMove(r.move);
      continue;
    }
    // What a progress report names and counts: legal moves only.
    currentMove_ = r.move;
    const std::int32_t floor = lines == 1                    ? best
                               : rankedLines_.size() < lines ? -kInfinity
                                                             : rankedLines_.back().score;
    const std::int32_t v = -alphaBetaFor<Rules>(board, depth - 1, -kInfinity, -floor);
    --ply;
    board.undoMove(r.move);
    ++movesSearched_;
    // A move cut off by the hard limit has no score.
    if (abandoned_) break;
    r.score = v;
    if (lines > 1 && v > floor) rankLine(r.move, v, lines);
    if (v > best) {
      bestMove = r.move;
      best = v;
      copyPvUp(r.move);
      const std::span<const Move> line{&(*pv)[1][1], static_cast<std::size_t>(pvLength[1] - 1)};
      noteBestLine(r.move, line.subspan(1));
      if (showThinking && report && !reportLines) {
        report->newBestLine(board, line, depth, best, cpuSecondsSince(iterationStart), nodes);
      }
    }
  }

  if (showThinking && report && reportLines) {
    const std::size_t shown =
        std::min(rankedLines_.size(), static_cast<std::size_t>(limits_.multiPv));
    for (std::size_t i = 0; i < shown; ++i) {
      report->rankedLine(board, rankedLines_[i].line, depth, rankedLines_[i].score,
                         cpuSecondsSince(iterationStart), nodes, static_cast<int>(i) + 1);
    }
  }
  if (lines > 1 && !abandoned_) {
    for (const RankedLine& l : rankedLines_) iterationRanking_.push_back({l.move, l.score});
  }
  if (report) report->iterationDone(nodes, cpuSecondsSince(iterationStart));

  // The best move's score is exact, the others' are bounds that can equal
  // it; one point more sorts it before all of them, so the next iteration
  // searches it first and the final choice takes it.
  if (bestMove != kNoMove) {
    for (RootMove& r : list) {
      if (r.move == bestMove) ++r.score;
    }
  }
}

// Repetitions are looked for back to the last capture or pawn move, among
// the line's positions and then the game's; a position's first repetition
// is already a draw.
bool AlphaBetaNegamaxSearcher::settledByRules(const Board& board, int depth, std::int32_t& score) {
  score = 0;
  if (board.isInsufficientMaterial()) return true;
  const std::size_t here = rootIndex_ + ply - 1;
  const std::size_t reach = std::min<std::size_t>(here, halfmoves_[ply]);
  for (std::size_t back = 4; back <= reach; back += 2) {
    if (lineKeys_[here - back] == lineKeys_[here]) return true;
  }
  // A mate on the hundredth ply is still a mate.
  if (depth > 0 && halfmoves_[ply] < 100) return false;
  if (moveGenerator->countLegalMoves(board) == 0) {
    score = noMoveScore(board);
    return true;
  }
  return halfmoves_[ply] >= 100;
}

template <bool Rules>
std::int32_t AlphaBetaNegamaxSearcher::alphaBetaFor(Board& board, int depth, std::int32_t alpha,
                                                    std::int32_t beta) {
  ++nodes;
  pvLength[ply] = ply;
  // The clock is looked at here only: a quiescence search below a leaf is a
  // few captures deep, and it is never cut off.
  if (nodes >= nextClockCheck_ && timeIsUp()) return 0;
  if (!board.whiteKings()) return board.whiteToMove() ? -kKingCaptured : kKingCaptured;
  if (!board.blackKings()) return board.whiteToMove() ? kKingCaptured : -kKingCaptured;
  if constexpr (Rules) {
    std::int32_t score;
    if (settledByRules(board, depth, score)) return score;
  }
  if (depth <= 0) {
    if constexpr (Rules) horizonReached_ = true;
    return useQuiescence ? quiescence(board, depth - 1, alpha, beta) : staticEvaluation(board);
  }
  std::int32_t result = -kInfinity;
  // A window with nothing below beta (a parent that already holds the
  // highest score) cannot be met: fail low at once, before any move, which
  // keeps node counts as the search has always had them.
  if (beta <= -kInfinity) return result;

  // Captures first, then the quiet moves; the quiet ones are only generated
  // when no capture has cut the node off (the order tried is the same).
  // The leaves' replies are told from the score here (both kings stand).
  const bool white = board.whiteToMove();
  const std::int32_t standing = depth == 1 && !Rules ? staticEvaluation(board) : 0;
  // The full rules search legal moves only, so that a side without one is
  // told mated or stalemated here.
  const std::conditional_t<Rules, LegalMoves, NoLegalityTest> legal(*moveGenerator, board);
  [[maybe_unused]] bool anyLegal = false;
  MoveList moves;
  moveGenerator->generateCaptures(board, moves);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      moves.clear();
      moveGenerator->generateNonCaptures(board, moves);
    }
    for (const Move m : moves) {
      if constexpr (Rules) {
        if (!legal.isLegal(m)) continue;
        anyLegal = true;
      }
      alpha = std::max(alpha, result);
      std::int32_t v;
      // A leaf whose quiescence search would stand pat at once is answered
      // without making the move, the leaf and its quiescence node counted as
      // if searched; not when the leaf's node is the one that reads the clock.
      // The full rules make every move: the leaf may be a draw or a mate.
      if (!Rules && depth == 1 && useQuiescence && nodes + 1 < nextClockCheck_ &&
          (white ? standingScoreAfter<true>(standing, m, v)
                 : standingScoreAfter<false>(standing, m, v)) &&
          v <= alpha) {
        nodes += 2;
        pvLength[ply + 1] = ply + 1;
      } else if (nodes + 1 < nextClockCheck_ &&
                 (white ? takesLastKing<true>(board, m) : takesLastKing<false>(board, m))) {
        // The reply would count itself and return the loss of its king.
        ++nodes;
        pvLength[ply + 1] = ply + 1;
        v = kKingCaptured;
      } else {
        if constexpr (Rules) enterChild(board, m);
        ++ply;
        white ? board.doGeneratedMove<true>(m) : board.doGeneratedMove<false>(m);
        v = -alphaBetaFor<Rules>(board, depth - 1, -beta, -alpha);
        --ply;
        white ? board.undoGeneratedMove<true>(m) : board.undoGeneratedMove<false>(m);
        if (abandoned_) return 0;
      }
      if (v > result) {
        copyPvUp(m);
        result = v;
      }
      if (result >= beta) return result;
    }
  }
  if constexpr (Rules) {
    if (!anyLegal) return noMoveScore(board);
  }
  return result;
}

template <bool White>
std::int32_t AlphaBetaNegamaxSearcher::quiescenceFor(Board& board, int depth, std::int32_t alpha,
                                                     std::int32_t beta) {
  ++nodes;
  pvLength[ply] = ply;
  if (!board.whiteKings()) return White ? -kKingCaptured : kKingCaptured;
  if (!board.blackKings()) return White ? kKingCaptured : -kKingCaptured;
  // Standing pat is tested before the captures are generated: the value
  // returned is the same either way.
  const std::int32_t score = AlfEvaluator::scoreOf(board);
  const std::int32_t standing = White ? score : -score;
  std::int32_t result = standing;
  if (depth <= -6 || result >= beta) return result;

  // A man at a time: most nodes cut off after their first capture or two.
  CaptureStages<White> captures(board);
  for (typename CaptureStages<White>::Batch batch; captures.next(batch);) {
    for (const Move m : batch) {
      alpha = std::max(alpha, result);
      std::int32_t v;
      // Most replies stand pat at once, and at the depth limit every reply
      // returns its static score: those are answered without the capture.
      // The score is told first: the test whether it holds is needed only
      // when it would end the reply.
      const std::int32_t change = Board::materialChange(m);
      v = White ? standing + change : standing - change;
      if ((depth - 1 <= -6 || v <= alpha) && AlfEvaluator::tellsChange(m)) {
        ++nodes;
        pvLength[ply + 1] = ply + 1;
      } else if (takesLastKing<White>(board, m)) {
        ++nodes;
        pvLength[ply + 1] = ply + 1;
        v = kKingCaptured;
      } else {
        ++ply;
        board.doGeneratedMove<White>(m);
        v = -quiescenceFor<!White>(board, depth - 1, -beta, -alpha);
        --ply;
        board.undoGeneratedMove<White>(m);
      }
      if (v > result) {
        copyPvUp(m);
        result = v;
      }
      if (result >= beta) return result;
    }
  }
  return result;
}

std::int32_t AlphaBetaNegamaxSearcher::alphaBeta(Board& board, int depth, std::int32_t alpha,
                                                 std::int32_t beta) {
  return alphaBetaFor<false>(board, depth, alpha, beta);
}

template void AlphaBetaNegamaxSearcher::searchRootFor<false>(Board&, RootMoveList&, int);
template void AlphaBetaNegamaxSearcher::searchRootFor<true>(Board&, RootMoveList&, int);

}  // namespace tolvarine
