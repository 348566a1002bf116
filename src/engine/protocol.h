#pragma once

#include <cstdint>
#include <string_view>

namespace tolvarine {

class Output;
struct Settings;

enum class ProtocolMode : std::uint8_t { Xboard = 1, Uci = 2 };

// The protocol in force; what the searcher and the book report is written
// in the form `mode` names (engine/report.h).
class Protocol {
 public:
  // Enters xboard mode at once, which prints "feature done=0".
  explicit Protocol(Output& output);

  void enterXboardMode();
  // Prints the identification block with the options' lines, whose defaults
  // are `settings`, and "uciok".
  void enterUciMode(const Settings& settings);
  // Under UCI prints "info pv " and the chosen book line, already written in
  // UCI notation; nothing in xboard mode.
  void showBookLine(std::string_view line) const;
  // Free text that ends its lines (the rejection report, the board's reports
  // of impossible values): as it is in xboard mode, under UCI each line that
  // is not empty as "info string LINE", which its interfaces read.
  void writeNotes(std::string_view text) const;

  Output& output;
  ProtocolMode mode = ProtocolMode::Xboard;
};

}  // namespace tolvarine
