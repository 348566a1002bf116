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

  // The line lookups, through a board's occupancy boards or through those a
  // move would leave.
  std::uint64_t rankAttacks(int s, const Board& b) const { return rankRun(s, b.occupied()); }
  std::uint64_t fileAttacks(int s, const Board& b) const { return fileRun(s, b.occupied_rl90); }
  std::uint64_t a8h1Attacks(int s, const Board& b) const { return a8h1Run(s, b.occupied_a8h1); }
  std::uint64_t a1h8Attacks(int s, const Board& b) const { return a1h8Run(s, b.occupied_a1h8); }
  std::uint64_t rankAttacks(int s, const Occupancy& o) const { return rankRun(s, o.all); }
  std::uint64_t fileAttacks(int s, const Occupancy& o) const { return fileRun(s, o.rl90); }
  std::uint64_t a8h1Attacks(int s, const Occupancy& o) const { return a8h1Run(s, o.a8h1); }
  std::uint64_t a1h8Attacks(int s, const Occupancy& o) const { return a1h8Run(s, o.a1h8); }

  template <typename Occupied>
  std::uint64_t rookAttacks(int s, const Occupied& o) const {
    return rankAttacks(s, o) | fileAttacks(s, o);
  }
  template <typename Occupied>
  std::uint64_t bishopAttacks(int s, const Occupied& o) const {
    return a8h1Attacks(s, o) | a1h8Attacks(s, o);
  }
  template <typename Occupied>
  std::uint64_t queenAttacks(int s, const Occupied& o) const {
    return rookAttacks(s, o) | bishopAttacks(s, o);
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

  // Each line's run of the occupancy indexes its table.
  std::uint64_t rankRun(int s, std::uint64_t all) const {
    return rank_attacks[s][(all >> (s & 0x38)) & 0xff];
  }
  std::uint64_t fileRun(int s, std::uint64_t rl90) const {
    return file_attacks[s][(rl90 >> (rotated_rl90[s] & 0x38)) & 0xff];
  }
  std::uint64_t a8h1Run(int s, std::uint64_t a8h1) const {
    return a8h1_attacks[s][(a8h1 >> a8h1_start[s]) & low_mask[a8h1_length[s]]];
  }
  std::uint64_t a1h8Run(int s, std::uint64_t a1h8) const {
    return a1h8_attacks[s][(a1h8 >> a1h8_start[s]) & low_mask[a1h8_length[s]]];
  }
  static const AttackTables tables_;
};

}  // namespace tolvarine
