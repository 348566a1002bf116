#include "search/transposition_table.h"

#include <algorithm>

namespace tolvarine {

void TranspositionTable::resize(int megabytes) {
  megabytes_ = std::clamp(megabytes, kMinMegabytes, kMaxMegabytes);
  const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes_) << 20;
  std::uint64_t count = 2;
  while (count * 2 * sizeof(Entry) <= bytes) count *= 2;
  entries_.assign(static_cast<std::size_t>(count), Entry{});
  entries_.shrink_to_fit();
  mask_ = count - 1;
  generation_ = 0;
}

void TranspositionTable::clear() {
  std::fill(entries_.begin(), entries_.end(), Entry{});
  generation_ = 0;
}

const TranspositionTable::Entry* TranspositionTable::probe(std::uint64_t key) const {
  const std::size_t slot = slotOf(key);
  const std::uint32_t check = checkOf(key);
  for (std::size_t i = slot; i < slot + 2; ++i) {
    const Entry& e = entries_[i];
    if (e.bound != kNone && e.check == check) return &e;
  }
  return nullptr;
}

void TranspositionTable::store(std::uint64_t key, Move move, int score, int eval, int depth,
                               Bound bound) {
  const std::size_t slot = slotOf(key);
  const std::uint32_t check = checkOf(key);
  // The position's own slot if it has one, else the one worth less: from an
  // older search, or shallower.
  Entry* target = nullptr;
  for (std::size_t i = slot; i < slot + 2; ++i) {
    if (entries_[i].check == check && entries_[i].bound != kNone) target = &entries_[i];
  }
  if (!target) {
    Entry& a = entries_[slot];
    Entry& b = entries_[slot + 1];
    auto worth = [&](const Entry& e) {
      return e.bound == kNone ? -1000 : e.depth - (e.generation == generation_ ? 0 : 256);
    };
    target = worth(b) < worth(a) ? &b : &a;
  } else if (move == kNoMove) {
    move = target->move;  // keep the move a shallower search lacks
  }
  // Of its own position, a shallower bound replaces only an older search's
  // entry or an inexact one with an exact.
  if (target->check == check && target->bound != kNone && target->generation == generation_ &&
      depth < target->depth - 2 && bound != kExact) {
    return;
  }
  target->check = check;
  target->move = move;
  target->score = score;
  target->eval = static_cast<std::int16_t>(std::clamp(eval, -32000, 32000));
  target->depth = static_cast<std::int8_t>(std::clamp(depth, -1, 127));
  target->bound = bound & 3;
  target->generation = generation_ & 63;
}

}  // namespace tolvarine
