#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <istream>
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
  // Starts reading `in`, which must outlive the reading.
  explicit CommandInput(std::istream& in);
  // Waits a moment for the input to end; a reader still blocked on it then is
  // left to end with the process.
  ~CommandInput();
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

  // Waits for the next line; false once the input has ended and every line
  // has been taken.
  bool next(std::string& line);

  // What `examine` makes of a waiting line.
  enum class Verdict { Keep, Take, KeepAndStop, TakeAndStop };
  // Shows each line that arrived since the last look, oldest first, to
  // `examine`: a line taken leaves the queue, a stop ends the look. Cheap
  // when nothing new arrived.
  void look(const std::function<Verdict(std::string_view)>& examine);
  // Waits until a line arrives that no look has seen yet, or the input ends.
  void waitForNews();
  // True once the input has ended (lines may still wait).
  bool ended() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    std::size_t seen = 0;  // lines at the front already shown to a look
    bool ended = false;
    std::atomic<bool> news{false};
  };
  static void read(std::istream& in, const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread reader_;
};

}  // namespace tolvarine
