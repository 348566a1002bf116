/*
 * Keeps the process's one random sequence and derives a 32-bit seed from two clocks.
 */
#include "board/random_sequence.h"

#include <chrono>

namespace tolvarine {

RandomSequence& processRandom() {
  static constinit RandomSequence sequence;
  return sequence;
}

std::uint32_t clockSeed() {
  const auto wall =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto steady =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t mixed = wall ^ (steady * 0x9E3779B97F4A7C15ull);
  // Folds the high half into the low, so the cut to 32 bits keeps its influence.
  return static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

}  // namespace tolvarine
