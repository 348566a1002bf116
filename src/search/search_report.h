#pragma once

#include <cstdint>
#include <span>

#include "board/board.h"
#include "board/move.h"

namespace tolvarine {

// What a search finds, told to whoever runs it; the front end writes it in
// the form of its protocol. Times are processor seconds since the current
// iteration began, nodes those of the current iteration.
class SearchReport {
 public:
  virtual ~SearchReport() = default;

  // A strictly better root move: `line` starts with it, from position `root`.
  virtual void newBestLine(const Board& root, std::span<const Move> line, int depth,
                           std::int32_t score, double seconds, std::uint64_t nodes) = 0;
  // One of the best lines an iteration found when several are wanted, at its
  // end: `rank` 1 is the best.
  virtual void rankedLine(const Board& root, std::span<const Move> line, int depth,
                          std::int32_t score, double seconds, std::uint64_t nodes, int rank) = 0;
  // An iteration ended, also one abandoned at the hard limit.
  virtual void iterationDone(std::uint64_t nodes, double seconds) = 0;
  // The side to move has no legal move: there is nothing to play.
  virtual void noLegalMove() = 0;
  // The fixed-depth search gives up: its best-scored move is no legal move.
  virtual void resign() = 0;
};

}  // namespace tolvarine
