#pragma once

#include <array>
#include <cstdint>

namespace tolvarine {

// The sequence of glibc's rand(): its default additive generator (r[i] =
// r[i-3] + r[i-31] over 31 words, the low bit dropped), seeded as srand()
// seeds it. Carried here so that every platform draws the same keys and the
// same book lines as glibc's unseeded rand() does.
class RandomSequence {
 public:
  // The state after srand(seed); an unseeded rand() starts from seed 1.
  constexpr explicit RandomSequence(std::uint32_t seed = 1) {
    // glibc takes seed 0 for 1, then fills the words with seed * 16807^i
    // mod 2^31 - 1 (Schrage's method, as its code computes it).
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    state_[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < kWords; ++i) {
      const std::int32_t hi = word / 127773, lo = word % 127773;
      word = 16807 * lo - 2836 * hi;
      if (word < 0) word += 2147483647;
      state_[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 0; i < 310; ++i) next();
  }

  // The next value, 0 to 2^31 - 1, as rand() would return it.
  constexpr int next() {
    state_[front_] += state_[rear_];
    const auto value = static_cast<int>(state_[front_] >> 1);
    front_ = front_ + 1 == kWords ? 0 : front_ + 1;
    rear_ = rear_ + 1 == kWords ? 0 : rear_ + 1;
    return value;
  }

  constexpr bool operator==(const RandomSequence&) const = default;

 private:
  static constexpr std::size_t kWords = 31;
  std::array<std::uint32_t, kWords> state_{};
  std::size_t front_ = 3;
  std::size_t rear_ = 0;
};

// A seed that differs from one start to the next: the clocks' finest figures.
std::uint32_t clockSeed();

// The one sequence of the process, in place of rand()'s: the position keys
// take its first 3,845 values, then each book choice takes one.
RandomSequence& processRandom();

}  // namespace tolvarine
