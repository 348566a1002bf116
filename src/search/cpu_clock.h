#pragma once

#include <ctime>
#include <type_traits>

namespace tolvarine {

// Processor time of the process since `start`, in seconds. clock() ticks
// CLOCKS_PER_SEC times a second: a million on Linux, a thousand on Windows,
// whose C runtime counts the time since the process started instead.
// The difference is taken modulo the width of clock_t: on 32-bit Linux the
// counter wraps after about 36 minutes of processor time, which a long game
// reaches, and a signed difference would then overflow.
inline double cpuSecondsSince(std::clock_t start) {
  using Ticks = std::make_unsigned_t<std::clock_t>;
  const Ticks ticks = static_cast<Ticks>(std::clock()) - static_cast<Ticks>(start);
  return static_cast<double>(ticks) / static_cast<double>(CLOCKS_PER_SEC);
}

}  // namespace tolvarine
