#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/board.h"
#include "eval/alf_evaluator.h"
#include "movegen/move_generator.h"

namespace tolvarine {

class Protocol;

struct RootMove {
  Move move;
  std::int32_t score;  // from the side to move's point of view; 0 until scored
};
using RootMoveList = std::vector<RootMove>;

// Higher scores first; not stable. The order left among equal scores decides
// which move the next iteration searches first, so it is fixed to the last swap.
void sortRootMoves(RootMoveList& list);

class Searcher {
 public:
  explicit Searcher(const Protocol* protocol);
  virtual ~Searcher();

  // Iterative deepening within one eighth of `seconds` of processor time;
  // 0 when the side to move has no legal move. Leaves `board` as it was.
  Move findBestMove(Board& board, float seconds);
  // One iteration at depth 5; 0 (after printing "resign") when it gives up.
  Move searchFixedDepth(Board& board);

  virtual void searchRoot(Board& board, RootMoveList& list, int depth) = 0;

  // Nodes of the current or last iteration.
  std::uint64_t nodes = 0;
  const Protocol* protocol;
  std::unique_ptr<AlfEvaluator> evaluator;
  std::unique_ptr<MoveGenerator> moveGenerator;
  bool showThinking = true;

 protected:
  RootMoveList buildRootList(const Board& board) const;
};

}  // namespace tolvarine
