#include "engine/commands.h"

#include "engine/command_table.h"

namespace tolvarine {

bool runCommand(Engine& engine, std::string_view line, CommandInput* input) {
  line = lineText(line);
  TokenReader tokens(line);
  const std::string_view keyword = tokens.next();
  const Call call{engine, tokens, input};
  if (keyword.empty()) {
    // Nothing to run; an analysis it may have interrupted goes on.
    if (engine.protocol().mode == ProtocolMode::Xboard) xboardIdle(call);
    return true;
  }
  if (engine.protocol().mode == ProtocolMode::Uci) {
    const Handler handler = findHandler(uciCommands(), keyword);
    return handler ? handler(call) : true;
  }
  if (const Handler handler = findHandler(xboardCommands(), keyword)) {
    if (!handler(call)) return false;
  } else if (looksLikeMoveText(keyword)) {
    playBareMove(call, keyword);
  }
  xboardIdle(call);
  return true;
}

}  // namespace tolvarine
