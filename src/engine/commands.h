#pragma once

#include <string_view>

#include "engine/tokens.h"
#include "engine/xboard_session.h"

namespace tolvarine {

class CommandInput;
class Engine;

// Runs the interface's lines, one at a time, through the command table of
// the protocol in force, and keeps xboard's dialogue between them.
class CommandLoop {
 public:
  explicit CommandLoop(Engine& engine) : engine_(engine) {}

  // False when the line asks the process to end ("quit"). A search listens
  // to `input` for what may interrupt it; without one, nothing does.
  bool run(std::string_view line, CommandInput* input = nullptr);
  const XboardSession& xboard() const { return xboard_; }

 private:
  Engine& engine_;
  XboardSession xboard_;
};

}  // namespace tolvarine
