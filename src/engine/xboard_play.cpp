// The xboard dialogue's searches: the engine's turn, pondering on the reply
// it expects, and analysis.
#include <algorithm>
#include <string>

#include "engine/limits.h"
#include "engine/listener.h"
#include "engine/report.h"
#include "engine/xboard.h"
#include "engine/xboard_session.h"
#include "notation/can_move_parser.h"
#include "search/searcher.h"

namespace tolvarine {

namespace {

// Under the full rules, the claim of a draw the game has reached.
std::optional<std::string> claimedDraw(const Engine& engine) {
  return engine.fullRulesInForce() ? engine.game().drawClaim() : std::nullopt;
}

// The engine's turn begins: the clock's line and the seconds of the move.
SearchLimits startTurn(const Call& call) {
  Engine& engine = call.engine;
  call.xboard.clock.engineWhite = engine.game().board().whiteToMove();
  const XboardTurn turn = xboardTurn(call.xboard.clock, call.xboard.depthLimit, engine.settings());
  if (turn.share) {
    // Whole seconds, as the lines have always shown them.
    call.say("tl " + std::to_string(turn.share->remainingMs / 1000) + " ml " +
             std::to_string(turn.share->movesLeft) + " ic " +
             std::to_string(turn.share->incrementMs / 1000));
  }
  call.say("Searching during " + std::to_string(turn.seconds) + " seconds.");
  return engine.forPlay(turn.limits);
}

// After the engine's own move: ponder on the reply it expects, when asked to.
void notePonder(const Call& call, bool moved) {
  XboardSession& session = call.xboard;
  session.ponderPending = moved && session.ponder && !session.force && !session.analyzing;
}

// What a search serves of the lines it takes in xboard mode.
bool serveXboard(const Call& call, Heard heard, std::string_view line) {
  Engine& engine = call.engine;
  switch (heard) {
    case Heard::Progress: {
      // stat01: centiseconds, nodes, depth, moves left and in all, the move.
      const Searcher::Progress p = engine.searcher().progress();
      call.say("stat01: " + std::to_string(static_cast<std::int64_t>(p.seconds * 100)) + " " +
               std::to_string(p.totalNodes) + " " + std::to_string(p.depth) + " " +
               std::to_string(p.moveCount - p.movesSearched) + " " + std::to_string(p.moveCount) +
               " " + (p.move ? engine.moveText(p.move) : std::string("none")));
      return true;
    }
    case Heard::Hint:
      if (const Move best = engine.searcher().bestSoFar())
        call.say("Hint: " + engine.moveText(best));
      return true;
    case Heard::BookMoves:
      engine.output().lines(bookChoicesText(engine.bookChoices()));
      return true;
    case Heard::Clock: {
      // Heard while pondering, and served as between searches; "otim" the
      // engine has no use for.
      TokenReader tokens(lineText(line));
      const std::string_view keyword = tokens.next();
      if (keyword == "time") call.xboard.reportTime(engine, tokens.next());
      if (keyword == "ping") answerPing(engine.output(), tokens.next());
      return true;
    }
    default: return true;
  }
}

// A ponder search on the reply the engine expects, which it plays as its
// turn when that reply comes; true then. Any other line ends it. With the
// book on the reply is the book's, and a hit the book answers is answered
// from the book.
bool ponderOnExpectedReply(const Call& call) {
  Engine& engine = call.engine;
  const Move reply = engine.expectedReply();
  if (reply == kNoMove) return false;
  Board position(engine.game().board());
  position.doMove(reply);
  const SearchLimits limits = engine.forPlay(ponderLimits(engine.settings()));
  bool claimed = false;
  bool fromBook = false;
  const auto serve = [&](Heard heard, std::string_view line) {
    if (heard != Heard::Hit) return serveXboard(call, heard, line);
    // The reply came: it is played, and the search goes on as the engine's
    // turn, the time pondered counted toward it, unless the reply gives a
    // draw to claim.
    const std::string_view text = moveTextOf(line);
    call.say("user has moved:" + std::string(text));
    engine.playUserMove(text);
    if (const auto draw = claimedDraw(engine)) {
      call.say(*draw);
      claimed = true;
      return false;
    }
    if (engine.bookHasMove()) {
      fromBook = true;
      return false;
    }
    engine.searcher().ponderHit(startTurn(call));
    return true;
  };
  SearchListener listener(engine, call.input, Listening::Ponder, serve, [&](std::string_view text) {
    return engine.game().generatedMove(text) == reply;
  });
  const Move move = engine.searchOnly(position, limits);
  listener.waitForStop();
  if (!listener.hit()) return false;
  if (claimed) return true;
  if (fromBook) {
    takeEngineTurn(call);
    return true;
  }
  call.say(move != kNoMove ? "move " + engine.playSearchedMove(move) : engine.game().resultLine());
  const auto draw = move != kNoMove ? claimedDraw(engine) : std::nullopt;
  if (draw) call.say(*draw);
  notePonder(call, move != kNoMove && !draw);
  return true;
}

// Analysis of the position on the board until a line comes that it does
// not answer itself; nothing it prints reads as a move.
void analyse(const Call& call) {
  Engine& engine = call.engine;
  if (!engine.game().hasLegalMove()) return;
  Board position(engine.game().board());
  const bool post = engine.searcher().showThinking;
  engine.setPost(true);
  SearchListener listener(
      engine, call.input, Listening::Analysis,
      [&](Heard heard, std::string_view line) { return serveXboard(call, heard, line); });
  engine.searchOnly(position, analysisLimits(engine.settings()));
  listener.waitForStop();
  engine.setPost(post);
}

}  // namespace

void takeEngineTurn(const Call& call) {
  Engine& engine = call.engine;
  if (const auto draw = claimedDraw(engine)) {
    call.xboard.clock.engineWhite = engine.game().board().whiteToMove();
    call.say(*draw);
    return;
  }
  const SearchLimits limits = startTurn(call);
  const SearchListener listener(
      engine, call.input, Listening::Move,
      [&](Heard heard, std::string_view line) { return serveXboard(call, heard, line); });
  const auto text = engine.playEngineMove(limits);
  call.say(text ? "move " + *text : engine.game().resultLine());
  const auto draw = text ? claimedDraw(engine) : std::nullopt;
  if (draw) call.say(*draw);
  notePonder(call, text && !draw);
}

void xboardIdle(const Call& call) {
  XboardSession& session = call.xboard;
  while (call.input) {
    if (session.analyzing) {
      analyse(call);
      return;
    }
    if (!session.ponderPending) return;
    session.ponderPending = false;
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
  if (call.xboard.force || call.xboard.analyzing) {
    // No "time" comes for a move played in force mode, whichever side made it.
    call.xboard.clock.noteUncountedMove(!engine.game().board().whiteToMove(), 1);
  } else {
    takeEngineTurn(call);
  }
}

}  // namespace tolvarine
