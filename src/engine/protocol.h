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
};

}  // namespace tolvarine
