/*
 * Fills the knight and king targets of each square and the four slider tables that are indexed by
 * the occupancy of one line. The constructor walks every line square by square, so that a lookup
 * is only a shift, a mask and an array read. A slider's entry includes the first man met, whatever
 * its colour, so callers must mask out their own men.
 */
#include "movegen/attack_tables.h"

namespace tolvarine {

namespace {
constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }
}  // namespace

// Built during static initialisation, before main: nothing may ask for it
// from another static initialiser.
const AttackTables AttackTables::tables_;

AttackTables::AttackTables() {
  for (int i = 0; i < 64; ++i) square_mask[i] = bit(i);

  for (int s = 0; s < 64; ++s) {
    const int r = squareRow(s), f = squareCol(s);
    knight_attacks[s] = 0;
    king_attacks[s] = 0;
    static constexpr int kKnight[8][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2},
                                          {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
    // Row and column are tested apart because a bare offset could wrap round the board's edge;
    // from square 0 only 10 and 17 remain.
    for (const auto& d : kKnight) {
      const int rr = r + d[0], ff = f + d[1];
      if (rr >= 0 && rr < 8 && ff >= 0 && ff < 8) knight_attacks[s] |= bit(rr * 8 + ff);
    }
    for (int dr = -1; dr <= 1; ++dr) {
      for (int df = -1; df <= 1; ++df) {
        const int rr = r + dr, ff = f + df;
        if ((dr || df) && rr >= 0 && rr < 8 && ff >= 0 && ff < 8)
          king_attacks[s] |= bit(rr * 8 + ff);
      }
    }

    // Bit k of occ is column k here and row k for the file table. From square 0 with occ 4 the
    // rank walk adds 1 and 2, then stops.
    for (int occ = 0; occ < 256; ++occ) {
      std::uint64_t a = 0;
      for (int k = f + 1; k <= 7; ++k) {
        a |= bit((s & ~7) + k);
        if (occ & (1 << k)) break;
      }
      for (int k = f - 1; k >= 0; --k) {
        a |= bit((s & ~7) + k);
        if (occ & (1 << k)) break;
      }
      rank_attacks[s][occ] = a;

      a = 0;
      for (int rr = r - 1; rr >= 0; --rr) {
        a |= bit(8 * rr + f);
        if (occ & (1 << rr)) break;
      }
      for (int rr = r + 1; rr <= 7; ++rr) {
        a |= bit(8 * rr + f);
        if (occ & (1 << rr)) break;
      }
      file_attacks[s][occ] = a;
    }

    // Diagonal rows are defined only up to 2^length; the rest stay zero.
    for (int occ = 0; occ < 256; ++occ) {
      a8h1_attacks[s][occ] = 0;
      a1h8_attacks[s][occ] = 0;
    }
    // The lookup masks its index to the same length, so it never reads the zero entries. Square 9
    // lies on 2, 9, 16: occ 1 blocks 2, and the entry holds 2 and 16.
    for (int occ = 0; occ < (1 << a8h1_length[s]); ++occ) {
      std::uint64_t blockers = 0;
      for (int i = 0; i < a8h1_length[s]; ++i) {
        if (occ & (1 << i)) blockers |= bit(a8h1_first_square[s] + 7 * i);
      }
      std::uint64_t a = 0;
      for (int c = s; c > 7 && squareCol(c) < 7;) {
        c -= 7;
        a |= bit(c);
        if (blockers & bit(c)) break;
      }
      for (int c = s; c < 56 && squareCol(c) > 0;) {
        c += 7;
        a |= bit(c);
        if (blockers & bit(c)) break;
      }
      a8h1_attacks[s][occ] = a;
    }
    for (int occ = 0; occ < (1 << a1h8_length[s]); ++occ) {
      std::uint64_t blockers = 0;
      for (int i = 0; i < a1h8_length[s]; ++i) {
        if (occ & (1 << i)) blockers |= bit(a1h8_first_square[s] + 9 * i);
      }
      std::uint64_t a = 0;
      // The column test prevents wrapping: 16 - 9 would land on 7, at the opposite edge.
      for (int c = s; c > 7 && squareCol(c) > 0;) {
        c -= 9;
        a |= bit(c);
        if (blockers & bit(c)) break;
      }
      for (int c = s; c < 56 && squareCol(c) < 7;) {
        c += 9;
        a |= bit(c);
        if (blockers & bit(c)) break;
      }
      a1h8_attacks[s][occ] = a;
    }
  }
}

}  // namespace tolvarine
