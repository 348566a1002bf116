#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/tokens.h"

namespace tolvarine {

class CommandInput;
struct XboardSession;

// What a handler is given: the engine, xboard's dialogue (which UCI's
// handlers leave alone but for "xboard"), the rest of its line, and the
// input a search listens to (none: nothing interrupts it).
struct Call {
  Engine& engine;
  XboardSession& xboard;
  TokenReader& tokens;
  CommandInput* input;

  void say(const std::string& line) const { engine.output().line(line); }
};

// False when the process is to end.
using Handler = bool (*)(const Call&);

struct Command {
  std::string_view keyword;
  Handler handler;
};

inline Handler findHandler(std::span<const Command> table, std::string_view keyword) {
  for (const Command& c : table) {
    if (c.keyword == keyword) return c.handler;
  }
  return nullptr;
}

// Each protocol's table.
std::span<const Command> xboardCommands();
std::span<const Command> uciCommands();

}  // namespace tolvarine
