// The engine as an interface sees it through a pipe: what it hears while it
// searches. Nothing here is timed; each step waits for the reply it needs
// and checks the order of what came.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine_pipe.h"

namespace {

using tolvarine::testing::EnginePipe;

void enterUci(EnginePipe& engine) {
  engine.send("uci");
  ASSERT_TRUE(engine.until("uciok"));
}

// Started in UCI mode, an infinite search under way and past depth 4, where
// the search listens.
void startInfiniteSearch(EnginePipe& engine, const std::string& position) {
  enterUci(engine);
  engine.send(position);
  engine.send("go infinite");
  ASSERT_TRUE(engine.until("info depth 5 "));
}

TEST(Listening, UciIsreadyIsAnsweredAndStopEndsAnInfiniteSearch) {
  EnginePipe engine;
  startInfiniteSearch(engine, "position startpos moves e2e4");
  engine.send("isready");
  ASSERT_TRUE(engine.until("readyok"));
  EXPECT_FALSE(engine.saw("bestmove"));
  engine.send("stop");
  const auto best = engine.until("bestmove ");
  ASSERT_TRUE(best);
  EXPECT_EQ(best->size(), 13u) << *best;  // "bestmove " and a move such as e7e5

  // The engine goes on serving: a command sent after the stop is run.
  engine.send("isready");
  EXPECT_TRUE(engine.until("readyok"));
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

TEST(Listening, AnInfiniteSearchThatEndsByItselfWaitsForStop) {
  EnginePipe engine;
  enterUci(engine);
  engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // mated: nothing to search
  engine.send("go infinite");
  ASSERT_TRUE(engine.until("info string **tolvarine mated**"));
  engine.send("isready");
  ASSERT_TRUE(engine.until("readyok"));
  EXPECT_FALSE(engine.saw("bestmove"));
  engine.send("stop");
  EXPECT_EQ(engine.until("bestmove"), "bestmove 0000");
}

TEST(Listening, EndOfInputAndQuitEndAnInfiniteSearch) {
  {
    EnginePipe engine;
    startInfiniteSearch(engine, "position startpos");
    engine.closeInput();
    EXPECT_TRUE(engine.until("bestmove "));
    EXPECT_EQ(engine.exitStatus(), 0);
  }
  {
    EnginePipe engine;
    startInfiniteSearch(engine, "position startpos");
    engine.send("quit");
    EXPECT_TRUE(engine.until("bestmove "));
    EXPECT_EQ(engine.exitStatus(), 0);
  }
}

// Move now, and a ping sent during the search answered after the move.
TEST(Listening, XboardMoveNowAndPingDuringASearch) {
  EnginePipe engine;
  engine.send("xboard");
  engine.send("protover 2");
  ASSERT_TRUE(engine.until("feature done=1"));
  EXPECT_TRUE(engine.saw("feature ping=1"));
  engine.send("st 1000");
  engine.send("usermove e2e4");
  ASSERT_TRUE(engine.until("5 "));  // a thinking line of depth 5
  engine.send("ping 7");
  engine.send("?");
  const auto move = engine.until("move ");
  ASSERT_TRUE(move);
  EXPECT_EQ(engine.line(), "pong 7");
  // "?" was taken by that search: the next one runs its course.
  engine.send("st 0");
  engine.send("go");
  EXPECT_TRUE(engine.until("move "));
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// A timed search ends by itself, and "quit" sent during it waits for the move.
TEST(Listening, QuitDuringATimedSearchLetsTheMoveFinish) {
  EnginePipe engine;
  enterUci(engine);
  engine.send("position startpos");
  engine.send("go depth 5");
  engine.send("quit");
  const auto best = engine.until("bestmove ");
  ASSERT_TRUE(best);
  EXPECT_TRUE(engine.saw("info depth 5 "));
  EXPECT_FALSE(engine.saw("info depth 6 "));
  EXPECT_EQ(engine.exitStatus(), 0);
}

// The index of the first line read that starts with `prefix`; -1 if none.
int indexOf(const EnginePipe& engine, const std::string& prefix, int from = 0) {
  const auto& lines = engine.lines();
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].rfind(prefix, 0) == 0) return i;
  }
  return -1;
}

// A search whose last iteration is known whatever the speed of the build
// (the time given never ends it first): the lines sent behind it must not
// cut it short.
constexpr const char* kDeepSearch = "go depth 6 movetime 600000";

// "stop" ends the search it follows: the one a second "go" started, not the
// one running when it arrived.
TEST(LookAhead, StopBehindASecondGoIsForTheSecondSearch) {
  EnginePipe engine;
  enterUci(engine);
  engine.send("position startpos");
  engine.send(kDeepSearch);
  engine.send("position startpos moves e2e4");
  engine.send("go infinite");
  engine.send("stop");
  const auto first = engine.until("bestmove ");
  ASSERT_TRUE(first);
  EXPECT_TRUE(engine.saw("info depth 6 ")) << "the first search was cut short";
  const int firstEnd = static_cast<int>(engine.lines().size());
  ASSERT_TRUE(engine.until("bestmove ")) << "the second search never heard its stop";
  EXPECT_GE(indexOf(engine, "info depth ", firstEnd), 0);
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

// "quit" behind a second "go": the timed search leaves it, and the infinite
// search after it hears it.
TEST(LookAhead, QuitBehindASecondGoEndsTheInfiniteSearch) {
  EnginePipe engine;
  enterUci(engine);
  engine.send("position startpos");
  engine.send(kDeepSearch);
  engine.send("position startpos moves e2e4");
  engine.send("go infinite");
  engine.send("quit");
  ASSERT_TRUE(engine.until("bestmove "));
  EXPECT_TRUE(engine.saw("info depth 6 "));
  ASSERT_TRUE(engine.until("bestmove ")) << "the infinite search never heard quit";
  EXPECT_EQ(engine.exitStatus(), 0);
}

// "readyok" comes after every command sent before its "isready" has run:
// behind setoption or position during a search, and behind a second go.
TEST(LookAhead, IsreadyIsAnsweredInItsTurn) {
  const struct {
    std::vector<std::string> between;  // sent between the search and isready
    int bestmovesBefore;               // bestmove lines due before readyok
  } cases[] = {
      {{"setoption name useInternalOpeningBook value true"}, 1},
      {{"position startpos moves e2e4"}, 1},
      {{"position startpos moves e2e4", "go depth 2"}, 2},
      {{}, 0},  // nothing before it waits: answered during the search
  };
  for (const auto& c : cases) {
    EnginePipe engine;
    enterUci(engine);
    engine.send("position startpos");
    engine.send(kDeepSearch);
    for (const auto& line : c.between) engine.send(line);
    engine.send("isready");
    ASSERT_TRUE(engine.until("readyok"));
    int bestmoves = 0;
    for (const auto& line : engine.lines()) bestmoves += line.rfind("bestmove ", 0) == 0;
    EXPECT_EQ(bestmoves, c.bestmovesBefore) << c.between.size();
    engine.send("quit");
    EXPECT_EQ(engine.exitStatus(), 0);
  }
}

// A burst closed right behind it: the end of the input stops the search
// only once every line that came before it has been served.
TEST(Listening, EndOfInputComesAfterTheLinesBeforeIt) {
  constexpr int kLines = 100000;
  {
    EnginePipe engine;
    enterUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.until("info depth 4 "));
    std::thread burst([&] {
      for (int i = 0; i < kLines; ++i) engine.send("isready");
      engine.send("stop");
      engine.closeInput();
    });
    int ready = 0;
    std::optional<std::string> line;
    while ((line = engine.line()) && !line->starts_with("bestmove")) ready += *line == "readyok";
    burst.join();
    EXPECT_TRUE(line) << "no bestmove";
    EXPECT_EQ(ready, kLines);
  }
  {
    EnginePipe engine;
    engine.send("xboard");
    engine.send("analyze");
    std::thread burst([&] {
      for (int i = 0; i < kLines; ++i) engine.send(".");
      engine.closeInput();
    });
    int stats = 0;
    while (const auto line = engine.line()) stats += line->starts_with("stat01");
    burst.join();
    EXPECT_EQ(stats, kLines);
  }
}

}  // namespace

#endif
