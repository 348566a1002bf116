// The strong search as an interface drives it: pondering, infinite analysis
// and xboard's analysis mode. Each step waits for the reply it needs.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "engine_pipe.h"

namespace {

using tolvarine::testing::EnginePipe;

void startStrongUci(EnginePipe& engine) {
  engine.send("uci");
  engine.send("setoption name Ponder value true");
  engine.send("setoption name Strong Search value true");
  ASSERT_TRUE(engine.until("uciok"));
}

TEST(StrongSearchPipe, UciPondersOnTheExpectedReplyUntilPonderhit) {
  EnginePipe engine;
  startStrongUci(engine);
  engine.send("position startpos moves e2e4");
  engine.send("go depth 8");
  const auto best = engine.until("bestmove ");
  ASSERT_TRUE(best);
  ASSERT_EQ(best->size(), 25u) << *best;  // "bestmove e7e5 ponder g1f3"
  const std::string move = best->substr(9, 4), reply = best->substr(21, 4);
  engine.send("position startpos moves e2e4 " + move + " " + reply);
  engine.send("go ponder wtime 2000 btime 2000");
  // Deeper than the described search goes in the same time.
  ASSERT_TRUE(engine.until("info depth 10 "));
  engine.send("ponderhit");
  const auto played = engine.until("bestmove ");
  ASSERT_TRUE(played);
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

TEST(StrongSearchPipe, UciInfiniteSearchRunsUntilStop) {
  EnginePipe engine;
  startStrongUci(engine);
  engine.send("position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
  engine.send("go infinite");
  ASSERT_TRUE(engine.until("info depth 1 score mate 1 "));
  // A proved mate does not end an infinite search.
  ASSERT_TRUE(engine.until("info depth 6 "));
  engine.send("stop");
  EXPECT_EQ(engine.until("bestmove "), "bestmove h5f7");
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

TEST(StrongSearchPipe, XboardAnalysisGoesDeepAndExitEndsIt) {
  EnginePipe engine({"-strong"});
  engine.send("xboard");
  engine.send("protover 2");
  ASSERT_TRUE(engine.until("feature done=1"));
  engine.send("post");
  engine.send("analyze");
  ASSERT_TRUE(engine.until("12 "));
  engine.send("exit");
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
  EXPECT_FALSE(engine.saw("move "));
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
}

}  // namespace

#endif
