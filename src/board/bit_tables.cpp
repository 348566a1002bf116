/*
 * Builds the one shared set of lookup tables: leading-zero counts, single-square masks and random
 * keys. The first call of instance runs the constructor, which draws every key in a fixed order
 * from the process-wide random sequence; reordering the loops or adding a draw gives later keys
 * other values.
 */
#include "board/bit_tables.h"

#include <algorithm>

#include "board/random_sequence.h"

namespace tolvarine {

namespace {

std::uint64_t drawKey() {
  std::uint64_t key = 0;
  // The draw shifted by 60 keeps only its low four bits.
  for (int shift = 0; shift <= 60; shift += 15) {
    key ^= static_cast<std::uint64_t>(processRandom().next()) << shift;
  }
  return key;
}

}  // namespace

const BitTables* BitTables::instance() {
  static const BitTables* const tables = new BitTables();
  return tables;
}

BitTables::BitTables() {
  // Every value in [2^k, 2^(k+1)) has 15 - k leading zeros in 16 bits.
  leading_zeros[0] = 16;
  for (int k = 0; k < 16; ++k) {
    std::fill(leading_zeros + (1 << k), leading_zeros + (2 << k),
              static_cast<std::uint8_t>(15 - k));
  }
  for (int s = 0; s < 64; ++s) square_mask[s] = std::uint64_t{1} << s;
  // 3,845 draws in all: five per key, kind outermost, square innermost.
  for (int kind = 0; kind < 6; ++kind) {
    for (int colour = 0; colour < 2; ++colour) {
      for (int square = 0; square < 64; ++square) {
        piece_keys[kind * 128 + colour * 64 + square] = drawKey();
      }
    }
  }
  extra_key = drawKey();
}

int BitTables::highestSquareByTable(const BitTables& t, std::uint64_t bits) {
  if (bits >= (std::uint64_t{1} << 48)) return 63 - t.leading_zeros[bits >> 48];
  if (bits & 0xFFFF00000000ull) return 47 - t.leading_zeros[(bits >> 32) & 0xFFFF];
  if (bits & 0xFFFF0000ull) return 31 - t.leading_zeros[(bits >> 16) & 0xFFFF];
  // A zero board falls through to here and gives 15 - 16 = -1.
  return 15 - t.leading_zeros[bits & 0xFFFF];
}

}  // namespace tolvarine
