/*
 * Holds the protocol in force and prints what each switch of protocol announces. The mode it
 * stores also decides the form of later search and book reports, so it is set before anything is
 * printed.
 */
#include "engine/protocol.h"

#include <string>

#include "engine/output.h"
#include "search/strength.h"

namespace tolvarine {

bool bookEnabled = false;

// Prints during construction, so the Output passed in must already be built; Engine declares
// output_ ahead of protocol_ for that.
Protocol::Protocol(Engine* owner, Output& out) : engine(owner), output(out) { enterXboardMode(); }

void Protocol::enterXboardMode() {
  mode = ProtocolMode::Xboard;
  force = false;
  output.line("feature done=0");
}

void Protocol::enterUciMode() {
  mode = ProtocolMode::Uci;
  // The UCI_Elo bounds come from the constants that applyCommandLine() clamps to, so both accept
  // the same range.
  output.lines(
      "id name Tolvarine\n"
      "id author the Tolvarine developers\n"
      "option name useInternalOpeningBook type check default false\n"
      "option name Book Variety type check default false\n"
      "option name Move Overhead type spin default 30 min 0 max 5000\n"
      "option name MultiPV type spin default 1 min 1 max 64\n"
      "option name Ponder type check default false\n"
      "option name Full Rules type check default false\n"
      "option name UCI_LimitStrength type check default false\n" +
      ("option name UCI_Elo type spin default " + std::to_string(kDefaultElo) + " min " +
       std::to_string(kMinElo) + " max " + std::to_string(kMaxElo) + "\n") +
      "uciok\n");
}

void Protocol::showBookLine(std::string_view line) const {
  if (mode != ProtocolMode::Uci) return;
  output.line("info pv " + std::string(line));
}

}  // namespace tolvarine
