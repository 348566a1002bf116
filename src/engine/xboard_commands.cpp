// The xboard command table.
#include <algorithm>
#include <string>

#include "engine/options.h"
#include "engine/xboard.h"

namespace tolvarine {

namespace {

bool protover(const Call& call) {
  call.engine.output().lines(
      "feature setboard=1\n"
      "feature analyze=1\n"
      "feature usermove=1\n"
      "feature time=1\n"
      "feature draw=0\n"
      "feature sigint=0\n"
      "feature sigterm=0\n"
      "feature myname=\"Tolvarine 0.26 KX\"\n"
      "feature colors=0\n"
      "feature reuse=0\n"
      "feature ping=1\n"
      "feature variants=\"normal,fischerandom\"\n"
      "feature memory=1\n" +
      xboardOptionFeatures(call.engine.settings()) + "feature done=1\n");
  return true;
}

bool userMove(const Call& call) {
  const std::string_view text = call.tokens.next();
  if (!text.empty()) playReceivedMove(call, text);
  return true;
}

bool setBoard(const Call& call) {
  const std::string_view fen = call.tokens.remainder();
  if (!fen.empty() && !call.engine.setPosition(fen)) call.say("tellusererror Illegal position");
  return true;
}

bool level(const Call& call) {
  const std::string_view moves = call.tokens.next();
  const std::string_view base = call.tokens.next();
  const std::string_view increment = call.tokens.next();
  if (!increment.empty()) {
    call.engine.timeControl.setLevel(readInteger(moves), readBaseSeconds(base),
                                     readMilliseconds(increment));
  }
  return true;
}

bool fixedTime(const Call& call) {
  const std::string_view seconds = call.tokens.next();
  if (!seconds.empty()) call.engine.timeControl.setFixedTime(readMilliseconds(seconds));
  return true;
}

bool clockTime(const Call& call) {
  const std::string_view centiseconds = call.tokens.next();
  if (!centiseconds.empty()) {
    TimeControl& clock = call.engine.timeControl;
    clock.countUncountedMoves(call.engine.game().board().whiteToMove());
    clock.updateClock(readInteger(centiseconds));
  }
  return true;
}

bool ping(const Call& call) {
  // Commands run in order, so the answer follows all that came before.
  const std::string_view id = call.tokens.next();
  if (!id.empty()) call.say("pong " + std::string(id));
  return true;
}

// "option NAME=VALUE", for the options announced with "feature option"; a
// button's is "option NAME".
bool option(const Call& call) {
  const std::string_view text = call.tokens.remainder();
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    const Option* o = findOption(text);
    if (o && o->type == Option::Type::Button) call.engine.setOption(*o, "");
    return true;
  }
  if (const Option* o = findOption(text.substr(0, equals))) {
    call.engine.setOption(*o, text.substr(equals + 1));
  }
  return true;
}

bool newGame(const Call& call) {
  // Interfaces rely on "new" leaving force mode: one that sends "force"
  // before "new" then expects the reply to its first move. A variant is
  // named after "new", game by game.
  call.engine.protocol().force = false;
  call.engine.setChess960(false);
  call.engine.setPosition(kInitialPosition);
  call.engine.resetBook();
  call.engine.timeControl.depthLimit = 0;
  return true;
}

// "variant fischerandom": this game and the positions set until the next
// "new" are Chess960; a game not yet begun starts again as one.
bool variant(const Call& call) {
  Engine& engine = call.engine;
  const bool chess960 = call.tokens.next() == "fischerandom";
  engine.setChess960(chess960);
  if (engine.game().moves().empty() && engine.game().board().isChess960() != chess960) {
    engine.setPosition(engine.game().board().fen());
  }
  return true;
}

constexpr Command kCommands[] = {
    {"xboard", [](const Call& c) { return c.engine.protocol().enterXboardMode(), true; }},
    {"uci", [](const Call& c) { return c.engine.protocol().enterUciMode(), true; }},
    {"quit", [](const Call&) { return false; }},
    {"benchmark", [](const Call& c) { return c.engine.benchmark(), true; }},
    {"show", [](const Call& c) { return c.engine.showBoard(), true; }},
    {"showmoves", [](const Call& c) { return c.engine.showMoves(), true; }},
    {"protover", protover},
    {"usermove", userMove},
    {"setboard", setBoard},
    {"analyze", [](const Call& c) { return c.engine.protocol().analyzing = true, true; }},
    // Out of analysis, into force mode: the engine moves again on "go".
    {"exit",
     [](const Call& c) {
       Protocol& protocol = c.engine.protocol();
       if (protocol.analyzing) protocol.force = true;
       protocol.analyzing = false;
       return true;
     }},
    {"go",
     [](const Call& c) {
       c.engine.protocol().force = false;
       c.engine.protocol().analyzing = false;
       takeEngineTurn(c);
       return true;
     }},
    {"hard", [](const Call& c) { return c.engine.setXboardPonder(true), true; }},
    {"easy", [](const Call& c) { return c.engine.setXboardPonder(false), true; }},
    {"sd",
     [](const Call& c) {
       const std::string_view depth = c.tokens.next();
       if (!depth.empty()) c.engine.timeControl.depthLimit = std::max(readInteger(depth), 0);
       return true;
     }},
    {"hint",
     [](const Call& c) {
       if (const auto move = c.engine.hint()) c.say("Hint: " + *move);
       return true;
     }},
    {"bk", [](const Call& c) { return writeBookChoices(c.engine), true; }},
    {"post", [](const Call& c) { return c.engine.setPost(true), true; }},
    {"nopost", [](const Call& c) { return c.engine.setPost(false), true; }},
    {"new", newGame},
    {"force", [](const Call& c) { return c.engine.protocol().force = true, true; }},
    {"level", level},
    {"st", fixedTime},
    {"time", clockTime},
    {"undo", [](const Call& c) { return c.engine.takeBack(1), true; }},
    {"remove", [](const Call& c) { return c.engine.takeBack(2), true; }},
    {"ping", ping},
    {"option", option},
    // The megabytes the interface allows the engine's tables: the strong
    // search's transposition table.
    {"memory",
     [](const Call& c) {
       const std::string_view megabytes = c.tokens.next();
       if (!megabytes.empty()) c.engine.setOption(*findOption("Hash"), megabytes);
       return true;
     }},
    {"variant", variant},
};

}  // namespace

std::span<const Command> xboardCommands() { return kCommands; }

}  // namespace tolvarine
