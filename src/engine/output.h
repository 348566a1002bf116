#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tolvarine {

// Where every line the engine writes goes: standard output, or a sink of the
// caller's (a test's, a browser page's). Each call hands over whole lines.
class Output {
 public:
  // Receives one or more whole lines, each ending in '\n'.
  using Sink = std::function<void(std::string_view lines)>;

  // Standard output, flushed after every call.
  Output();
  explicit Output(Sink sink) : sink_(std::move(sink)) {}

  // `text` and a line end.
  void line(std::string_view text);
  // Text that already ends its lines (a diagram, a report); nothing when empty.
  void lines(std::string_view text);

 private:
  Sink sink_;
};

}  // namespace tolvarine
