#pragma once

#include <cstdint>
#include <string_view>

namespace tolvarine {

class Engine;
class Output;

enum class ProtocolMode : std::uint8_t { Xboard = 1, Uci = 2 };

// While set, the engine plays from its opening book and tells it every move.
extern bool bookEnabled;

// The protocol in force and xboard's force flag; what the searcher and the
// book report is written in the form `mode` names (engine/report.h).
class Protocol {
 public:
  // Enters xboard mode at once, which prints "feature done=0".
  Protocol(Engine* engine, Output& output);

  void enterXboardMode();
  void enterUciMode();
  // Under UCI prints "info pv " and the chosen book line, already written in
  // UCI notation; nothing in xboard mode.
  void showBookLine(std::string_view line) const;

  Engine* engine;
  Output& output;
  ProtocolMode mode = ProtocolMode::Xboard;
  bool force = false;
  // xboard analysis mode: the engine searches the position on its board
  // until told otherwise, and never moves.
  bool analyzing = false;
  // xboard "hard": after its own move the engine searches on the opponent's
  // time, on the reply it expects.
  bool ponder = false;
  // The engine has just moved and is to ponder on the reply it expects.
  bool ponderPending = false;
};

}  // namespace tolvarine
