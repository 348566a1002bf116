// The engine as an interface sees it: a child process on two pipes. Reads
// wait for the line they need, so nothing built on it is timed.
#pragma once

#ifndef _WIN32

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tolvarine::testing {

// Nothing waits for ever: an engine that does not answer (or end) within
// kPatience fails the test instead of hanging it.
class EnginePipe {
 public:
  static constexpr int kPatienceMs = 60000;

  explicit EnginePipe(std::vector<std::string> args = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(TOLVARINE_ENGINE)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(TOLVARINE_ENGINE, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toEngine_ = fdopen(in[1], "w");
    fromEngine_ = out[0];
  }
  ~EnginePipe() {
    closeInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fromEngine_);
  }

  void send(const std::string& line) {
    std::fputs((line + "\n").c_str(), toEngine_);
    std::fflush(toEngine_);
  }
  void closeInput() {
    if (toEngine_) std::fclose(toEngine_);
    toEngine_ = nullptr;
  }
  // The next line, without its line end; none at the end of output, or
  // when none came in time (then `timedOut()`).
  std::optional<std::string> line() {
    for (;;) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string text = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        lines_.push_back(text);
        return text;
      }
      pollfd ready{fromEngine_, POLLIN, 0};
      if (poll(&ready, 1, kPatienceMs) <= 0) {
        timedOut_ = true;
        return std::nullopt;
      }
      char buffer[4096];
      const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  bool timedOut() const { return timedOut_; }
  // Reads up to the first line that starts with `prefix`; every line read
  // on the way is kept in `lines()`.
  std::optional<std::string> until(const std::string& prefix) {
    while (const auto l = line()) {
      if (l->rfind(prefix, 0) == 0) return l;
    }
    return std::nullopt;
  }
  // The exit status; -1 for a signal, -2 for a process still running after
  // kPatience (it is killed then).
  int exitStatus() {
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) return -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  bool saw(const std::string& prefix) const {
    for (const auto& l : lines_) {
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::FILE* toEngine_ = nullptr;
  int fromEngine_ = -1;
  std::string pending_;
  bool timedOut_ = false;
  std::vector<std::string> lines_;
};

}  // namespace tolvarine::testing

#endif
