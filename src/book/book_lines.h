#pragma once

#include <string_view>

namespace tolvarine {

// The repertoire: SAN lines from the initial position, each move followed by
// one space, sorted byte-wise; a line standing k times is drawn k times as
// often. whiteLines serves White's moves, blackLines Black's.
inline constexpr int kWhiteLineCount = 4890;
inline constexpr int kBlackLineCount = 3221;

extern const char* const whiteLines[kWhiteLineCount];
extern const char* const blackLines[kBlackLineCount];

// Whether `line` continues a game whose moves so far are `history` (SAN moves
// separated by single spaces): the history must end on a whole move of the
// line, so a game that played "O-O" does not follow a line with "O-O-O" there.
inline bool lineContinuesGame(std::string_view line, std::string_view history) {
  return line.size() > history.size() && line[history.size()] == ' ' &&
         line.substr(0, history.size()) == history;
}

}  // namespace tolvarine
