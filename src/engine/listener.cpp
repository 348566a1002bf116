#include "engine/listener.h"

#include "engine/engine.h"
#include "engine/tokens.h"

namespace tolvarine {

namespace {

// A line after which what follows is meant for another search: one that
// starts a search, or changes the protocol the rest is read in.
bool startsAnotherSearch(bool uci, std::string_view keyword) {
  if (keyword == (uci ? "xboard" : "uci") || keyword == "go") return true;
  return !uci && (keyword == "usermove" || keyword == "analyze" || looksLikeMoveText(keyword));
}

}  // namespace

std::string_view moveTextOf(std::string_view line) {
  const std::string_view keyword = keywordOf(line);
  if (keyword != "usermove") return keyword;
  TokenReader tokens(line);
  tokens.next();
  return tokens.next();
}

// "stop" (UCI) or "?" (xboard) ends a search; "isready" is answered at once
// when every line before it has been served, else in its turn; in an
// infinite search "quit" ends it too. Every other line waits for the move,
// in order. A ponder search hears its hit and, in xboard, ends at any other
// line but the clock's and "ping"; an analysis ends at any line it does not
// answer itself.
Heard hear(Listening how, bool uci, bool waiting, std::string_view line,
           const std::function<bool(std::string_view)>& isExpected) {
  const std::string_view keyword = keywordOf(line);
  if (keyword.empty()) return Heard::Nothing;
  if (how == Listening::Analysis) {
    if (keyword == ".") return Heard::Progress;
    if (keyword == "hint") return Heard::Hint;
    if (keyword == "bk") return Heard::BookMoves;
    return Heard::StopBefore;
  }
  if (how == Listening::Ponder && !uci) {
    // What an interface sends before the opponent's move (cutechess pings
    // first): nothing waits on the ponder search, so all of it is served
    // at once.
    if (keyword == "time" || keyword == "otim" || keyword == "ping") return Heard::Clock;
    const std::string_view move = moveTextOf(line);
    if (looksLikeMoveText(move) && isExpected && isExpected(move)) return Heard::Hit;
    return Heard::StopBefore;
  }
  if (how == Listening::Ponder && keyword == "ponderhit") return Heard::Hit;
  if (keyword == (uci ? "stop" : "?")) return Heard::Stop;
  if (uci && keyword == "isready" && !waiting) return Heard::Ready;
  if (how != Listening::Move && keyword == "quit") return Heard::StopBefore;
  if (startsAnotherSearch(uci, keyword)) return Heard::NextSearch;
  return Heard::Waiting;
}

CommandInput::Verdict verdictOf(Heard heard, bool uci) {
  using Verdict = CommandInput::Verdict;
  switch (heard) {
    case Heard::Waiting: return Verdict::Leave;
    case Heard::NextSearch:
    case Heard::StopBefore: return Verdict::End;
    case Heard::Stop: return Verdict::TakeAndEnd;
    case Heard::Hit:
      // xboard's hit is the opponent's move: what follows is for the turn.
      return uci ? Verdict::Take : Verdict::TakeAndEnd;
    default: return Verdict::Take;
  }
}

SearchListener::SearchListener(Engine& engine, CommandInput* input, Listening how, Serve serve,
                               std::function<bool(std::string_view)> isExpected)
    : engine_(engine),
      input_(input),
      how_(how),
      serve_(std::move(serve)),
      isExpected_(std::move(isExpected)) {
  if (input_) engine_.listenDuringSearch([this] { return stopRequested(); });
}

SearchListener::~SearchListener() {
  if (input_) engine_.listenDuringSearch({});
}

bool SearchListener::stopRequested() {
  if (stopped_) return true;
  // Read before the look: the input's last lines arrive with its end, so
  // once it has ended this look sees every line that came before it.
  const bool ended = input_->ended();
  const bool uci = engine_.protocol().mode == ProtocolMode::Uci;
  bool waiting = false;  // a line before this one waits for the move
  std::vector<std::pair<Heard, std::string>> taken;
  input_->look(
      [&](std::string_view line) {
        const Heard heard = hear(how_, uci, waiting, line, isExpected_);
        const CommandInput::Verdict verdict = verdictOf(heard, uci);
        if (heard == Heard::Stop || heard == Heard::StopBefore) stopped_ = true;
        if (heard == Heard::Waiting) waiting = true;
        const bool takes =
            verdict == CommandInput::Verdict::Take || verdict == CommandInput::Verdict::TakeAndEnd;
        if (takes && heard != Heard::Nothing && heard != Heard::Stop) {
          taken.emplace_back(heard, line);
        }
        return verdict;
      },
      std::exchange(firstLook_, false));
  for (const auto& [heard, line] : taken) {
    if (heard == Heard::Hit) {
      hit_ = true;
      how_ = Listening::Move;
    }
    if (!serve_(heard, line) && heard == Heard::Hit) stopped_ = true;
  }
  if (how_ != Listening::Move && !stopped_ && ended) stopped_ = true;
  return stopped_;
}

void SearchListener::waitForStop() {
  if (!input_ || how_ == Listening::Move) return;
  while (!stopRequested() && how_ != Listening::Move) input_->waitForNews();
}

}  // namespace tolvarine
