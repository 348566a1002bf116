#pragma once

#include <cstddef>

#include "board/move.h"

namespace tolvarine {

// Moves of one position, in generation order, in storage the caller provides
// (usually its own stack frame) so that no node of the search allocates.
struct MoveList {
  // A side with n men has at most n * (64 - n) <= 1024 from-to pairs; the four
  // promotions of at most eight pawns on their seventh rank add under 80 more.
  static constexpr int kCapacity = 1104;

  Move moves[kCapacity];
  int count = 0;

  void push(Move m) { moves[count++] = m; }
  void clear() { count = 0; }
  int size() const { return count; }
  bool empty() const { return count == 0; }
  Move operator[](int i) const { return moves[i]; }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + count; }
};

}  // namespace tolvarine
