// Pondering and analysis as an interface drives them through a pipe. Nothing
// here is timed: each step waits for the reply it needs and checks the order
// of what came.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine_pipe.h"

namespace {

using tolvarine::testing::EnginePipe;

int count(const EnginePipe& engine, const std::string& prefix) {
  int n = 0;
  for (const auto& line : engine.lines()) n += line.rfind(prefix, 0) == 0;
  return n;
}

void startUci(EnginePipe& engine) {
  engine.send("uci");
  engine.send("setoption name Ponder value true");
  ASSERT_TRUE(engine.until("uciok"));
}

// The expected reply comes with the move; "go ponder" searches on it until
// "ponderhit", then keeps the clock of its "go".
TEST(Pondering, UciPonderhitTurnsThePonderSearchIntoTheMove) {
  EnginePipe engine;
  startUci(engine);
  engine.send("position startpos moves e2e4");
  engine.send("go depth 3");
  const auto best = engine.until("bestmove ");
  ASSERT_TRUE(best);
  ASSERT_EQ(best->size(), 25u) << *best;  // "bestmove e7e5 ponder g1f3"
  const std::string move = best->substr(9, 4), reply = best->substr(21, 4);
  engine.send("position startpos moves e2e4 " + move + " " + reply);
  engine.send("go ponder movetime 200");
  ASSERT_TRUE(engine.until("info depth 6 "));
  EXPECT_EQ(count(engine, "bestmove "), 1) << "a ponder search answered by itself";
  engine.send("ponderhit");
  EXPECT_TRUE(engine.until("bestmove "));
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

TEST(Pondering, UciStopEndsAPonderSearchAndOneThatEndedWaits) {
  EnginePipe engine;
  startUci(engine);
  engine.send("position startpos");
  engine.send("go ponder wtime 1000 btime 1000");
  ASSERT_TRUE(engine.until("info depth 6 "));
  engine.send("stop");
  EXPECT_TRUE(engine.until("bestmove "));

  // Mated: nothing to search, yet no answer before the interface says, and
  // no word of the mate until the position is the game's, on the hit.
  for (const char* end : {"ponderhit", "stop"}) {
    engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    engine.send("go ponder");
    ASSERT_TRUE(engine.until("info string Analysed:0"));
    engine.send("isready");
    ASSERT_TRUE(engine.until("readyok"));
    const int answered = count(engine, "bestmove ");
    const int mated = count(engine, "info string **tolvarine mated**");
    engine.send(end);
    EXPECT_EQ(engine.until("bestmove "), "bestmove 0000");
    EXPECT_EQ(count(engine, "bestmove "), answered + 1);
    EXPECT_EQ(count(engine, "info string **tolvarine mated**"),
              mated + (end == std::string("ponderhit") ? 1 : 0))
        << end;
  }
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// The engine's notation of the second move of its last thinking line before
// "move ...": the reply it expects (e4xd5 is e4d5). Empty if none.
std::string expectedReply(const EnginePipe& engine) {
  std::string thinking;
  for (const auto& line : engine.lines()) {
    if (!line.empty() && line[0] >= '1' && line[0] <= '9') thinking = line;
    if (line.rfind("move ", 0) == 0) break;
  }
  std::vector<std::string> words;
  for (std::size_t at = 0; at < thinking.size();) {
    const std::size_t end = std::min(thinking.find(' ', at), thinking.size());
    if (end > at) words.push_back(thinking.substr(at, end - at));
    at = end + 1;
  }
  if (words.size() < 6 || words[5].size() != 5) return "";
  return words[5].substr(0, 2) + words[5].substr(3, 2);
}

// A thinking line's depth; 0 for any other line.
int depthOf(const std::string& line) {
  return !line.empty() && line[0] >= '1' && line[0] <= '9' ? std::stoi(line) : 0;
}

// The depth of the first thinking line still to come; 0 when "move" comes
// first.
int nextThinkingDepth(EnginePipe& engine) {
  while (const auto line = engine.line()) {
    if (depthOf(*line) > 0) return depthOf(*line);
    if (line->rfind("move ", 0) == 0) return 0;
  }
  return -1;
}

// xboard with pondering on, after the engine's answer to 1. e4.
void startXboardPondering(EnginePipe& engine) {
  engine.send("xboard");
  engine.send("protover 2");
  engine.send("hard");
  engine.send("st 1");
  engine.send("usermove e2e4");
  ASSERT_TRUE(engine.until("move "));
}

// After its move the engine ponders on the reply it expects, hearing the
// clock: that reply goes on with the ponder search, any other move starts
// afresh.
TEST(Pondering, XboardHitGoesOnMissStartsAfresh) {
  for (const bool hit : {true, false}) {
    EnginePipe engine;
    ASSERT_NO_FATAL_FAILURE(startXboardPondering(engine));
    const std::string reply = expectedReply(engine);
    ASSERT_EQ(reply.size(), 4u);
    ASSERT_TRUE(engine.until("5 "));  // pondering, past the shallow depths
    // As cutechess sends them: a ping, answered at once, and the clock.
    engine.send("ping 5");
    ASSERT_TRUE(engine.until("pong 5"));
    engine.send("time 6000");
    engine.send("otim 6000");
    const std::string sent = hit ? reply : (reply == "d2d4" ? "c2c4" : "d2d4");
    engine.send("usermove " + sent);
    ASSERT_TRUE(engine.until("user has moved:" + sent));
    ASSERT_TRUE(engine.until("Searching during 1 seconds."));
    const int depth = nextThinkingDepth(engine);
    if (hit) {
      EXPECT_NE(depth, 1) << "the ponder search started again";
    } else {
      EXPECT_EQ(depth, 1);
    }
    if (depth != 0) {
      EXPECT_TRUE(engine.until("move "));
    }
    engine.send("quit");
    EXPECT_EQ(engine.exitStatus(), 0);
  }
}

// With the book on the engine ponders on the book's reply, and a hit the
// book answers is answered from the book at once.
TEST(Pondering, XboardPondersWithTheBook) {
  EnginePipe engine({"-book"});
  ASSERT_NO_FATAL_FAILURE(startXboardPondering(engine));
  ASSERT_GT(nextThinkingDepth(engine), 0) << "no ponder search after a book move";
  engine.send("hint");
  const auto hint = engine.until("Hint: ");
  ASSERT_TRUE(hint);
  // The hint is the reply pondered on; after it the book has a move.
  engine.send("usermove " + hint->substr(6));
  ASSERT_TRUE(engine.until("user has moved:" + hint->substr(6)));
  ASSERT_TRUE(engine.until("Searching during 1 seconds."));
  EXPECT_EQ(nextThinkingDepth(engine), 0) << "the book's move was searched";
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// After a book line's last move, which leaves the book nothing to expect,
// the engine still expects a reply: xboard ponders on it, UCI names it.
TEST(Pondering, AfterTheBooksLastMove) {
  EnginePipe xboard({"-book"});
  xboard.send("xboard");
  xboard.send("protover 2");
  xboard.send("hard");
  xboard.send("post");
  xboard.send("st 1");
  xboard.send("usermove a2a3");
  ASSERT_EQ(xboard.until("move "), "move e7e5");
  EXPECT_GT(nextThinkingDepth(xboard), 0) << "no ponder search";
  xboard.send("quit");
  EXPECT_EQ(xboard.exitStatus(), 0);

  EnginePipe uci({"-book"});
  startUci(uci);
  uci.send("position startpos moves a2a3");
  uci.send("go");
  const auto best = uci.until("bestmove ");
  ASSERT_TRUE(best);
  EXPECT_TRUE(best->starts_with("bestmove e7e5 ponder ")) << *best;
  uci.send("quit");
  EXPECT_EQ(uci.exitStatus(), 0);
}

// A reply the engine expects that mates it (the full rules see mates): no
// result line comes while it ponders on it, only when the reply is played.
TEST(Pondering, XboardResultLineOnlyForThePositionOnTheBoard) {
  EnginePipe engine;
  engine.send("xboard");
  engine.send("protover 2");
  engine.send("option Full Rules=1");
  engine.send("hard");
  engine.send("post");
  engine.send("st 1");
  engine.send("setboard 8/8/8/8/8/6q1/P4k2/7K w - - 0 1");
  engine.send("go");
  ASSERT_TRUE(engine.until("move "));
  const std::string reply = expectedReply(engine);
  ASSERT_EQ(reply.size(), 4u);
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
  const auto results = [&] {
    return count(engine, "**tolvarine mated**") + count(engine, "0-1") + count(engine, "1-0") +
           count(engine, "1/2-1/2");
  };
  EXPECT_EQ(results(), 0);
  engine.send("usermove " + reply);
  EXPECT_TRUE(engine.until("**tolvarine mated**"));
  EXPECT_TRUE(engine.until("0-1 {Black mates}"));
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// A command ends the ponder search, which never ends by itself, and runs.
TEST(Pondering, XboardCommandEndsPondering) {
  EnginePipe engine;
  ASSERT_NO_FATAL_FAILURE(startXboardPondering(engine));
  ASSERT_TRUE(engine.until("5 "));
  engine.send("post");
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
  engine.send("easy");
  engine.send("usermove " + expectedReply(engine));
  ASSERT_TRUE(engine.until("Searching during 1 seconds."));
  EXPECT_EQ(nextThinkingDepth(engine), 1);
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// "exit" ends the analysis without a move; the engine is then in force mode.
TEST(Analysis, ExitDuringAnalysisPrintsNoMove) {
  EnginePipe engine;
  engine.send("xboard");
  engine.send("protover 2");
  engine.send("analyze");
  ASSERT_TRUE(engine.until("5 "));
  engine.send(".");
  ASSERT_TRUE(engine.until("stat01: "));
  engine.send("exit");
  engine.send("usermove e2e4");
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
  EXPECT_EQ(count(engine, "move "), 0);
  EXPECT_EQ(count(engine, "user has moved:e2e4"), 1);
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// The progress report counts and names legal moves only: here one, the
// king's capture of the queen, among three generated.
TEST(Analysis, ProgressCountsOnlyLegalMoves) {
  EnginePipe engine;
  engine.send("xboard");
  engine.send("protover 2");
  engine.send("setboard 6Qk/8/8/8/8/8/8/K7 b - - 1 1");
  engine.send("analyze");
  ASSERT_TRUE(engine.until("4 "));
  for (int i = 0; i < 60; ++i) engine.send(".");
  engine.send("exit");
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
  // "stat01: centiseconds nodes depth left total move"
  static const std::regex legalOnly("stat01: [0-9]+ [0-9]+ [0-9]+ [01] 1 h8g8");
  int reports = 0;
  for (const auto& line : engine.lines()) {
    if (!line.starts_with("stat01: ")) continue;
    ++reports;
    EXPECT_TRUE(std::regex_match(line, legalOnly)) << line;
  }
  EXPECT_EQ(reports, 60);
}

}  // namespace

#endif
