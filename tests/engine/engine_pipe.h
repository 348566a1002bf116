// The engine as an interface sees it: a child process on two pipes. Reads
// wait for the line they need, so nothing built on it is timed.
#pragma once

#ifndef _WIN32

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tolvarine::testing {

class EnginePipe {
 public:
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
    fromEngine_ = fdopen(out[0], "r");
  }
  ~EnginePipe() {
    closeInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::fclose(fromEngine_);
  }

  void send(const std::string& line) {
    std::fputs((line + "\n").c_str(), toEngine_);
    std::fflush(toEngine_);
  }
  void closeInput() {
    if (toEngine_) std::fclose(toEngine_);
    toEngine_ = nullptr;
  }
  // The next line, without its line end; none at the end of output.
  std::optional<std::string> line() {
    std::string text;
    for (int c; (c = std::fgetc(fromEngine_)) != EOF;) {
      if (c == '\n') {
        lines_.push_back(text);
        return text;
      }
      text += static_cast<char>(c);
    }
    return std::nullopt;
  }
  // Reads up to the first line that starts with `prefix`; every line read
  // on the way is kept in `lines()`.
  std::optional<std::string> until(const std::string& prefix) {
    while (const auto l = line()) {
      if (l->rfind(prefix, 0) == 0) return l;
    }
    return std::nullopt;
  }
  int exitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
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
  std::FILE* fromEngine_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace tolvarine::testing

#endif
