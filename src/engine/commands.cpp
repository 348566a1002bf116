#include "engine/commands.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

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

// Hears the interface while the engine searches: "stop" (UCI) or "?"
// (xboard) wants the move now, and "isready" is answered at once; every
// other line waits for the move. Nothing ends an infinite search but a stop,
// "quit" or the end of input.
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
    input_->look([&](std::string_view line) {
      const std::string_view keyword = keywordOf(line);
      if (uci && keyword == "isready") {
        engine_.output().line("readyok");
        return CommandInput::Verdict::Take;
      }
      if (keyword == (uci ? "stop" : "?")) {
        stopped_ = true;
        return CommandInput::Verdict::TakeAndStop;
      }
      if (infinite_ && keyword == "quit") {
        stopped_ = true;
        return CommandInput::Verdict::KeepAndStop;
      }
      return CommandInput::Verdict::Keep;
    });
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
};

// xboard: the engine's turn, after a move received or on "go" / "analyze".
void takeEngineTurn(Engine& engine, CommandInput* input) {
  engine.timeControl.engineWhite = engine.board().whiteToMove();
  if (const auto share = engine.timeControl.clockShare()) {
    engine.output().line("tl " + std::to_string(share->remaining) + " ml " +
                         std::to_string(share->movesLeft) + " ic " +
                         std::to_string(share->increment));
  }
  const std::int32_t seconds = engine.timeControl.secondsForMove();
  engine.output().line("Searching during " + std::to_string(seconds) + " seconds.");
  const SearchWatch watch(engine, input, false);
  const auto text = engine.playEngineMove(static_cast<float>(seconds),
                                          engine.timeControl.hardLimitSeconds(seconds));
  engine.output().line(text ? "move " + *text : engine.resultLine());
}

void announceFeatures(Output& output) {
  output.lines(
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
      "feature done=1\n");
}

void userMove(Engine& engine, TokenReader& tokens, CommandInput* input) {
  const std::string_view text = tokens.next();
  if (text.empty()) return;
  engine.output().line("user has moved:" + std::string(text));
  if (!engine.playUserMove(text)) {
    engine.output().line("Illegal move: " + std::string(text));
    return;
  }
  if (engine.protocol().force) {
    // No "time" comes for a move played in force mode, whichever side made it.
    engine.timeControl.noteUncountedMove(!engine.board().whiteToMove(), 1);
  } else {
    takeEngineTurn(engine, input);
  }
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

void level(Engine& engine, TokenReader& tokens) {
  const std::string_view moves = tokens.next();
  const std::string_view base = tokens.next();
  const std::string_view increment = tokens.next();
  if (increment.empty()) return;
  engine.timeControl.setLevel(readInteger(moves), readBaseSeconds(base), readInteger(increment));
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
  return false;
}

void setOption(Engine& engine, TokenReader& tokens) {
  const std::string_view line = tokens.remainder();
  // The book's option keeps its old reading: four tokens, of which the first
  // and the third are not examined.
  TokenReader words(line);
  words.next();
  const std::string_view name = words.next();
  words.next();
  const std::string_view value = words.next();
  if (equalsIgnoringCase(name, "useInternalOpeningBook")) {
    if (!value.empty()) bookEnabled = !equalsIgnoringCase(value, "false");
    return;
  }
  // Other names may be several words: "name" WORDS... "value" VALUE.
  TokenReader parts(line);
  if (parts.next() != "name") return;
  std::string longName;
  for (std::string_view t = parts.next(); !t.empty(); t = parts.next()) {
    if (t == "value") {
      applyOption(engine, longName, parts.next());
      return;
    }
    if (!longName.empty()) longName += ' ';
    longName += t;
  }
}

// xboard "option NAME=VALUE", for the options announced with "feature option".
void xboardOption(Engine& engine, std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return;
  applyOption(engine, text.substr(0, equals), text.substr(equals + 1));
}

bool xboardCommand(Engine& engine, std::string_view keyword, TokenReader& tokens,
                   CommandInput* input) {
  if (keyword == "xboard") {
    engine.protocol().enterXboardMode();
  } else if (keyword == "uci") {
    engine.protocol().enterUciMode();
  } else if (keyword == "quit") {
    return false;
  } else if (keyword == "benchmark") {
    engine.benchmark();
  } else if (keyword == "show") {
    engine.showBoard();
  } else if (keyword == "showmoves") {
    engine.showMoves();
  } else if (keyword == "protover") {
    announceFeatures(engine.output());
  } else if (keyword == "usermove") {
    userMove(engine, tokens, input);
  } else if (keyword == "setboard") {
    const std::string_view fen = tokens.remainder();
    if (!fen.empty() && !engine.setPosition(fen))
      engine.output().line("tellusererror Illegal position");
  } else if (keyword == "analyze") {
    bookEnabled = false;
    takeEngineTurn(engine, input);
  } else if (keyword == "go") {
    engine.protocol().force = false;
    takeEngineTurn(engine, input);
  } else if (keyword == "post") {
    engine.setPost(true);
  } else if (keyword == "nopost") {
    engine.setPost(false);
  } else if (keyword == "new") {
    // Interfaces rely on "new" leaving force mode: one that sends "force"
    // before "new" then expects the reply to its first move.
    engine.protocol().force = false;
    engine.setPosition(kInitialPosition);
    engine.resetBook();
  } else if (keyword == "force") {
    engine.protocol().force = true;
  } else if (keyword == "level") {
    level(engine, tokens);
  } else if (keyword == "st") {
    const std::string_view seconds = tokens.next();
    if (!seconds.empty()) engine.timeControl.setFixedTime(readInteger(seconds));
  } else if (keyword == "time") {
    const std::string_view centiseconds = tokens.next();
    if (!centiseconds.empty()) {
      engine.timeControl.countUncountedMoves(engine.board().whiteToMove());
      engine.timeControl.updateClock(readInteger(centiseconds));
    }
  } else if (keyword == "undo") {
    engine.takeBack(1);
  } else if (keyword == "remove") {
    engine.takeBack(2);
  } else if (keyword == "ping") {
    // Commands run in order, so the answer follows all that came before.
    const std::string_view id = tokens.next();
    if (!id.empty()) engine.output().line("pong " + std::string(id));
  } else if (keyword == "option") {
    xboardOption(engine, tokens.remainder());
  } else if (looksLikeMoveText(keyword)) {
    // Protocol 1 interfaces and people at a terminal send moves bare.
    TokenReader move(keyword);
    userMove(engine, move, input);
  }
  return true;
}

void position(Engine& engine, TokenReader& tokens) {
  const std::string_view first = tokens.next();
  if (first.empty()) return;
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
    if (fen.empty()) return;
    if (!engine.setPosition(fen)) {
      engine.output().line("info string illegal position");
      return;
    }
  } else if (first != "moves") {
    if (!engine.setPosition(first)) {
      engine.output().line("info string illegal position");
      return;
    }
    tokens.next();
  }
  if (engine.isInitialPosition()) engine.resetBook();
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) engine.playUserMove(t);
}

// UCI "go": the figures it carries hold for this move only. Without any, the
// budget is the fixed 10 seconds; movetime is the budget and the hard limit
// as given; a clock is shared out as the xboard clock is, within those 10
// seconds; depth ends the deepening; infinite lifts every time limit.
void uciGo(Engine& engine, TokenReader& tokens, CommandInput* input) {
  constexpr double kFixedSeconds = 10.0;
  const bool white = engine.board().whiteToMove();
  std::optional<std::int32_t> clock, moveTime;
  std::int32_t increment = 0, movesToGo = 0, depth = 0;
  bool infinite = false;
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) {
    if (t == "infinite") {
      infinite = true;
      continue;
    }
    const bool known = t == "wtime" || t == "btime" || t == "winc" || t == "binc" ||
                       t == "movestogo" || t == "movetime" || t == "depth";
    if (!known) continue;
    const std::string_view value = tokens.next();
    if (value.empty()) break;
    const std::int32_t n = readInteger(value);
    if (t == (white ? "wtime" : "btime")) clock = n;
    if (t == (white ? "winc" : "binc")) increment = n;
    if (t == "movestogo") movesToGo = n;
    if (t == "movetime") moveTime = n;
    if (t == "depth") depth = std::max(n, std::int32_t{1});
  }

  MoveTime time{static_cast<float>(kFixedSeconds), kFixedSeconds};
  if (moveTime) {
    time = {static_cast<float>(*moveTime / 1000.0), *moveTime / 1000.0};
  } else if (clock) {
    time = uciClockTime(*clock, increment, movesToGo, kFixedSeconds);
  }
  if (infinite) {
    time = {std::numeric_limits<float>::infinity(), std::numeric_limits<double>::infinity()};
  }
  SearchWatch watch(engine, input, infinite);
  const auto text = engine.playEngineMove(time.budget, time.hardLimit, depth);
  watch.waitForStop();
  engine.output().line("bestmove " + (text ? *text : std::string("0000")));
}

bool uciCommand(Engine& engine, std::string_view keyword, TokenReader& tokens,
                CommandInput* input) {
  if (keyword == "xboard") {
    engine.protocol().enterXboardMode();
  } else if (keyword == "benchmark") {
    engine.benchmark();
  } else if (keyword == "show") {
    engine.showBoard();
  } else if (keyword == "uci") {
    engine.protocol().enterUciMode();
  } else if (keyword == "isready") {
    engine.output().line("readyok");
  } else if (keyword == "setoption") {
    setOption(engine, tokens);
  } else if (keyword == "position") {
    position(engine, tokens);
  } else if (keyword == "go") {
    uciGo(engine, tokens, input);
  } else if (keyword == "quit") {
    return false;
  }
  return true;
}

}  // namespace

bool runCommand(Engine& engine, std::string_view line, CommandInput* input) {
  // A NUL byte ends the line's text.
  line = line.substr(0, line.find('\0'));
  TokenReader tokens(line);
  const std::string_view keyword = tokens.next();
  if (keyword.empty()) return true;
  if (engine.protocol().mode == ProtocolMode::Uci) {
    return uciCommand(engine, keyword, tokens, input);
  }
  return xboardCommand(engine, keyword, tokens, input);
}

}  // namespace tolvarine
