#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "board/board.h"
#include "eval/evaluator.h"
#include "movegen/move_generator.h"
#include "search/search_limits.h"
#include "search/search_report.h"

namespace tolvarine {

struct RootMove {
  Move move;
  std::int32_t score;  // from the side to move's point of view; 0 until scored
};
using RootMoveList = std::vector<RootMove>;

// Higher scores first; not stable. The order left among equal scores decides
// which move the next iteration searches first, so it is fixed to the last swap.
void sortRootMoves(RootMoveList& list);

// What the full rules need of the game that led to the root: the keys
// (board/position_key.h) of the positions before it, oldest first, from the
// last one set or the last capture or pawn move on, and the root's count of
// plies since a capture or pawn move (the fifty-move rule's).
struct GameHistory {
  std::vector<std::uint64_t> keys;
  int halfmoveClock = 0;
};

class Searcher {
 public:
  // Tells `report` (not owned; none for a silent search) what it finds.
  // `evaluator` is the interface's scorer; the alpha-beta search calls its
  // static form inline (AlfEvaluator::scoreOf) at every node instead.
  Searcher(SearchReport* report, std::unique_ptr<Evaluator> evaluator);
  virtual ~Searcher();

  // Iterative deepening: iterations from depth 4 on start only while less
  // than one eighth of the budget's processor time is used, or, given a
  // target, while the wall time used plus the last iteration's, grown as the
  // last two grew, is within it (unless the search is infinite or
  // pondering); 0 when the side to move has no legal move. Leaves
  // `board` as it was. From depth 4 on, an iteration still running at the
  // hard limit of wall time after the call began, or when `stopRequested`
  // says so, is abandoned, and the move is the best one known: that of a
  // root move the abandoned iteration searched to the end and found best,
  // else that of the last completed iteration. A maxDepth above 0 ends the
  // deepening there. Under the full rules it ends too once an iteration's
  // lines all ended in mates or draws before its depth, and a timed search
  // once the best move's mate is no deeper than the iteration (proved).
  // A ponder search with no legal move reports it only on its hit.
  Move findBestMove(Board& board, const SearchLimits& limits);
  // Told during a ponder search (from stopRequested), or after it ended,
  // that the move it pondered on came: from now on the search keeps to
  // `timed`, whose clock counts from the start of the ponder search, so that
  // the time pondered counts toward the move. The iteration running then
  // goes on if the rule would have started it, or if it is expected to end
  // within the target the move would have had without pondering; otherwise,
  // and once the target is spent, with a proved mate or with one legal
  // move, the best move known is played at once.
  void ponderHit(const SearchLimits& timed);
  // The line of the move the last findBestMove returned: that move first,
  // then the reply it expects and so on; empty when unknown.
  const std::vector<Move>& bestLine() const { return bestLine_; }
  // The best root moves of the last completed iteration with their exact
  // scores, best first, as many as the limits' choices or multiPv asked;
  // empty when only one was asked or no iteration completed.
  const RootMoveList& rankedMoves() const { return completedRanking_; }
  // The score of the move the last findBestMove returned, for the side to
  // move (one point more than the search found, when it was the best of a
  // completed iteration).
  std::int32_t bestScore() const { return bestScore_; }
  // During a search, the best move found so far: the running iteration's,
  // else the last completed one's; none before any.
  Move bestSoFar() const {
    if (!iterationLine_.empty()) return iterationLine_.front();
    return completedLine_.empty() ? kNoMove : completedLine_.front();
  }

  // Where a running search stands, for a progress report; only legal root
  // moves count.
  struct Progress {
    int depth = 0;                 // of the running iteration
    int movesSearched = 0;         // root moves of it done
    int moveCount = 0;             // root moves in all
    Move move = kNoMove;           // the one being searched
    std::uint64_t totalNodes = 0;  // of the whole search
    double seconds = 0;            // of wall time since the search began
  };
  Progress progress() const;
  // One iteration at depth 5; 0 (after printing "resign") when it gives up.
  Move searchFixedDepth(Board& board);

  virtual void searchRoot(Board& board, RootMoveList& list, int depth) = 0;

  // Nodes of the current or last iteration.
  std::uint64_t nodes = 0;
  SearchReport* report;
  std::unique_ptr<Evaluator> evaluator;
  std::unique_ptr<MoveGenerator> moveGenerator;
  bool showThinking = true;
  // The rules in full: a side with no legal move is mated (sooner scores
  // higher) or stalemated, and a repetition of the game's or the line's
  // positions, the fifty-move rule and material too thin to mate are draws.
  // Off: the default search, in which only the capture of a king ends a line.
  bool fullRules = false;
  // The game before the root, read by the full rules.
  GameHistory game;
  // Seconds on the wall clock, which is what the interface's clock counts.
  // Tests put a clock of their own here.
  std::function<double()> wallClock = steadySeconds;
  // Asked with the wall clock, from depth 4 on, whether the interface wants
  // the move now; none for a search nobody can interrupt.
  std::function<bool()> stopRequested;

  static double steadySeconds();

 protected:
  RootMoveList buildRootList(const Board& board) const;
  // Under the full rules, after a completed iteration of `depth`: the best
  // move's mate is no deeper than the iteration.
  bool mateIsProved(const RootMoveList& list, int depth) const;
  // A timed search, neither infinite nor pondering, as the limits stand now.
  bool timed() const { return !limits_.infinite && !limits_.ponder; }

  // How often, in nodes, the search looks at the wall clock.
  static constexpr std::uint64_t kClockCheckInterval = 4096;
  // True once the running iteration has passed the hard limit or been told
  // to stop; the search asks when `nodes` reaches nextClockCheck_.
  bool timeIsUp();

  // The line found best so far this iteration; for multiPv, every move's.
  void noteBestLine(Move first, std::span<const Move> rest);

  SearchLimits limits_;
  std::clock_t cpuStart_ = 0;
  double wallStart_ = 0;
  std::uint64_t nodesBefore_ = 0;  // of the iterations already done
  int depth_ = 0;
  int movesSearched_ = 0;
  int moveCount_ = 0;
  Move currentMove_ = kNoMove;
  std::vector<Move> bestLine_;
  std::vector<Move> iterationLine_;  // the running iteration's best line
  std::vector<Move> completedLine_;  // the last completed iteration's
  RootMoveList iterationRanking_;    // the running iteration's best moves, when ranked
  RootMoveList completedRanking_;    // the last completed iteration's
  std::int32_t bestScore_ = 0;

  std::uint64_t nextClockCheck_ = kClockCheckInterval;
  std::optional<double> deadline_;  // armed from depth 4 on
  bool abandoned_ = false;          // the running iteration stopped at the deadline

  // Some line of the iteration reached its depth; under the full rules one
  // in which every line ended in a mate or a draw is final.
  bool horizonReached_ = true;
  Move iterationBest_ = kNoMove;  // best root move searched to the end so far

  // What a ponder hit weighs: whether findBestMove runs, and an iteration
  // in it; when the running iteration began (wall seconds, and processor
  // seconds since the search began); the wall seconds of the last completed
  // one and how much longer it ran than the one before (the next is
  // expected to grow as it did).
  bool searching_ = false;
  bool iterating_ = false;
  double iterationWallStart_ = 0;
  double iterationCpuStart_ = 0;
  double lastIteration_ = 0;
  double grownBy_ = 0;
  // The last completed iteration proved a mate.
  bool mateProved_ = false;
  // A ponder hit asks for the best move known now.
  bool playNow_ = false;
  // A ponder search found no legal move, which its hit is to report.
  bool noMoveToReport_ = false;
};

}  // namespace tolvarine
