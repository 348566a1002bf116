#pragma once

#include <cstdint>
#include <string_view>

#include "engine/time_control.h"

namespace tolvarine {

class Engine;
class Output;

// xboard's dialogue as it stands between lines: the modes, pondering, the
// depth cap and the clock. Only the xboard commands keep it; UCI has none.
struct XboardSession {
  // Moves received are played and not answered.
  bool force = false;
  // Analysis mode: the engine searches the position on its board until told
  // otherwise, and never moves.
  bool analyzing = false;
  // "hard": after its own move the engine searches on the opponent's time.
  bool ponder = false;
  // The engine has just moved and is to ponder on the reply it expects.
  bool ponderPending = false;
  // "sd": the deepest iteration of every move; 0 for none.
  std::int32_t depthLimit = 0;
  TimeControl clock;

  // "xboard", from either protocol: out of force mode.
  void enter(Engine& engine);
  // A position set since the last look, by any command of either protocol,
  // is a new game for the clock's count of moves.
  void followGame(const Engine& engine);
  // "time N": the engine's clock in centiseconds, after the moves no "time"
  // counted.
  void reportTime(const Engine& engine, std::string_view centiseconds);

 private:
  std::uint64_t positionsSeen_ = 0;
};

// "ping N": "pong N" once all that came before it is done; nothing without N.
void answerPing(Output& output, std::string_view id);

}  // namespace tolvarine
