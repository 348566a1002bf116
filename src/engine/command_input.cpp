#include "engine/command_input.h"

#include <chrono>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace tolvarine {

namespace {

// In text mode Windows' C runtime reads CR LF as LF and ends the input at a
// Ctrl-Z, as its stdio does.
std::ptrdiff_t readStandardInput(char* buffer, std::size_t size) {
#ifdef _WIN32
  return _read(0, buffer, static_cast<unsigned>(size));
#else
  ssize_t n;
  do {
    n = ::read(0, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
#endif
}

}  // namespace

CommandInput::CommandInput(ReadFunction source)
    : state_(std::make_shared<State>()),
      reader_(read, source ? std::move(source) : ReadFunction(readStandardInput), state_) {}

CommandInput::~CommandInput() {
  // A read cannot be interrupted: the reader is given a moment to see the end
  // of the input (a script's, or an interface's that closes its end after
  // "quit"), and one that keeps the pipe open leaves it to end with the process.
  bool finished = false;
  {
    std::unique_lock lock(state_->mutex);
    finished = state_->arrived.wait_for(lock, std::chrono::milliseconds(500),
                                        [this] { return state_->ended; });
  }
  if (finished) {
    reader_.join();
  } else {
    reader_.detach();
  }
}

void CommandInput::read(const ReadFunction& source, const std::shared_ptr<State>& state) {
  std::vector<char> buffer(65536);
  std::string partial;
  for (;;) {
    const std::ptrdiff_t n = source(buffer.data(), buffer.size());
    std::vector<std::string> complete;
    if (n > 0) {
      std::size_t start = 0;
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (buffer[i] != '\n') continue;
        partial.append(buffer.data() + start, i - start);
        complete.push_back(std::move(partial));
        partial.clear();
        start = i + 1;
      }
      partial.append(buffer.data() + start, static_cast<std::size_t>(n) - start);
    } else if (!partial.empty()) {
      // The last line of an input that ends without a line end.
      complete.push_back(std::move(partial));
    }
    if (complete.empty() && n > 0) continue;
    {
      const std::lock_guard lock(state->mutex);
      for (auto& line : complete) state->lines.push_back(std::move(line));
      if (n <= 0) state->ended = true;
      state->news = true;
    }
    state->arrived.notify_all();
    if (n <= 0) return;
  }
}

bool CommandInput::next(std::string& line) {
  std::unique_lock lock(state_->mutex);
  state_->arrived.wait(lock, [this] { return !state_->lines.empty() || state_->ended; });
  if (state_->lines.empty()) return false;
  line = std::move(state_->lines.front());
  state_->lines.pop_front();
  return true;
}

void CommandInput::look(const std::function<Verdict(std::string_view)>& examine, bool afresh) {
  // Every look starts at the front: what an earlier look left there is still
  // to be judged by this one, which may serve another search.
  if (!state_->news.exchange(false) && !afresh) return;
  const std::lock_guard lock(state_->mutex);
  auto& lines = state_->lines;
  for (auto it = lines.begin(); it != lines.end();) {
    const Verdict verdict = examine(*it);
    if (verdict == Verdict::End) return;
    if (verdict == Verdict::TakeAndEnd) {
      lines.erase(it);
      return;
    }
    it = verdict == Verdict::Take ? lines.erase(it) : it + 1;
  }
}

void CommandInput::waitForNews() {
  std::unique_lock lock(state_->mutex);
  state_->arrived.wait(lock, [this] { return state_->news || state_->ended; });
}

bool CommandInput::ended() const {
  const std::lock_guard lock(state_->mutex);
  return state_->ended;
}

}  // namespace tolvarine
