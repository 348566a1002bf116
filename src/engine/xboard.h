#pragma once

#include <string_view>

#include "engine/command_table.h"

namespace tolvarine {

// The engine's turn, after a move received or on "go". Under the full rules
// a draw the game has reached is claimed instead of a move, and one the
// engine's move reaches right after it.
void takeEngineTurn(const Call& call);
// A move received, with "usermove" or bare as protocol 1 interfaces and
// people at a terminal send it: played, and answered unless in force mode or
// analysing.
void playReceivedMove(const Call& call, std::string_view text);
// What the engine does between commands in xboard mode: analyse, or ponder
// after its own move.
void xboardIdle(const Call& call);

}  // namespace tolvarine
