#pragma once

#include <cstdint>
#include <span>

#include "board/board.h"
#include "board/move.h"

namespace tolvarine {

// Under the full rules a mate found scores kMateScore less the plies from the
// root to the mate, negated for the side that is mated: far above any
// evaluation (the material of a full board is some tens of thousands) and
// apart from the king-capture scores of the default search (200000), so
// these scores mean a mate and nothing else.
inline constexpr std::int32_t kMateScore = 100000;
inline constexpr std::int32_t kMaxMatePlies = 1000;

// The plies from the root to the mate a score stands for, whichever side is
// mated; -1 for a score that is no mate.
constexpr int matePlies(std::int32_t score) {
  const std::int32_t plies = kMateScore - (score < 0 ? -score : score);
  return plies < 0 || plies > kMaxMatePlies ? -1 : plies;
}

// The moves to the mate a score stands for: N for a mate in N, -N when the
// side to move is mated in N; 0 for a score that is no mate.
constexpr int mateInMoves(std::int32_t score) {
  const int plies = matePlies(score);
  if (plies < 0) return 0;
  const int moves = (plies + 1) / 2;
  return score < 0 ? -moves : moves;
}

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
