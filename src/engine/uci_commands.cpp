// The UCI command table.
#include <algorithm>
#include <string>

#include "engine/command_table.h"
#include "engine/limits.h"
#include "engine/listener.h"
#include "engine/options.h"
#include "engine/xboard_session.h"
#include "notation/can_move_parser.h"
#include "search/searcher.h"

namespace tolvarine {

namespace {

// The option is read into a copy of the settings, and the engine is handed that copy only when
// readSetOption returns an option; otherwise nothing changes.
bool setOption(const Call& call) {
  Settings changed = call.engine.settings();
  if (const Option* o = readSetOption(changed, call.tokens.remainder())) {
    call.engine.setOption(*o, changed);
  }
  return true;
}

// Sets the board from the first word, then plays the moves listed. When the first word is "moves"
// itself, no position is set and the moves continue the game on the board. A refused position ends
// the command before any move is played.
bool position(const Call& call) {
  Engine& engine = call.engine;
  TokenReader& tokens = call.tokens;
  const std::string_view first = tokens.next();
  if (first.empty()) return true;
  if (first == "startpos") {
    engine.setPosition(kInitialPosition);
    // Drops the word "moves", so that the loop at the end starts with the first move.
    tokens.next();
  } else if (first == "fen") {
    // The FEN fields run up to the word "moves"; the moves follow it.
    std::string fen;
    // Taking "moves" ends this loop and uses the word up, so the loop at the end starts right
    // after it.
    for (std::string_view t = tokens.next(); !t.empty() && t != "moves"; t = tokens.next()) {
      if (!fen.empty()) fen += ' ';
      fen += t;
    }
    if (fen.empty()) return true;
    if (!engine.setPosition(fen)) {
      call.say("info string illegal position");
      return true;
    }
  } else if (first != "moves") {
    // Any other first word is tried as a whole position text by itself.
    if (!engine.setPosition(first)) {
      call.say("info string illegal position");
      return true;
    }
    tokens.next();
  }
  // Asked before the moves are played, so it judges the game as set and not as they leave it.
  if (engine.game().isInitialPosition()) engine.resetBook();
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) engine.playUserMove(t);
  return true;
}

// The figures of a "go", for the side to move; a figure without its number
// ends the reading. "searchmoves" takes the moves of the position that
// follow it.
UciGo readGo(const Game& game, TokenReader& tokens) {
  const bool white = game.board().whiteToMove();
  UciGo go;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) {
    if (t == "infinite") {
      go.infinite = true;
      continue;
    }
    if (t == "ponder") {
      go.ponder = true;
      continue;
    }
    if (t == "searchmoves") {
      for (;;) {
        // Looks ahead on a copy and keeps it only when the word is a move. In "searchmoves e2e4
        // depth 6", "depth" fails here, stays unread and is handled by the outer loop.
        TokenReader ahead = tokens;
        const std::string_view text = ahead.next();
        const Move move = text.empty() ? kNoMove : game.generatedMove(text);
        if (move == kNoMove) break;
        go.searchMoves.push_back(move);
        tokens = ahead;
      }
      continue;
    }
    if (t == "nodes") {
      const std::string_view value = tokens.next();
      if (value.empty()) break;
      // Negative figures become 0 before the cast; -1 would otherwise turn into a huge unsigned
      // count.
      go.nodes = static_cast<std::uint64_t>(std::max(readInteger(value), std::int32_t{0}));
      continue;
    }
    const bool known = t == "wtime" || t == "btime" || t == "winc" || t == "binc" ||
                       t == "movestogo" || t == "movetime" || t == "depth";
    // An unknown word is skipped alone; a figure after it is then skipped as another unknown word.
    if (!known) continue;
    // The value is taken for the other side's figures too, so it isn't read as a keyword. With
    // White to move, "wtime 60000 btime 50000" sets clockMs to 60000 and leaves 50000 unused.
    const std::string_view value = tokens.next();
    if (value.empty()) break;
    const std::int32_t n = readInteger(value);
    if (t == (white ? "wtime" : "btime")) go.clockMs = n;
    if (t == (white ? "winc" : "binc")) go.incrementMs = n;
    if (t == "movestogo") go.movesToGo = n;
    if (t == "movetime") go.moveTimeMs = n;
    if (t == "depth") go.depth = std::max(n, std::int32_t{1});
  }
  return go;
}

// Reads the figures, turns them into limits, searches with a listener on the input, then prints
// one "bestmove" line.
bool go(const Call& call) {
  Engine& engine = call.engine;
  const UciGo go = readGo(engine.game(), call.tokens);
  const SearchLimits limits = engine.forPlay(uciGoLimits(go, engine.settings()));
  // "ponder" wins when "infinite" is given as well.
  const Listening how = go.ponder     ? Listening::Ponder
                        : go.infinite ? Listening::Infinite
                                      : Listening::Move;
  const auto serve = [&](Heard heard, std::string_view) {
    if (heard == Heard::Ready) call.say("readyok");
    // On "ponderhit" the search goes on with the clock of this "go"
    // (ponderHit ends the pondering).
    if (heard == Heard::Hit) engine.searcher().ponderHit(limits);
    return true;
  };
  // Built before the search starts, so that lines arriving during it reach serve, which uses the
  // limits above by reference.
  SearchListener listener(engine, call.input, how, serve);
  const auto text = engine.playEngineMove(limits);
  // The reply is written only after this returns: under UCI, a search that is infinite or
  // pondering may not announce its move before it is told to stop or the ponder move is played.
  listener.waitForStop();
  // "0000" is UCI's null move, sent when there is no move to play, since the interface still waits
  // for a "bestmove".
  std::string reply = "bestmove " + (text ? *text : std::string("0000"));
  if (const Move expected = engine.expectedReply(); text && engine.settings().ponder && expected) {
    reply += " ponder " + uciMoveText(expected);
  }
  call.say(reply);
  return true;
}

// Each handler returns whether to go on. The comma in the short ones drops the call's own result
// and yields true; only "quit" returns false.
constexpr Command kCommands[] = {
    {"xboard", [](const Call& c) { return c.xboard.enter(c.engine), true; }},
    {"benchmark", [](const Call& c) { return c.engine.benchmark(), true; }},
    {"show", [](const Call& c) { return c.engine.showBoard(), true; }},
    {"uci",
     [](const Call& c) { return c.engine.protocol().enterUciMode(c.engine.settings()), true; }},
    {"isready", [](const Call& c) { return c.say("readyok"), true; }},
    {"setoption", setOption},
    {"position", position},
    {"go", go},
    {"quit", [](const Call&) { return false; }},
};

}  // namespace

std::span<const Command> uciCommands() { return kCommands; }

}  // namespace tolvarine
