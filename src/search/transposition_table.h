#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/move.h"

namespace tolvarine {

// What a search remembers of a position it has searched: the bound its
// score is, the depth it was searched to, its best move and static score.
// Fixed-width fields and an index taken from the 64-bit key alone, so that
// every build fills and reads it alike.
class TranspositionTable {
 public:
  enum Bound : std::uint8_t { kNone = 0, kUpper = 1, kLower = 2, kExact = 3 };
  struct Entry {
    std::uint32_t check = 0;  // the key's high half
    Move move = kNoMove;
    std::int32_t score = 0;
    std::int16_t eval = 0;
    std::int8_t depth = 0;
    std::uint8_t bound : 2 = kNone;
    std::uint8_t generation : 6 = 0;
  };
  static_assert(sizeof(Entry) == 16);

  static constexpr int kMinMegabytes = 1;
  static constexpr int kMaxMegabytes = 1024;
  static constexpr int kDefaultMegabytes = 16;

  explicit TranspositionTable(int megabytes = kDefaultMegabytes) { resize(megabytes); }

  // The most entries, a power of two, that fit in `megabytes`; emptied.
  void resize(int megabytes);
  void clear();
  // Each search starts a generation: older entries give way first.
  void newSearch() { generation_ = (generation_ + 1) & 63; }

  // The entry of `key`, if it holds one.
  const Entry* probe(std::uint64_t key) const;
  // Keeps the deeper of what the slot holds and this, unless the slot's is
  // from an older search or of another position.
  void store(std::uint64_t key, Move move, int score, int eval, int depth, Bound bound);

  std::size_t entryCount() const { return entries_.size(); }
  int megabytes() const { return megabytes_; }

 private:
  // Two slots a key may use, side by side.
  std::size_t slotOf(std::uint64_t key) const {
    return static_cast<std::size_t>(key & mask_) & ~std::size_t{1};
  }
  static std::uint32_t checkOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

  std::vector<Entry> entries_;
  std::uint64_t mask_ = 0;
  int megabytes_ = 0;
  std::uint8_t generation_ = 0;
};

}  // namespace tolvarine
