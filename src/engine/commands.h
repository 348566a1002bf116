#pragma once

#include <string_view>

namespace tolvarine {

class CommandInput;
class Engine;

// Splits a command line into tokens separated by runs of spaces; a tab, a
// carriage return or any other character belongs to a token.
class TokenReader {
 public:
  explicit TokenReader(std::string_view line) : rest_(line) {}
  // The next token; empty when the line has no more.
  std::string_view next();
  // Everything after the spaces that follow the tokens taken so far.
  std::string_view remainder();

 private:
  std::string_view rest_;
};

// Byte-wise equality after folding A-Z to a-z.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Runs one input line through the command table of the protocol in force.
// False when the line asks the process to end ("quit"). A search listens to
// `input` for what may interrupt it; without one, nothing does.
bool runCommand(Engine& engine, std::string_view line, CommandInput* input = nullptr);

}  // namespace tolvarine
