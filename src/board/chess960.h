#pragma once

#include <string>

namespace tolvarine {

// The position text of Chess960 start position `number`, 0 to 959 in
// Scharnagl's numbering (518 is the standard start), castling field KQkq;
// empty for a number out of range. Read it into a board marked Chess960.
std::string chess960StartPosition(int number);

}  // namespace tolvarine
