#include "engine/protocol.h"

#include <string>

#include "engine/options.h"
#include "engine/output.h"

namespace tolvarine {

Protocol::Protocol(Output& out) : output(out) { enterXboardMode(); }

void Protocol::enterXboardMode() {
  mode = ProtocolMode::Xboard;
  output.line("feature done=0");
}

void Protocol::enterUciMode() {
  mode = ProtocolMode::Uci;
  output.lines(
      "id name Tolvarine\n"
      "id author the Tolvarine developers\n" +
      uciOptionLines() + "uciok\n");
}

void Protocol::showBookLine(std::string_view line) const {
  if (mode != ProtocolMode::Uci) return;
  output.line("info pv " + std::string(line));
}

}  // namespace tolvarine
