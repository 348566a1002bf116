#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "board/board.h"
#include "eval/strong_evaluator.h"
#include "movegen/move_list.h"
#include "search/searcher.h"
#include "search/transposition_table.h"

namespace tolvarine {

// The gain of the capture `m` for the side that makes it, when both sides
// go on taking on its square with their least valuable men while it pays.
std::int32_t staticExchange(const Board& board, Move m);

// A principal-variation search for playing strength, always by the full
// rules: a transposition table, aspiration windows, ordered moves (the
// table's, good captures, killers, counter-moves, history), null-move
// pruning, late-move reductions, check extensions, futility and late-move
// pruning, and a quiescence search of captures and check evasions. It runs
// under the base searcher's deepening, limits and reports.
class StrongSearcher final : public Searcher {
 public:
  static constexpr int kMaxPly = 128;
  static constexpr std::int32_t kInfinity = 1000000;

  explicit StrongSearcher(SearchReport* report);
  ~StrongSearcher() override;

  void searchRoot(Board& board, RootMoveList& list, int depth) override;

  void setHashMegabytes(int megabytes) { table_.resize(megabytes); }
  // Forgets every position searched, and the move-order statistics.
  void clearHash();
  const TranspositionTable& table() const { return table_; }
  // The nodes of every iteration since the last depth-1 one: the search's.
  std::uint64_t searchNodes() const { return searchNodes_ + nodes; }

 private:
  struct Frame {
    MoveList moves;
    std::int32_t scores[MoveList::kCapacity];
    Move killers[2] = {kNoMove, kNoMove};
    Move played = kNoMove;    // the move that leads to the next ply
    Move excluded = kNoMove;  // left out while the table's move is tested alone
    std::int32_t eval = 0;
  };

  void startSearch();
  // The node after a root move: the depth it is searched to, one more when
  // the move gives check, and whether it does.
  struct RootReply {
    int depth;
    bool inCheck;
  };
  // Makes the root move `m` of an iteration `depth` deep; an illegal one is
  // taken back at once and has no reply.
  std::optional<RootReply> makeRootMove(Board& board, Move m, int depth);
  std::int32_t rootPass(Board& board, RootMoveList& list, int depth, std::int32_t alpha,
                        std::int32_t beta);
  void rootMultiPv(Board& board, RootMoveList& list, int depth, std::size_t lines);
  // `inCheck`: the side to move's king is attacked, as the caller knows.
  std::int32_t search(Board& board, int depth, std::int32_t alpha, std::int32_t beta, int ply,
                      bool allowNull, bool inCheck);
  std::int32_t quiescence(Board& board, std::int32_t alpha, std::int32_t beta, int ply,
                          bool inCheck);
  // A draw by repetition, the fifty-move rule or thin material at `ply`.
  bool isDraw(const Board& board, int ply) const;
  // Makes `m` from the node at `ply`, keeping the key and fifty-move count.
  void makeMove(Board& board, Move m, int ply);
  void scoreMoves(const Board& board, Frame& frame, Move ttMove, int ply) const;
  static Move pickNext(Frame& frame, int from);
  void noteQuietCutoff(const Board& board, Move m, int depth, int ply, const Move* tried,
                       int triedCount);
  void copyPvUp(Move m, int ply);
  std::int32_t evaluate(const Board& board);

  TranspositionTable table_;
  PawnCache pawnCache_;
  std::vector<Frame> frames_;
  // By side, from and to.
  std::unique_ptr<std::array<std::array<std::array<std::int32_t, 64>, 64>, 2>> history_;
  // The reply that refuted a move, by that move's piece and square.
  std::array<std::array<Move, 64>, 16> counters_{};
  std::unique_ptr<std::array<std::array<Move, kMaxPly + 1>, kMaxPly + 1>> pv_;
  std::array<int, kMaxPly + 1> pvLength_{};
  // The game's keys before the root, then the line's: the node at `ply` at
  // rootIndex_ + ply; and each ply's fifty-move count.
  std::vector<std::uint64_t> keys_;
  std::size_t rootIndex_ = 0;
  std::array<int, kMaxPly + 2> halfmoves_{};
  std::clock_t iterationStart_ = 0;
  std::int32_t lastScore_ = 0;  // of the last completed iteration
  std::uint64_t searchNodes_ = 0;
  struct RankedLine {
    Move move;
    std::int32_t score;
    std::vector<Move> line;
  };
  std::vector<RankedLine> rankedLines_;
};

}  // namespace tolvarine
