#pragma once

#include <bit>
#include <cstdint>

namespace tolvarine {

// Process-wide constant tables, built on first use and never released.
class BitTables {
 public:
  static const BitTables* instance();

  std::uint64_t square_mask[64];
  std::uint8_t leading_zeros[65536];
  // Keys for the 6 kinds x 2 colours x 64 squares, of which the position
  // keys (board/position_key.h) are made. Filling them advances the
  // process's random sequence, which the book draws from next.
  std::uint64_t piece_keys[768];
  std::uint64_t extra_key;

  // The same answer as the four 16-bit lookups of leading_zeros.
  static int highestSquareByTable(const BitTables& t, std::uint64_t bits);

 private:
  BitTables();
};

// Index of the highest set bit; -1 for 0. Boards are walked from a1 (63) down.
// (63 ^ the leading zeros is what a single bsr computes.)
inline int highestSquare(std::uint64_t bits) {
  return bits == 0 ? -1 : 63 ^ std::countl_zero(bits);
}

// Index of the lowest set bit of a non-zero board. On 32-bit x86 the 64-bit
// builtin is a library call, so the halves are scanned separately there.
inline int lowestSquare(std::uint64_t bits) {
  if constexpr (sizeof(void*) == 4) {
    const auto low = static_cast<std::uint32_t>(bits);
    return low ? std::countr_zero(low)
               : 32 + std::countr_zero(static_cast<std::uint32_t>(bits >> 32));
  } else {
    return std::countr_zero(bits);
  }
}

}  // namespace tolvarine
