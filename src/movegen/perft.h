#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "board/board.h"

namespace tolvarine {

// The leaves of the legal move tree `depth` plies (at least 1) below `board`:
// each legal move is made and taken back, but the last ply is only counted,
// with the legality test that makes no move. The board comes back as it was.
// Published counts prove the generator, make/unmake and that test.
std::uint64_t perft(Board& board, int depth);

// The same count split by legal root move, in generation order.
std::vector<std::pair<Move, std::uint64_t>> perftDivide(Board& board, int depth);

}  // namespace tolvarine
