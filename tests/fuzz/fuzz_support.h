#pragma once
// Shared by the fuzz targets: a sink for the engine's output, and the checks
// that a board is internally consistent and restored exactly. The checks live
// in fuzz_support.cpp, built without coverage feedback so that the fuzzer
// steers by the engine's branches, not by the checker's.

#include <array>
#include <cstdint>
#include <vector>

#include "board/board.h"

namespace tolvarine::fuzz {

// Points std::cout at a buffer that swallows everything: every formatting path
// still runs, nothing reaches the terminal.
void silenceStandardOutput();

// Reports the failed check on standard error and aborts, which the fuzzer
// records as a crash with its input.
[[noreturn]] void fail(const char* what);

inline void require(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Everything a make/unmake pair must give back.
struct BoardState {
  explicit BoardState(const Board& b);
  bool operator==(const BoardState&) const;

  std::array<std::uint64_t, 15> boards;
  std::uint32_t flags;
  std::vector<std::uint8_t> ep_history;
  std::array<int, 64> pieces;
  std::uint64_t white_kings, black_kings;
  std::int32_t material;
};

// Board::isConsistent, failing with the field it names.
void requireConsistent(const Board& b);

}  // namespace tolvarine::fuzz
