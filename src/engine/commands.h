#pragma once

#include <string_view>

#include "engine/tokens.h"

namespace tolvarine {

class CommandInput;
class Engine;

// Runs one input line through the command table of the protocol in force.
// False when the line asks the process to end ("quit"). A search listens to
// `input` for what may interrupt it; without one, nothing does.
bool runCommand(Engine& engine, std::string_view line, CommandInput* input = nullptr);

}  // namespace tolvarine
