#pragma once

#include <string_view>

namespace tolvarine {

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

// A line's text: a NUL byte ends it.
inline std::string_view lineText(std::string_view line) { return line.substr(0, line.find('\0')); }

// The command word of an input line, as the command loop reads it.
inline std::string_view keywordOf(std::string_view line) {
  return TokenReader(lineText(line)).next();
}

// Two square names and an optional promotion letter: a move sent without
// "usermove".
bool looksLikeMoveText(std::string_view text);

}  // namespace tolvarine
