/*
 * Keeps the xboard session and its clock in step with the engine's game, and answers pings.
 */
#include "engine/xboard_session.h"

#include <string>

#include "engine/engine.h"
#include "engine/tokens.h"

namespace tolvarine {

void XboardSession::enter(Engine& engine) {
  engine.protocol().enterXboardMode();
  force = false;
}

void XboardSession::followGame(const Engine& engine) {
  // An unchanged count leaves the clock alone, so repeated calls don't restart the game.
  if (engine.positionsSet() == positionsSeen_) return;
  positionsSeen_ = engine.positionsSet();
  clock.startGame();
}

void XboardSession::reportTime(const Engine& engine, std::string_view centiseconds) {
  if (centiseconds.empty()) return;
  // The uncounted moves go in before the new clock figure is stored.
  clock.countUncountedMoves(engine.game().board().whiteToMove());
  clock.updateClock(readInteger(centiseconds));
}

void answerPing(Output& output, std::string_view id) {
  if (!id.empty()) output.line("pong " + std::string(id));
}

}  // namespace tolvarine
