#include "engine/commands.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "engine/command_input.h"
#include "engine/engine.h"
#include "notation/can_move_parser.h"
#include "search/searcher.h"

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
  if (keyword == (uci ? "xboard" : "uci") || keyword == "go") return true;
  return !uci && (keyword == "usermove" || keyword == "analyze" || looksLikeMoveText(keyword));
}

// How a search hears the interface.
enum class Listening {
  Move,      // a search for a move: "stop" (UCI) or "?" (xboard) ends it
  Infinite,  // UCI "go infinite": quit and the end of input end it too
  Ponder,    // on the opponent's time: UCI "ponderhit", xboard the expected move
  Analysis,  // xboard analysis: ".", "hint" and "bk" are answered; any other line ends it
};

// Hears the interface while the engine searches. It looks only at the lines
// ahead of the first that starts another search: "stop" (UCI) or "?"
// (xboard) there ends this search; "isready" is answered at once when every
// line before it has been served, else in its turn; in an infinite search
// "quit" and the end of input end it too. Every other line waits for the
// move, in order. A ponder search hears its hit (then goes on as a search for
// a move) and, in xboard, ends at any other line but the clock's and "ping";
// an analysis ends at any line it does not answer itself.
class SearchWatch {
 public:
  // `expected`: for an xboard ponder search, the move it ponders on; `onHit`
  // runs when that move (given the text it came as) or UCI "ponderhit" comes.
  SearchWatch(Engine& engine, CommandInput* input, Listening how, Move expected = kNoMove,
              std::function<bool(std::string_view)> onHit = {})
      : engine_(engine), input_(input), how_(how), expected_(expected), onHit_(std::move(onHit)) {
    if (input_) engine_.listenDuringSearch([this] { return stopRequested(); });
  }
  ~SearchWatch() {
    if (input_) engine_.listenDuringSearch({});
  }
  SearchWatch(const SearchWatch&) = delete;
  SearchWatch& operator=(const SearchWatch&) = delete;

  bool hit() const { return hit_; }

  bool stopRequested() {
    if (stopped_) return true;
    const bool uci = engine_.protocol().mode == ProtocolMode::Uci;
    bool waiting = false;              // a line before this one waits for the move
    std::vector<std::string> actions;  // what the look took, to be served after it
    using Verdict = CommandInput::Verdict;
    input_->look(
        [&](std::string_view line) {
          const std::string_view keyword = keywordOf(line);
          // An empty line is no command at all: nothing waits on it.
          if (keyword.empty()) return Verdict::Take;
          if (how_ == Listening::Analysis) {
            if (keyword == "." || keyword == "hint" || keyword == "bk") {
              actions.emplace_back(keyword);
              return Verdict::Take;
            }
            stopped_ = true;
            return Verdict::End;
          }
          if (how_ == Listening::Ponder && !uci) {
            // What an interface sends before the opponent's move (cutechess
            // pings first): nothing waits on the ponder search, so all of it
            // is served at once.
            if (keyword == "time" || keyword == "otim" || keyword == "ping") {
              actions.emplace_back(line);
              return Verdict::Take;
            }
            TokenReader tokens(line);
            tokens.next();
            const std::string_view move = keyword == "usermove" ? tokens.next() : keyword;
            if (looksLikeMoveText(move) && engine_.moveFromText(move) == expected_ &&
                expected_ != kNoMove) {
              actions.emplace_back("hit " + std::string(move));
              return Verdict::TakeAndEnd;
            }
            stopped_ = true;
            return Verdict::End;
          }
          if (how_ == Listening::Ponder && keyword == "ponderhit") {
            actions.emplace_back("hit");
            return Verdict::Take;
          }
          if (keyword == (uci ? "stop" : "?")) {
            stopped_ = true;
            return Verdict::TakeAndEnd;
          }
          if (uci && keyword == "isready" && !waiting) {
            actions.emplace_back("isready");
            return Verdict::Take;
          }
          if (how_ != Listening::Move && keyword == "quit") {
            stopped_ = true;
            return Verdict::End;
          }
          if (startsAnotherSearch(uci, keyword)) return Verdict::End;
          waiting = true;
          return Verdict::Leave;
        },
        std::exchange(firstLook_, false));
    // Served here, outside the input's lock.
    for (const std::string& action : actions) serve(action);
    if (how_ != Listening::Move && !stopped_ && input_->ended()) stopped_ = true;
    return stopped_;
  }

  // A search that may not end before it is told (infinite, pondering,
  // analysing) and ended by itself keeps its result until then.
  void waitForStop() {
    if (!input_ || how_ == Listening::Move) return;
    while (!stopRequested() && how_ != Listening::Move) input_->waitForNews();
  }

 private:
  void serve(const std::string& action);

  Engine& engine_;
  CommandInput* input_;
  Listening how_;
  Move expected_;
  std::function<bool(std::string_view)> onHit_;
  bool stopped_ = false;
  bool hit_ = false;
  // What came before this search may be meant for it: its first look reads
  // the waiting lines whether or not any arrived since the last look.
  bool firstLook_ = true;
};

void writeBookChoices(Engine& engine);

void SearchWatch::serve(const std::string& action) {
  Output& out = engine_.output();
  if (action == "isready") {
    out.line("readyok");
  } else if (action == ".") {
    // stat01: centiseconds, nodes, depth, moves left and in all, the move.
    const Searcher::Progress p = engine_.searcher().progress();
    out.line("stat01: " + std::to_string(static_cast<std::int64_t>(p.seconds * 100)) + " " +
             std::to_string(p.totalNodes) + " " + std::to_string(p.depth) + " " +
             std::to_string(p.moveCount - p.movesSearched) + " " + std::to_string(p.moveCount) +
             " " + (p.move ? uciMoveText(p.move) : std::string("none")));
  } else if (action == "hint") {
    if (const Move best = engine_.searcher().bestSoFar()) out.line("Hint: " + uciMoveText(best));
  } else if (action == "bk") {
    writeBookChoices(engine_);
  } else if (action.starts_with("hit")) {
    hit_ = true;
    how_ = Listening::Move;
    // The hit may end the search instead (a draw to claim).
    if (onHit_ && !onHit_(action.size() > 4 ? std::string_view(action).substr(4) : "")) {
      stopped_ = true;
    }
  } else {
    // The clock's lines and pings, heard while pondering, run as they would
    // have.
    runCommand(engine_, action);
  }
}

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
  if (equalsIgnoringCase(name, "MultiPV")) {
    engine.multiPv = std::clamp(readInteger(value), 1, kMaxMultiPv);
    return true;
  }
  if (equalsIgnoringCase(name, "UCI_LimitStrength")) {
    engine.limitStrength = isOn(value);
    return true;
  }
  if (equalsIgnoringCase(name, "UCI_Elo")) {
    engine.elo = std::clamp(readInteger(value), kMinElo, kMaxElo);
    return true;
  }
  if (equalsIgnoringCase(name, "Ponder")) {
    engine.ponderOption = isOn(value);
    return true;
  }
  // xboard's name for useInternalOpeningBook.
  if (equalsIgnoringCase(name, "Book")) {
    bookEnabled = isOn(value);
    return true;
  }
  return false;
}

// --- xboard ---------------------------------------------------------------

// The engine's turn begins: the clock's line and the seconds of the move.
// Under the full rules, the claim of a draw the game has reached.
std::optional<std::string> claimedDraw(const Engine& engine) {
  return engine.fullRules() ? engine.drawClaim() : std::nullopt;
}

SearchLimits startTurn(const Call& call) {
  Engine& engine = call.engine;
  engine.timeControl.engineWhite = engine.board().whiteToMove();
  if (const auto share = engine.timeControl.clockShare()) {
    call.say("tl " + std::to_string(share->remaining) + " ml " + std::to_string(share->movesLeft) +
             " ic " + std::to_string(share->increment));
  }
  const std::int32_t seconds = engine.timeControl.secondsForMove();
  call.say("Searching during " + std::to_string(seconds) + " seconds.");
  SearchLimits limits = engine.forPlay(engine.timeControl.limitsForMove(seconds));
  // Kept back, as under UCI, for writing the move and the interface's latency.
  if (limits.hardLimit) {
    limits.hardLimit = std::max(0.0, *limits.hardLimit - engine.moveOverheadMs / 1000.0);
  }
  limits.multiPv = engine.multiPv;
  return limits;
}

// After the engine's own move: ponder on the reply it expects, when asked to.
void notePonder(const Call& call, bool moved) {
  Protocol& protocol = call.engine.protocol();
  protocol.ponderPending = moved && protocol.ponder && !protocol.force && !protocol.analyzing;
}

// The engine's turn, after a move received or on "go".
// Under the full rules a draw the game has reached is claimed instead of a
// move, and one the engine's move reaches right after it.
void takeEngineTurn(const Call& call) {
  Engine& engine = call.engine;
  if (const auto draw = claimedDraw(engine)) {
    engine.timeControl.engineWhite = engine.board().whiteToMove();
    call.say(*draw);
    return;
  }
  const SearchLimits limits = startTurn(call);
  const SearchWatch watch(engine, call.input, Listening::Move);
  const auto text = engine.playEngineMove(limits);
  call.say(text ? "move " + *text : engine.resultLine());
  const auto draw = text ? claimedDraw(engine) : std::nullopt;
  if (draw) call.say(*draw);
  notePonder(call, text && !draw);
}

// A ponder search on the reply the engine expects, which it plays as its
// turn when that reply comes; true then. Any other line ends it.
bool ponderOnExpectedReply(const Call& call) {
  Engine& engine = call.engine;
  const Move reply = engine.expectedReply();
  if (reply == kNoMove || (bookEnabled && engine.bookInStep())) return false;
  Board position(engine.board());
  position.doMove(reply);
  SearchLimits limits = engine.forPlay({});
  limits.ponder = true;
  limits.multiPv = engine.multiPv;
  bool claimed = false;
  SearchWatch watch(engine, call.input, Listening::Ponder, reply, [&](std::string_view text) {
    // The reply came: it is played, and the search goes on as the engine's
    // turn, its clock counting from here, unless the reply gives a draw to
    // claim.
    call.say("user has moved:" + std::string(text));
    engine.playUserMove(text);
    if (const auto draw = claimedDraw(engine)) {
      call.say(*draw);
      claimed = true;
      return false;
    }
    engine.searcher().ponderHit(startTurn(call));
    return true;
  });
  const Move move = engine.searchOnly(position, limits);
  watch.waitForStop();
  if (!watch.hit()) return false;
  if (claimed) return true;
  call.say(move != kNoMove ? "move " + engine.playSearchedMove(move) : engine.resultLine());
  const auto draw = move != kNoMove ? claimedDraw(engine) : std::nullopt;
  if (draw) call.say(*draw);
  notePonder(call, move != kNoMove && !draw);
  return true;
}

// Analysis of the position on the board until a line comes that it does
// not answer itself; nothing it prints reads as a move.
void analyse(const Call& call) {
  Engine& engine = call.engine;
  if (!engine.hasLegalMove()) return;
  SearchLimits limits;
  limits.infinite = true;
  limits.multiPv = engine.multiPv;
  Board position(engine.board());
  const bool post = engine.searcher().showThinking;
  engine.setPost(true);
  SearchWatch watch(engine, call.input, Listening::Analysis);
  engine.searchOnly(position, limits);
  watch.waitForStop();
  engine.setPost(post);
}

// What the engine does between commands in xboard mode: analyse, or ponder
// after its own move.
void idle(const Call& call) {
  Protocol& protocol = call.engine.protocol();
  while (call.input) {
    if (protocol.analyzing) {
      analyse(call);
      return;
    }
    if (!protocol.ponderPending) return;
    protocol.ponderPending = false;
    if (!ponderOnExpectedReply(call)) return;
  }
}

void playReceivedMove(const Call& call, std::string_view text) {
  Engine& engine = call.engine;
  call.say("user has moved:" + std::string(text));
  if (!engine.playUserMove(text)) {
    call.say("Illegal move: " + std::string(text));
    return;
  }
  if (engine.protocol().force || engine.protocol().analyzing) {
    // No "time" comes for a move played in force mode, whichever side made it.
    engine.timeControl.noteUncountedMove(!engine.board().whiteToMove(), 1);
  } else {
    takeEngineTurn(call);
  }
}

// The book's next moves, indented, then an empty line.
void writeBookChoices(Engine& engine) {
  const auto choices = engine.bookChoices();
  int total = 0;
  for (const auto& c : choices) total += c.lines;
  std::string text;
  for (const auto& c : choices) {
    text += " " + c.san + " " + std::to_string(c.lines) + (c.lines == 1 ? " line, " : " lines, ") +
            std::to_string((c.lines * 100 + total / 2) / total) + "%\n";
  }
  if (choices.empty()) text = " no book moves\n";
  engine.output().lines(text + "\n");
}

bool protover(const Call& call) {
  const Engine& engine = call.engine;
  const auto check = [](bool on) { return on ? "1" : "0"; };
  call.engine.output().lines(
      std::string("feature setboard=1\n"
                  "feature analyze=1\n"
                  "feature usermove=1\n"
                  "feature time=1\n"
                  "feature draw=0\n"
                  "feature sigint=0\n"
                  "feature sigterm=0\n"
                  "feature myname=\"Tolvarine 0.26 KX\"\n"
                  "feature colors=0\n"
                  "feature reuse=0\n"
                  "feature ping=1\n") +
      "feature option=\"Book -check " + check(bookEnabled) + "\"\n" +
      "feature option=\"Book Variety -check " + check(engine.bookVariety()) + "\"\n" +
      "feature option=\"Full Rules -check " + check(engine.fullRules()) + "\"\n" +
      "feature option=\"MultiPV -spin " + std::to_string(engine.multiPv) + " 1 " +
      std::to_string(kMaxMultiPv) + "\"\n" + "feature option=\"Move Overhead -spin " +
      std::to_string(engine.moveOverheadMs) + " 0 " + std::to_string(kMaxMoveOverheadMs) + "\"\n" +
      "feature option=\"UCI_LimitStrength -check " + check(engine.limitStrength) + "\"\n" +
      "feature option=\"UCI_Elo -spin " + std::to_string(engine.elo) + " " +
      std::to_string(kMinElo) + " " + std::to_string(kMaxElo) + "\"\n" + "feature done=1\n");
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
    {"hard", [](const Call& c) { return c.engine.protocol().ponder = true, true; }},
    {"easy", [](const Call& c) { return c.engine.protocol().ponder = false, true; }},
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
    {"new",
     [](const Call& c) {
       // Interfaces rely on "new" leaving force mode: one that sends "force"
       // before "new" then expects the reply to its first move.
       c.engine.protocol().force = false;
       c.engine.setPosition(kInitialPosition);
       c.engine.resetBook();
       c.engine.timeControl.depthLimit = 0;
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

// What a "go" asks beyond the clock.
struct GoRequest {
  UciGo clock;
  bool ponder = false;
  std::optional<std::uint64_t> nodes;
  std::vector<Move> searchMoves;
};

// The figures of a "go", for the side to move; each holds for this move only,
// and a figure without its number ends the reading. "searchmoves" takes the
// moves of the position that follow it.
GoRequest readGo(Engine& engine, TokenReader& tokens, bool white) {
  GoRequest request;
  UciGo& go = request.clock;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) {
    if (t == "infinite") {
      go.infinite = true;
      continue;
    }
    if (t == "ponder") {
      request.ponder = true;
      continue;
    }
    if (t == "searchmoves") {
      for (;;) {
        TokenReader ahead = tokens;
        const std::string_view text = ahead.next();
        const Move move = text.empty() ? kNoMove : engine.moveFromText(text);
        if (move == kNoMove) break;
        request.searchMoves.push_back(move);
        tokens = ahead;
      }
      continue;
    }
    if (t == "nodes") {
      const std::string_view value = tokens.next();
      if (value.empty()) break;
      request.nodes = static_cast<std::uint64_t>(std::max(readInteger(value), std::int32_t{0}));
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
  return request;
}

bool uciGo(const Call& call) {
  Engine& engine = call.engine;
  const GoRequest go = readGo(engine, call.tokens, engine.board().whiteToMove());
  SearchLimits limits = uciLimits(go.clock, engine.moveOverheadMs);
  limits.multiPv = engine.multiPv;
  limits.nodes = go.nodes;
  limits.searchMoves = go.searchMoves;
  limits = engine.forPlay(std::move(limits));
  SearchLimits pondering = limits;
  pondering.ponder = go.ponder;
  const Listening how = go.ponder           ? Listening::Ponder
                        : go.clock.infinite ? Listening::Infinite
                                            : Listening::Move;
  // On "ponderhit" the search goes on with the clock of this "go".
  SearchWatch watch(engine, call.input, how, kNoMove,
                    [&](std::string_view) { return engine.searcher().ponderHit(limits), true; });
  const auto text = engine.playEngineMove(pondering);
  watch.waitForStop();
  std::string reply = "bestmove " + (text ? *text : std::string("0000"));
  if (const Move expected = engine.expectedReply(); text && engine.ponderOption && expected) {
    reply += " ponder " + uciMoveText(expected);
  }
  call.say(reply);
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
  const Call call{engine, tokens, input};
  if (keyword.empty()) {
    // Nothing to run; an analysis it may have interrupted goes on.
    if (engine.protocol().mode == ProtocolMode::Xboard) idle(call);
    return true;
  }
  if (engine.protocol().mode == ProtocolMode::Uci) {
    const Handler handler = find(kUciCommands, keyword);
    return handler ? handler(call) : true;
  }
  if (const Handler handler = find(kXboardCommands, keyword)) {
    if (!handler(call)) return false;
  } else if (looksLikeMoveText(keyword)) {
    // Protocol 1 interfaces and people at a terminal send moves bare.
    playReceivedMove(call, keyword);
  }
  idle(call);
  return true;
}

}  // namespace tolvarine
