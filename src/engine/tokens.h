#pragma once

#include <cstdint>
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

// `v` clamped to the 32-bit range, as the figures read from commands are.
std::int32_t saturate(std::int64_t v);

// A decimal integer as the commands read it: an optional sign, then the
// leading digits; reading stops at the first other character, and a text
// without leading digits is 0. Figures beyond the 32-bit range saturate.
std::int32_t readInteger(std::string_view text);

// The base time of "level" in seconds: minutes, or minutes:seconds.
std::int32_t readBaseSeconds(std::string_view text);

// Seconds with an optional fraction, as "st" and the increment of "level"
// give them, in milliseconds: the sign and digits as readInteger reads them,
// then after a '.' up to three more digits (further ones are dropped).
// Whole seconds beyond the 32-bit range saturate.
std::int64_t readMilliseconds(std::string_view text);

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
