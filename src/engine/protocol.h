#pragma once

#include <cstdint>
#include <string_view>

namespace tolvarine {

class Output;

enum class ProtocolMode : std::uint8_t { Xboard = 1, Uci = 2 };

// The protocol in force; what the searcher and the book report is written
// in the form `mode` names (engine/report.h).
class Protocol {
 public:
  // Enters xboard mode at once, which prints "feature done=0".
  explicit Protocol(Output& output);

  void enterXboardMode();
  // Prints the identification block with the options' lines and "uciok".
  void enterUciMode();
  // Under UCI prints "info pv " and the chosen book line, already written in
  // UCI notation; nothing in xboard mode.
  void showBookLine(std::string_view line) const;

  Output& output;
  ProtocolMode mode = ProtocolMode::Xboard;
};

}  // namespace tolvarine
