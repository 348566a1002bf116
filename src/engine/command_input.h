#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tolvarine {

// Standard input read by a thread of its own, one line at a time, so that
// the interface can be heard while the engine searches. Lines wait in
// arrival order until the command loop takes them.
class CommandInput {
 public:
  // Reads up to `size` bytes into `buffer`: their count, 0 at the end of the
  // input, below 0 on an error (which ends it too).
  using ReadFunction = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

  // Starts reading with `read`; without one, standard input, through the
  // platform's own unbuffered read, so that no lock of the C library's is
  // shared with the output.
  explicit CommandInput(ReadFunction read = {});
  // Waits a moment for the input to end; a reader still blocked on it then is
  // left to end with the process.
  ~CommandInput();
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

  // Waits for the next line; false once the input has ended and every line
  // has been taken.
  bool next(std::string& line);

  // What `examine` makes of a waiting line during a look.
  enum class Verdict {
    Leave,       // for later; the look goes on past it
    Take,        // handled by the look: it leaves the queue
    End,         // for later, and so is everything behind it: the look ends
    TakeAndEnd,  // handled, and what is behind it is for later
  };
  // Shows the waiting lines, oldest first, to `examine` until one ends the
  // look. Cheap when no line arrived since the last look, unless `afresh`.
  void look(const std::function<Verdict(std::string_view)>& examine, bool afresh = false);
  // Waits until a line arrives that no look has seen yet, or the input ends.
  void waitForNews();
  // True once the input has ended (lines may still wait).
  bool ended() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    bool ended = false;
    std::atomic<bool> news{false};
  };
  static void read(const ReadFunction& source, const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread reader_;
};

}  // namespace tolvarine
