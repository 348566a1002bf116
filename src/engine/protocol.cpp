/*
 * Switches the engine between xboard and UCI output and shapes free text and book lines to suit
 * the mode in force, which starts as xboard.
 */
#include "engine/protocol.h"

#include <algorithm>
#include <string>

#include "engine/options.h"
#include "engine/output.h"

namespace tolvarine {

Protocol::Protocol(Output& out) : output(out) { enterXboardMode(); }

void Protocol::enterXboardMode() {
  mode = ProtocolMode::Xboard;
  output.line("feature done=0");
}

void Protocol::enterUciMode(const Settings& settings) {
  mode = ProtocolMode::Uci;
  output.lines(
      "id name Tolvarine\n"
      "id author the Tolvarine developers\n" +
      uciOptionLines(settings) + "uciok\n");
}

void Protocol::writeNotes(std::string_view text) const {
  if (mode != ProtocolMode::Uci) {
    output.lines(text);
    return;
  }
  std::string lines;
  while (!text.empty()) {
    // Without a newline, find gives npos, so the minimum takes the rest of the text as the last
    // line.
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) lines += "info string " + std::string(text.substr(0, end)) + "\n";
    // The cap matters for an unterminated last line, where end + 1 would pass the end.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  output.lines(lines);
}

void Protocol::showBookLine(std::string_view line) const {
  if (mode != ProtocolMode::Uci) return;
  output.line("info pv " + std::string(line));
}

}  // namespace tolvarine
