#include "engine/commands.h"

#include <iostream>
#include <string>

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

void say(const std::string& line) { std::cout << line + "\n"; }

// xboard: the engine's turn, after a move received or on "go" / "analyze".
void takeEngineTurn(Engine& engine) {
  if (const auto share = engine.timeControl.clockShare()) {
    say("tl " + std::to_string(share->remaining) + " ml " + std::to_string(share->movesLeft) +
        " ic " + std::to_string(share->increment));
  }
  const std::int32_t seconds = engine.timeControl.secondsForMove();
  say("Searching during " + std::to_string(seconds) + " seconds.");
  const auto text = engine.playEngineMove(static_cast<float>(seconds),
                                          engine.timeControl.hardLimitSeconds(seconds));
  say(text ? "move " + *text : engine.resultLine());
}

void announceFeatures() {
  std::cout << "feature setboard=1\n"
               "feature analyze=0\n"
               "feature usermove=1\n"
               "feature time=1\n"
               "feature draw=0\n"
               "feature sigint=0\n"
               "feature sigterm=0\n"
               "feature myname=\"Tolvarine 0.26 KX\"\n"
               "feature colors=0\n"
               "feature reuse=0\n"
               "feature done=1\n";
}

void userMove(Engine& engine, TokenReader& tokens) {
  const std::string_view text = tokens.next();
  if (text.empty()) return;
  say("user has moved:" + std::string(text));
  if (!engine.playUserMove(text)) {
    say("Illegal move: " + std::string(text));
    return;
  }
  if (!engine.protocol().force) takeEngineTurn(engine);
}

void level(Engine& engine, TokenReader& tokens) {
  const std::string_view moves = tokens.next();
  const std::string_view base = tokens.next();
  const std::string_view increment = tokens.next();
  if (increment.empty()) return;
  engine.timeControl.setLevel(readInteger(moves), readBaseSeconds(base), readInteger(increment));
}

bool xboardCommand(Engine& engine, std::string_view keyword, TokenReader& tokens) {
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
    announceFeatures();
  } else if (keyword == "usermove") {
    userMove(engine, tokens);
  } else if (keyword == "setboard") {
    const std::string_view fen = tokens.remainder();
    if (!fen.empty() && !engine.setPosition(fen)) say("tellusererror Illegal position");
  } else if (keyword == "analyze") {
    bookEnabled = false;
    takeEngineTurn(engine);
  } else if (keyword == "go") {
    engine.protocol().force = false;
    takeEngineTurn(engine);
  } else if (keyword == "post") {
    engine.setPost(true);
  } else if (keyword == "nopost") {
    engine.setPost(false);
  } else if (keyword == "new") {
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
    if (!centiseconds.empty()) engine.timeControl.updateClock(readInteger(centiseconds));
  }
  return true;
}

void setOption(TokenReader& tokens) {
  tokens.next();  // "name", not examined
  const std::string_view name = tokens.next();
  tokens.next();  // "value", not examined
  const std::string_view value = tokens.next();
  if (value.empty() || !equalsIgnoringCase(name, "useInternalOpeningBook")) return;
  bookEnabled = !equalsIgnoringCase(value, "false");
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
      say("info string illegal position");
      return;
    }
  } else if (first != "moves") {
    if (!engine.setPosition(first)) {
      say("info string illegal position");
      return;
    }
    tokens.next();
  }
  if (engine.isInitialPosition()) engine.resetBook();
  for (std::string_view t = tokens.next(); !t.empty(); t = tokens.next()) engine.playUserMove(t);
}

bool uciCommand(Engine& engine, std::string_view keyword, TokenReader& tokens) {
  if (keyword == "xboard") {
    engine.protocol().enterXboardMode();
  } else if (keyword == "benchmark") {
    engine.benchmark();
  } else if (keyword == "show") {
    engine.showBoard();
  } else if (keyword == "uci") {
    engine.protocol().enterUciMode();
  } else if (keyword == "isready") {
    say("readyok");
  } else if (keyword == "setoption") {
    setOption(tokens);
  } else if (keyword == "position") {
    position(engine, tokens);
  } else if (keyword == "go") {
    // The budget is fixed; the clock figures a UCI "go" carries are not read.
    // The 10 seconds promised hold on the wall clock too.
    const auto text = engine.playEngineMove(10.0f, 10.0);
    say("bestmove " + (text ? *text : std::string("0000")));
  } else if (keyword == "quit") {
    return false;
  }
  return true;
}

}  // namespace

bool runCommand(Engine& engine, std::string_view line) {
  // A NUL byte ends the line's text.
  line = line.substr(0, line.find('\0'));
  TokenReader tokens(line);
  const std::string_view keyword = tokens.next();
  if (keyword.empty()) return true;
  if (engine.protocol().mode == ProtocolMode::Uci) return uciCommand(engine, keyword, tokens);
  return xboardCommand(engine, keyword, tokens);
}

}  // namespace tolvarine
