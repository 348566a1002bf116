// Any byte stream as the engine's standard input, read line by line the way
// the program reads it, twice: once from start-up (xboard mode, book off) and
// once from UCI mode with the book on. After the stream the game board must
// still be a position the engine can play, consistent, and the engine must
// still answer.
//
// Building an Engine builds three move generators, which would cost most of
// each run; one Engine serves every run instead, put back before each into the
// state of a fresh process (position, book, protocol, force, thinking switch,
// clock, settings, random sequence), so that a crashing input replays alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "board/random_sequence.h"
#include "book/opening_book.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "fuzz_support.h"

using namespace tolvarine;
using namespace tolvarine::fuzz;

namespace {

Engine& sharedEngine() {
  static const auto engine = std::make_unique<Engine>();
  return *engine;
}

// The random sequence as a fresh process has it once its position keys are
// drawn, which the book's choices go on from.
const RandomSequence& sequenceAtStart() {
  static const RandomSequence start = (sharedEngine(), processRandom());
  return start;
}

Engine& freshEngine(const Settings& settings) {
  Engine& engine = sharedEngine();
  engine.protocol().enterXboardMode();
  engine.setPosition(kInitialPosition);
  requireConsistent(engine.game().board());
  engine.resetBook();
  engine.setPost(true);
  // Every setting a stream may have changed, back to its start-up value
  // (or the session's own).
  engine.configure(settings);
  processRandom() = sequenceAtStart();
  return engine;
}

void runSession(std::string_view input, bool startInUci) {
  Settings settings;
  settings.book = startInUci;
  Engine& engine = freshEngine(settings);
  // A fresh dialogue: xboard's modes, pondering and clock as at start-up.
  CommandLoop commands(engine);
  if (startInUci) commands.run("uci");

  std::istringstream in{std::string(input)};
  std::string line;
  bool running = true;
  while (running && std::getline(in, line)) running = commands.run(line);
  if (!running) return;  // "quit"

  const Board& board = engine.game().board();
  requireConsistent(board);
  require(board.isPlayable(), "the game board holds a pawn on its first or last rank");
  requireConsistent(engine.book().board());
  // The engine still serves commands on whatever game the stream left.
  commands.run("show");
  commands.run("xboard");
  commands.run("showmoves");
  commands.run("st 0");
  commands.run("go");
  requireConsistent(engine.game().board());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceStandardOutput();
  sequenceAtStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  runSession(input, false);
  runSession(input, true);
  return 0;
}
