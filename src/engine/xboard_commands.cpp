// The xboard command table.
#include <algorithm>
#include <string>

#include "engine/options.h"
#include "engine/report.h"
#include "engine/xboard.h"
#include "engine/xboard_session.h"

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
    call.xboard.clock.setLevel(readInteger(moves), readBaseSeconds(base),
                               readMilliseconds(increment));
  }
  return true;
}

bool fixedTime(const Call& call) {
  const std::string_view seconds = call.tokens.next();
  if (!seconds.empty()) call.xboard.clock.setFixedTime(readMilliseconds(seconds));
  return true;
}

// "undo" and "remove": no "time" counts the moves taken back.
void takeBack(const Call& call, int plies) {
  Engine& engine = call.engine;
  for (; plies > 0 && !engine.game().moves().empty(); --plies) {
    engine.takeBack(1);
    call.xboard.clock.noteUncountedMove(engine.game().board().whiteToMove(), -1);
  }
}

// "option NAME=VALUE", for the options announced with "feature option"; a
// button's is "option NAME".
bool option(const Call& call) {
  const std::string_view text = call.tokens.remainder();
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    const Option* o = findXboardOption(text);
    if (o && o->type == Option::Type::Button) call.engine.setOption(*o, "");
    return true;
  }
  // An empty value changes nothing, as under UCI.
  const std::string_view value = text.substr(equals + 1);
  const bool empty = value.find_first_not_of(' ') == std::string_view::npos;
  if (const Option* o = findXboardOption(text.substr(0, equals)); o && !empty) {
    call.engine.setOption(*o, value);
  }
  return true;
}

bool newGame(const Call& call) {
  // Interfaces rely on "new" leaving force mode: one that sends "force"
  // before "new" then expects the reply to its first move. A variant is
  // named after "new", game by game.
  call.xboard.force = false;
  call.engine.setChess960(false);
  call.engine.setPosition(kInitialPosition);
  call.engine.resetBook();
  call.xboard.depthLimit = 0;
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
    {"xboard", [](const Call& c) { return c.xboard.enter(c.engine), true; }},
    {"uci",
     [](const Call& c) { return c.engine.protocol().enterUciMode(c.engine.settings()), true; }},
    {"quit", [](const Call&) { return false; }},
    {"benchmark", [](const Call& c) { return c.engine.benchmark(), true; }},
    {"show", [](const Call& c) { return c.engine.showBoard(), true; }},
    {"showmoves", [](const Call& c) { return c.engine.showMoves(), true; }},
    {"protover", protover},
    {"usermove", userMove},
    {"setboard", setBoard},
    {"analyze", [](const Call& c) { return c.xboard.analyzing = true, true; }},
    // Out of analysis, into force mode: the engine moves again on "go".
    {"exit",
     [](const Call& c) {
       if (c.xboard.analyzing) c.xboard.force = true;
       c.xboard.analyzing = false;
       return true;
     }},
    {"go",
     [](const Call& c) {
       c.xboard.force = false;
       c.xboard.analyzing = false;
       takeEngineTurn(c);
       return true;
     }},
    {"hard", [](const Call& c) { return c.xboard.ponder = true, true; }},
    {"easy", [](const Call& c) { return c.xboard.ponder = false, true; }},
    {"sd",
     [](const Call& c) {
       const std::string_view depth = c.tokens.next();
       if (!depth.empty()) c.xboard.depthLimit = std::max(readInteger(depth), 0);
       return true;
     }},
    {"hint",
     [](const Call& c) {
       if (const auto move = c.engine.hint()) c.say("Hint: " + *move);
       return true;
     }},
    {"bk",
     [](const Call& c) {
       return c.engine.output().lines(bookChoicesText(c.engine.bookChoices())), true;
     }},
    {"post", [](const Call& c) { return c.engine.setPost(true), true; }},
    {"nopost", [](const Call& c) { return c.engine.setPost(false), true; }},
    {"new", newGame},
    {"force", [](const Call& c) { return c.xboard.force = true, true; }},
    {"level", level},
    {"st", fixedTime},
    {"time", [](const Call& c) { return c.xboard.reportTime(c.engine, c.tokens.next()), true; }},
    {"undo", [](const Call& c) { return takeBack(c, 1), true; }},
    {"remove", [](const Call& c) { return takeBack(c, 2), true; }},
    // Commands run in order, so the answer follows all that came before.
    {"ping", [](const Call& c) { return answerPing(c.engine.output(), c.tokens.next()), true; }},
    {"option", option},
    // The megabytes the interface allows the engine's tables: the strong
    // search's transposition table.
    {"memory",
     [](const Call& c) {
       const std::string_view megabytes = c.tokens.next();
       if (!megabytes.empty()) c.engine.setOption(*findUciOption("Hash"), megabytes);
       return true;
     }},
    {"variant", variant},
};

}  // namespace

std::span<const Command> xboardCommands() { return kCommands; }

}  // namespace tolvarine
