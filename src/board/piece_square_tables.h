#pragma once

// The tables of the material sum the board keeps up to date as men move; the
// evaluation adds only its king terms to it.

#include <array>
#include <cstdint>

namespace tolvarine {

// Indexed by square: index 0 is h8, each row of eight runs from file h to file a.
inline constexpr std::array<std::int32_t, 64> white_pawn_table = {
    0, 0,  0,  0,  0,  0,  0,  0,   //
    5, 10, 15, 20, 20, 15, 10, 5,   //
    4, 8,  12, 16, 16, 12, 8,  4,   //
    3, 6,  9,  12, 12, 9,  6,  3,   //
    2, 4,  6,  8,  8,  6,  4,  2,   //
    1, 2,  3,  4,  4,  3,  2,  1,   //
    0, 0,  0,  -5, -5, 10, 10, 10,  //
    0, 0,  0,  0,  0,  0,  0,  0,   //
};

inline constexpr std::array<std::int32_t, 64> knight_table = {
    -10, -5, -5, -5, -5, -5, -5, -10,  //
    -5,  0,  0,  3,  3,  0,  0,  -5,   //
    -5,  0,  5,  5,  5,  5,  0,  -5,   //
    -5,  0,  5,  10, 10, 5,  0,  -5,   //
    -5,  0,  5,  10, 10, 5,  0,  -5,   //
    -5,  0,  5,  5,  5,  5,  0,  -5,   //
    -5,  0,  0,  3,  3,  0,  0,  -5,   //
    -10, -5, -5, -5, -5, -5, -5, -10,  //
};

inline constexpr std::array<std::int32_t, 64> bishop_table = {
    -5, -5, -5, -5, -5, -5, -5, -5,  //
    -5, 10, 5,  10, 10, 5,  10, -5,  //
    -5, 5,  3,  12, 12, 3,  5,  -5,  //
    -5, 3,  12, 3,  3,  12, 3,  -5,  //
    -5, 3,  12, 3,  3,  12, 3,  -5,  //
    -5, 5,  3,  12, 12, 3,  5,  -5,  //
    -5, 10, 5,  10, 10, 5,  10, -5,  //
    -5, -5, -5, -5, -5, -5, -5, -5,  //
};

// The black tables are the white ones turned top to bottom.
constexpr std::array<std::int32_t, 64> flipRanks(const std::array<std::int32_t, 64>& t) {
  std::array<std::int32_t, 64> r{};
  for (int s = 0; s < 64; ++s) r[s] = t[(7 - (s >> 3)) * 8 + (s & 7)];
  return r;
}
inline constexpr std::array<std::int32_t, 64> black_pawn_table = flipRanks(white_pawn_table);

inline constexpr std::int32_t kPawnValue = 100, kKnightValue = 300, kBishopValue = 300,
                              kRookValue = 500, kQueenValue = 1000;

// Material plus table value of every man but the kings, by piece code and
// square, from White's point of view (black men negative). The board keeps the
// sum of these up to date so the evaluation needs no scan.
inline constexpr std::array<std::array<std::int32_t, 64>, 16> piece_square_value = [] {
  std::array<std::array<std::int32_t, 64>, 16> v{};
  for (int s = 0; s < 64; ++s) {
    v[1][s] = kPawnValue + white_pawn_table[s];
    v[2][s] = kKnightValue + knight_table[s];
    v[3][s] = kBishopValue + bishop_table[s];
    v[4][s] = kRookValue;
    v[5][s] = kQueenValue;
    v[7][s] = -(kPawnValue + black_pawn_table[s]);
    v[8][s] = -(kKnightValue + knight_table[s]);
    v[9][s] = -(kBishopValue + bishop_table[s]);
    v[10][s] = -kRookValue;
    v[11][s] = -kQueenValue;
  }
  return v;
}();

}  // namespace tolvarine
