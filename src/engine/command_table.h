#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/tokens.h"

namespace tolvarine {

class CommandInput;

// What a handler is given: the engine, the rest of its line, and the input
// a search listens to (none: nothing interrupts it).
struct Call {
  Engine& engine;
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

// Each protocol's table, and what xboard does besides.
std::span<const Command> xboardCommands();
std::span<const Command> uciCommands();
// A move sent bare, as protocol 1 interfaces and people at a terminal do.
void playBareMove(const Call& call, std::string_view text);
// What the engine does between commands in xboard mode: analyse, or ponder
// after its own move.
void xboardIdle(const Call& call);

}  // namespace tolvarine
