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

// The libgcc call that std::popcount becomes without the popcnt instruction
// costs more than the arithmetic.
inline int countBits(std::uint64_t x) {
  if constexpr (sizeof(void*) == 4) {
    auto half = [](std::uint32_t v) {
      v -= (v >> 1) & 0x55555555u;
      v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
      return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
    };
    return half(static_cast<std::uint32_t>(x)) + half(static_cast<std::uint32_t>(x >> 32));
  } else {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return static_cast<int>((((x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full) * 0x0101010101010101ull) >>
                            56);
  }
}

}  // namespace tolvarine
