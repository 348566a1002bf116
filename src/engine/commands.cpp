#include "engine/commands.h"

#include "engine/command_table.h"
#include "engine/xboard.h"

namespace tolvarine {

bool CommandLoop::run(std::string_view line, CommandInput* input) {
  line = lineText(line);
  TokenReader tokens(line);
  const std::string_view keyword = tokens.next();
  const Call call{engine_, xboard_, tokens, input};
  if (engine_.protocol().mode == ProtocolMode::Uci) {
    if (keyword.empty()) return true;
    const Handler handler = findHandler(uciCommands(), keyword);
    return handler ? handler(call) : true;
  }
  // Before any xboard command, so that a position UCI set is a new game too.
  xboard_.followGame(engine_);
  if (keyword.empty()) {
    // Nothing to run; an analysis it may have interrupted goes on.
    xboardIdle(call);
    return true;
  }
  if (const Handler handler = findHandler(xboardCommands(), keyword)) {
    if (!handler(call)) return false;
  } else if (looksLikeMoveText(keyword)) {
    playReceivedMove(call, keyword);
  }
  xboardIdle(call);
  return true;
}

}  // namespace tolvarine
