#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"

namespace tolvarine {

namespace detail {
template <typename F>
constexpr std::array<std::uint8_t, 64> perSquare(F f) {
  std::array<std::uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = static_cast<std::uint8_t>(f(s));
  return t;
}
}  // namespace detail

// The four occupancy boards the slider tables are read through: a board's, or
// the ones a move would leave, to ask what it leaves attacked without making
// it.
struct Occupancy {
  explicit Occupancy(const Board& board)
      : all(board.occupied()),
        rl90(board.occupied_rl90),
        a8h1(board.occupied_a8h1),
        a1h8(board.occupied_a1h8) {}
  // Empties an occupied square or fills an empty one.
  void flip(int square) {
    const detail::RotatedMask& r = detail::kRotatedMask[square];
    all ^= std::uint64_t{1} << square;
    rl90 ^= r.rl90;
    a8h1 ^= r.a8h1;
    a1h8 ^= r.a1h8;
  }

  std::uint64_t all, rl90, a8h1, a1h8;
};

// Sliding, knight and king attacks over the rotated occupancy boards: about
// half a megabyte, built once for the process and never changed, so every
// generator shares them.
class AttackTables {
 public:
  static const AttackTables& instance() { return tables_; }

  std::uint64_t rankAttacks(int s, const Board& board) const {
    return rank_attacks[s][(board.occupied() >> (s & 0x38)) & 0xff];
  }
  std::uint64_t fileAttacks(int s, const Board& board) const {
    return file_attacks[s][(board.occupied_rl90 >> (rotated_rl90[s] & 0x38)) & 0xff];
  }
  std::uint64_t a8h1Attacks(int s, const Board& board) const {
    return a8h1_attacks[s][(board.occupied_a8h1 >> a8h1_start[s]) & low_mask[a8h1_length[s]]];
  }
  std::uint64_t a1h8Attacks(int s, const Board& board) const {
    return a1h8_attacks[s][(board.occupied_a1h8 >> a1h8_start[s]) & low_mask[a1h8_length[s]]];
  }
  std::uint64_t rookAttacks(int s, const Board& board) const {
    return rankAttacks(s, board) | fileAttacks(s, board);
  }
  std::uint64_t bishopAttacks(int s, const Board& board) const {
    return a8h1Attacks(s, board) | a1h8Attacks(s, board);
  }
  std::uint64_t queenAttacks(int s, const Board& board) const {
    return rookAttacks(s, board) | bishopAttacks(s, board);
  }
  std::uint64_t rankAttacks(int s, const Occupancy& o) const {
    return rank_attacks[s][(o.all >> (s & 0x38)) & 0xff];
  }
  std::uint64_t fileAttacks(int s, const Occupancy& o) const {
    return file_attacks[s][(o.rl90 >> (rotated_rl90[s] & 0x38)) & 0xff];
  }
  std::uint64_t a8h1Attacks(int s, const Occupancy& o) const {
    return a8h1_attacks[s][(o.a8h1 >> a8h1_start[s]) & low_mask[a8h1_length[s]]];
  }
  std::uint64_t a1h8Attacks(int s, const Occupancy& o) const {
    return a1h8_attacks[s][(o.a1h8 >> a1h8_start[s]) & low_mask[a1h8_length[s]]];
  }
  std::uint64_t rookAttacks(int s, const Occupancy& o) const {
    return rankAttacks(s, o) | fileAttacks(s, o);
  }
  std::uint64_t bishopAttacks(int s, const Occupancy& o) const {
    return a8h1Attacks(s, o) | a1h8Attacks(s, o);
  }

  // Per-square geometry of the two diagonal directions: the diagonal through s
  // is first_square + 7i (a8-h1) or + 9i (a1-h8), i < length, and its run in
  // the rotated board begins at bit start.
  static constexpr std::array<std::uint8_t, 64> a8h1_length = detail::perSquare([](int s) {
    const int k = squareRow(s) + squareCol(s);
    return k <= 7 ? k + 1 : 15 - k;
  });
  static constexpr std::array<std::uint8_t, 64> a8h1_first_square = detail::perSquare([](int s) {
    const int k = squareRow(s) + squareCol(s);
    return k <= 7 ? k : 8 * (k - 7) + 7;
  });
  static constexpr std::array<std::uint8_t, 64> a8h1_start =
      detail::perSquare([](int s) { return static_cast<int>(rotated_a8h1[a8h1_first_square[s]]); });
  static constexpr std::array<std::uint8_t, 64> a1h8_length = detail::perSquare([](int s) {
    const int d = squareRow(s) - squareCol(s);
    return 8 - (d < 0 ? -d : d);
  });
  static constexpr std::array<std::uint8_t, 64> a1h8_first_square = detail::perSquare([](int s) {
    const int d = squareRow(s) - squareCol(s);
    return d >= 0 ? 8 * d : -d;
  });
  static constexpr std::array<std::uint8_t, 64> a1h8_start =
      detail::perSquare([](int s) { return static_cast<int>(rotated_a1h8[a1h8_first_square[s]]); });
  static constexpr std::array<std::uint64_t, 9> low_mask = {0, 1, 3, 7, 15, 31, 63, 127, 255};

  std::uint64_t square_mask[64];
  std::uint64_t knight_attacks[64];
  std::uint64_t rank_attacks[64][256];
  std::uint64_t file_attacks[64][256];
  std::uint64_t a8h1_attacks[64][256];
  std::uint64_t a1h8_attacks[64][256];
  std::uint64_t king_attacks[64];

 private:
  AttackTables();
  static const AttackTables tables_;
};

}  // namespace tolvarine
