#include "engine/commands.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "engine/command_input.h"
#include "engine/engine.h"

namespace tolvarine {

std::string_view TokenReader::next() {
  const std::size_t start = rest_.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest_ = {};
    return {};
  }
  std::size_t end = rest_.find(' ', start);
  if (end == std::string_view::npos) end = rest_.size();
  const std::string_view token = rest_.substr(start, end - start);
  rest_.remove_prefix(end);
  return token;
}

std::string_view TokenReader::remainder() {
  const std::size_t start = rest_.find_first_not_of(' ');
  const std::string_view text =
      start == std::string_view::npos ? std::string_view{} : rest_.substr(start);
  rest_ = {};
  return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

namespace {

// The command word of an input line, as the command loop reads it.
std::string_view keywordOf(std::string_view line) {
  return TokenReader(line.substr(0, line.find('\0'))).next();
}

// Two square names and an optional promotion letter: a move sent without
// "usermove".
bool looksLikeMoveText(std::string_view text) {
  const auto square = [](char file, char rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
  };
  if (text.size() != 4 && text.size() != 5) return false;
  if (!square(text[0], text[1]) || !square(text[2], text[3])) return false;
  return text.size() == 4 || std::string_view("qrbnQRBN").find(text[4]) != std::string_view::npos;
}

// A line after which what follows is meant for another search: one that
// starts a search, or changes the protocol the rest is read in.
bool startsAnotherSearch(bool uci, std::string_view keyword) {
  if (keyword == "uci" || keyword == "xboard" || keyword == "go") return true;
  return !uci && (keyword == "usermove" || keyword == "analyze" || looksLikeMoveText(keyword));
}

// Hears the interface while the engine searches. It looks only at the lines
// ahead of the first that starts another search: "stop" (UCI) or "?"
// (xboard) there ends this search; "isready" is answered at once when every
// line before it has been served, else in its turn; in an infinite search
// "quit" and the end of input end it too. Every other line waits for the
// move, in order.
class SearchWatch {
 public:
  SearchWatch(Engine& engine, CommandInput* input, bool infinite)
      : engine_(engine), input_(input), infinite_(infinite) {
    if (input_) engine_.listenDuringSearch([this] { return stopRequested(); });
  }
  ~SearchWatch() {
    if (input_) engine_.listenDuringSearch({});
  }
  SearchWatch(const SearchWatch&) = delete;
  SearchWatch& operator=(const SearchWatch&) = delete;

  bool stopRequested() {
    if (stopped_) return true;
    const bool uci = engine_.protocol().mode == ProtocolMode::Uci;
    bool waiting = false;  // a line before this one waits for the move
    int ready = 0;
    using Verdict = CommandInput::Verdict;
    input_->look(
        [&](std::string_view line) {
          const std::string_view keyword = keywordOf(line);
          if (keyword == (uci ? "stop" : "?")) {
            stopped_ = true;
            return Verdict::TakeAndEnd;
          }
          if (uci && keyword == "isready" && !waiting) {
            ++ready;
            return Verdict::Take;
          }
          if (infinite_ && keyword == "quit") {
            stopped_ = true;
            return Verdict::End;
          }
          if (startsAnotherSearch(uci, keyword)) return Verdict::End;
          waiting = true;
          return Verdict::Leave;
        },
        std::exchange(firstLook_, false));
    // Written here, outside the input's lock.
    for (; ready > 0; --ready) engine_.output().line("readyok");
    if (infinite_ && !stopped_ && input_->ended()) stopped_ = true;
    return stopped_;
  }

  // An infinite search that ended by itself keeps its move until told.
  void waitForStop() {
    if (!input_ || !infinite_) return;
    while (!stopRequested()) input_->waitForNews();
  }

 private:
  Engine& engine_;
  CommandInput* input_;
  bool infinite_;
  bool stopped_ = false;
  // What came before this search may be meant for it: its first look reads
  // the waiting lines whether or not any arrived since the last look.
  bool firstLook_ = true;
};

// What a handler is given: the engine, the rest of its line, and the input
// a search listens to (none: nothing interrupts it).
struct Call {
  Engine& engine;
  TokenReader& tokens;
  CommandInput* input;

  void say(const std::string& line) const { engine.output().line(line); }
};

// False when the process is to end.
using Handler = bool (*)(const Call&);

struct Command {
  std::string_view keyword;
  Handler handler;
};

Handler find(std::span<const Command> table, std::string_view keyword) {
  for (const Command& c : table) {
    if (c.keyword == keyword) return c.handler;
  }
  return nullptr;
}

// A check option's value as both protocols write it: xboard's 1 or 0, UCI's
// true or false.
bool isOn(std::string_view value) { return value == "1" || equalsIgnoringCase(value, "true"); }

// The options both protocols offer, by name; false for a name none has.
bool applyOption(Engine& engine, std::string_view name, std::string_view value) {
  if (equalsIgnoringCase(name, "Book Variety")) {
    engine.setBookVariety(isOn(value));
    return true;
  }
  if (equalsIgnoringCase(name, "Full Rules")) {
    engine.setFullRules(isOn(value));
    return true;
  }
  if (equalsIgnoringCase(name, "Move Overhead")) {
    engine.moveOverheadMs = std::clamp(readInteger(value), 0, kMaxMoveOverheadMs);
    return true;
  }
  return false;
}

// --- xboard ---------------------------------------------------------------

// The engine's turn, after a move received or on "go" / "analyze".
void takeEngineTurn(const Call& call) {
  Engine& engine = call.engine;
  engine.timeControl.engineWhite = engine.board().whiteToMove();
  // Under the full rules a draw the game has reached is claimed instead of
  // a move, and one the engine's move reaches right after it.
  const auto claim = [&engine]() { return engine.fullRules() ? engine.drawClaim() : std::nullopt; };
  if (const auto draw = claim()) {
    call.say(*draw);
    return;
  }
  if (const auto share = engine.timeControl.clockShare()) {
    call.say("tl " + std::to_string(share->remaining) + " ml " + std::to_string(share->movesLeft) +
             " ic " + std::to_string(share->increment));
  }
  const std::int32_t seconds = engine.timeControl.secondsForMove();
  call.say("Searching during " + std::to_string(seconds) + " seconds.");
  const SearchWatch watch(engine, call.input, false);
  const auto text = engine.playEngineMove(engine.timeControl.limitsForMove(seconds));
  call.say(text ? "move " + *text : engine.resultLine());
  if (const auto draw = text ? claim() : std::nullopt) call.say(*draw);
}

void playReceivedMove(const Call& call, std::string_view text) {
  Engine& engine = call.engine;
  call.say("user has moved:" + std::string(text));
  if (!engine.playUserMove(text)) {
    call.say("Illegal move: " + std::string(text));
    return;
  }
  if (engine.protocol().force) {
    // No "time" comes for a move played in force mode, whichever side made it.
    engine.timeControl.noteUncountedMove(!engine.board().whiteToMove(), 1);
  } else {
    takeEngineTurn(call);
  }
}

bool protover(const Call& call) {
  call.engine.output().lines(
      "feature setboard=1\n"
      "feature analyze=0\n"
      "feature usermove=1\n"
      "feature time=1\n"
      "feature draw=0\n"
      "feature sigint=0\n"
      "feature sigterm=0\n"
      "feature myname=\"Tolvarine 0.26 KX\"\n"
      "feature colors=0\n"
      "feature reuse=0\n"
      "feature ping=1\n"
      "feature option=\"Book Variety -check 0\"\n"
      "feature option=\"Full Rules -check 0\"\n"
      "feature done=1\n");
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
                                     readInteger(increment));
  }
  return true;
}

bool fixedTime(const Call& call) {
  const std::string_view seconds = call.tokens.next();
  if (!seconds.empty()) call.engine.timeControl.setFixedTime(readInteger(seconds));
  return true;
}

bool clockTime(const Call& call) {
  const std::string_view centiseconds = call.tokens.next();
  if (!centiseconds.empty()) {
    TimeControl& clock = call.engine.timeControl;
    clock.countUncountedMoves(call.engine.board().whiteToMove());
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

// xboard "option NAME=VALUE", for the options announced with "feature option".
bool xboardOption(const Call& call) {
  const std::string_view text = call.tokens.remainder();
  const std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    applyOption(call.engine, text.substr(0, equals), text.substr(equals + 1));
  }
  return true;
}

constexpr Command kXboardCommands[] = {
    {"xboard", [](const Call& c) { return c.engine.protocol().enterXboardMode(), true; }},
    {"uci", [](const Call& c) { return c.engine.protocol().enterUciMode(), true; }},
    {"quit", [](const Call&) { return false; }},
    {"benchmark", [](const Call& c) { return c.engine.benchmark(), true; }},
    {"show", [](const Call& c) { return c.engine.showBoard(), true; }},
    {"showmoves", [](const Call& c) { return c.engine.showMoves(), true; }},
    {"protover", protover},
    {"usermove", userMove},
    {"setboard", setBoard},
    {"analyze",
     [](const Call& c) {
       bookEnabled = false;
       takeEngineTurn(c);
       return true;
     }},
    {"go",
     [](const Call& c) {
       c.engine.protocol().force = false;
       takeEngineTurn(c);
       return true;
     }},
    {"post", [](const Call& c) { return c.engine.setPost(true), true; }},
    {"nopost", [](const Call& c) { return c.engine.setPost(false), true; }},
    {"new",
     [](const Call& c) {
       // Interfaces rely on "new" leaving force mode: one that sends "force"
       // before "new" then expects the reply to its first move.
       c.engine.protocol().force = false;
       c.engine.setPosition(kInitialPosition);
       c.engine.resetBook();
       return true;
     }},
    {"force", [](const Call& c) { return c.engine.protocol().force = true, true; }},
    {"level", level},
    {"st", fixedTime},
    {"time", clockTime},
    {"undo", [](const Call& c) { return c.engine.takeBack(1), true; }},
    {"remove", [](const Call& c) { return c.engine.takeBack(2), true; }},
    {"ping", ping},
    {"option", xboardOption},
};

// --- UCI ------------------------------------------------------------------

bool setOption(const Call& call) {
  const std::string_view line = call.tokens.remainder();
  // The book's option keeps its old reading: four tokens, of which the first
  // and the third are not examined.
  TokenReader words(line);
  words.next();
  const std::string_view name = words.next();
  words.next();
  const std::string_view value = words.next();
  if (equalsIgnoringCase(name, "useInternalOpeningBook")) {
    if (!value.empty()) bookEnabled = !equalsIgnoringCase(value, "false");
    return true;
  }
  // Other names may be several words: "name" WORDS... "value" VALUE.
  TokenReader parts(line);
  if (parts.next() != "name") return true;
  std::string longName;
  for (std::string_view t = parts.next(); !t.empty(); t = parts.next()) {
    if (t == "value") {
      applyOption(call.engine, longName, parts.next());
      break;
    }
    if (!longName.empty()) longName += ' ';
    longName += t;
  }
  return true;
}

bool position(const Call& call) {
  Engine& engine = call.engine;
  TokenReader& tokens = call.tokens;
  const std::string_view first = tokens.next();
  if (first.empty()) return true;
  if (first == "startpos") {
    engine.setPosition(kInitialPosition);
    tokens.next();
  } else if (first == "fen") {
    // The FEN fields run up to the word "moves"; the moves follow it.
    std::string fen;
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
    if (!engine.setPosition(first)) {
      call.say("info string illegal position");
      return true;
    }
    tokens.next();
  }
  if (engine.isInitialPosition()) engine.resetBook();
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) engine.playUserMove(t);
  return true;
}

// The figures of a "go", for the side to move; each holds for this move only,
// and a figure without its number ends the reading.
UciGo readGo(TokenReader& tokens, bool white) {
  UciGo go;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) {
    if (t == "infinite") {
      go.infinite = true;
      continue;
    }
    const bool known = t == "wtime" || t == "btime" || t == "winc" || t == "binc" ||
                       t == "movestogo" || t == "movetime" || t == "depth";
    if (!known) continue;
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

bool uciGo(const Call& call) {
  Engine& engine = call.engine;
  const UciGo go = readGo(call.tokens, engine.board().whiteToMove());
  SearchWatch watch(engine, call.input, go.infinite);
  const auto text = engine.playEngineMove(uciLimits(go, engine.moveOverheadMs));
  watch.waitForStop();
  call.say("bestmove " + (text ? *text : std::string("0000")));
  return true;
}

constexpr Command kUciCommands[] = {
    {"xboard", [](const Call& c) { return c.engine.protocol().enterXboardMode(), true; }},
    {"benchmark", [](const Call& c) { return c.engine.benchmark(), true; }},
    {"show", [](const Call& c) { return c.engine.showBoard(), true; }},
    {"uci", [](const Call& c) { return c.engine.protocol().enterUciMode(), true; }},
    {"isready", [](const Call& c) { return c.say("readyok"), true; }},
    {"setoption", setOption},
    {"position", position},
    {"go", uciGo},
    {"quit", [](const Call&) { return false; }},
};

}  // namespace

bool runCommand(Engine& engine, std::string_view line, CommandInput* input) {
  // A NUL byte ends the line's text.
  line = line.substr(0, line.find('\0'));
  TokenReader tokens(line);
  const std::string_view keyword = tokens.next();
  if (keyword.empty()) return true;
  const Call call{engine, tokens, input};
  if (engine.protocol().mode == ProtocolMode::Uci) {
    const Handler handler = find(kUciCommands, keyword);
    return handler ? handler(call) : true;
  }
  if (const Handler handler = find(kXboardCommands, keyword)) return handler(call);
  // Protocol 1 interfaces and people at a terminal send moves bare.
  if (looksLikeMoveText(keyword)) playReceivedMove(call, keyword);
  return true;
}

}  // namespace tolvarine
