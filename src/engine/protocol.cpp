#include "engine/protocol.h"

#include <iostream>
#include <string>

namespace tolvarine {

bool bookEnabled = false;

Protocol::Protocol(Engine* owner) : engine(owner) { enterXboardMode(); }

void Protocol::enterXboardMode() {
  mode = ProtocolMode::Xboard;
  force = false;
  std::cout << "feature done=0\n";
}

void Protocol::enterUciMode() {
  mode = ProtocolMode::Uci;
  std::cout << "id name Tolvarine\n"
               "id author the Tolvarine developers\n"
               "option name useInternalOpeningBook type check default false\n"
               "option name Book Variety type check default false\n"
               "uciok\n";
}

void Protocol::showBookLine(std::string_view line) const {
  if (mode != ProtocolMode::Uci) return;
  std::cout << "info pv " + std::string(line) + "\n";
}

}  // namespace tolvarine
