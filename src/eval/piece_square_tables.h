#pragma once

#include <array>
#include <cstdint>

#include "board/piece_square_tables.h"

namespace tolvarine {

// The king's terms of the evaluation, which the board's material sum leaves out.
inline constexpr std::array<std::int32_t, 64> white_king_table = {
    -55, -55, -89, -89, -89, -89, -55, -55,  //
    -34, -34, -55, -55, -55, -55, -34, -34,  //
    -21, -21, -34, -34, -34, -34, -21, -21,  //
    -13, -13, -21, -21, -21, -21, -13, -13,  //
    -8,  -8,  -13, -13, -13, -13, -8,  -8,   //
    -5,  -5,  -8,  -8,  -8,  -8,  -5,  -5,   //
    -3,  -3,  -5,  -5,  -5,  -5,  -3,  -3,   //
    2,   10,  7,   0,   0,   4,   10,  2,    //
};
inline constexpr std::array<std::int32_t, 64> black_king_table = flipRanks(white_king_table);

}  // namespace tolvarine
