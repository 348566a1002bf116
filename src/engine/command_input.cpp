#include "engine/command_input.h"

#include <chrono>

namespace tolvarine {

CommandInput::CommandInput(std::istream& in)
    : state_(std::make_shared<State>()), reader_(read, std::ref(in), state_) {}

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

void CommandInput::read(std::istream& in, const std::shared_ptr<State>& state) {
  std::string line;
  bool more = true;
  while (more) {
    more = static_cast<bool>(std::getline(in, line));
    {
      const std::lock_guard lock(state->mutex);
      if (more) {
        state->lines.push_back(std::move(line));
      } else {
        state->ended = true;
      }
      state->news = true;
    }
    state->arrived.notify_all();
  }
}

bool CommandInput::next(std::string& line) {
  std::unique_lock lock(state_->mutex);
  state_->arrived.wait(lock, [this] { return !state_->lines.empty() || state_->ended; });
  if (state_->lines.empty()) return false;
  line = std::move(state_->lines.front());
  state_->lines.pop_front();
  if (state_->seen > 0) --state_->seen;
  return true;
}

void CommandInput::look(const std::function<Verdict(std::string_view)>& examine) {
  if (!state_->news) return;
  const std::lock_guard lock(state_->mutex);
  state_->news = false;
  auto& lines = state_->lines;
  for (std::size_t i = state_->seen; i < lines.size();) {
    const Verdict verdict = examine(lines[i]);
    const bool stop = verdict == Verdict::KeepAndStop || verdict == Verdict::TakeAndStop;
    if (verdict == Verdict::Take || verdict == Verdict::TakeAndStop) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
    state_->seen = i;
    if (stop) {
      // What follows a stop is for after the move: look at it again then.
      state_->news = i < lines.size();
      return;
    }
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
