// The clock as an interface runs it: moves timed on the wall clock through
// the pipes. The engine stops its Move Overhead (30 ms) short of each limit,
// which is the margin that keeps its answers inside the windows below.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine_pipe.h"

#ifndef _WIN32

namespace tolvarine {
namespace {

using testing::EnginePipe;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Waits until the engine has served every command sent so far.
void settle(EnginePipe& engine) {
  engine.send("ping 1");
  ASSERT_TRUE(engine.until("pong 1"));
}

// The deepest xboard thinking line ("depth score time nodes pv") among
// `lines` from `from` on.
int deepestThinking(const std::vector<std::string>& lines, std::size_t from) {
  static const std::regex thinking("^(-?[0-9]+) -?[0-9]+ [0-9]+ [0-9]+ .*");
  int deepest = 0;
  for (std::size_t i = from; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, thinking)) deepest = std::max(deepest, std::stoi(m[1]));
  }
  return deepest;
}

void startXboard(EnginePipe& engine) {
  engine.send("xboard");
  engine.send("protover 2");
}

bool gameOver(const std::string& line) {
  return line.starts_with("1-0") || line.starts_with("0-1") || line.starts_with("1/2-1/2") ||
         line == "resign";
}

// The next "move" line, or the end of the game; none when the engine ends.
std::optional<std::string> moveOrEnd(EnginePipe& engine) {
  std::optional<std::string> line;
  while ((line = engine.line()) && !line->starts_with("move ") && !gameOver(*line)) {
  }
  return line;
}

TEST(ClockPipe, FractionalStIsSpent) {
  EnginePipe engine;
  startXboard(engine);
  engine.send("new");
  engine.send("st 0.5");
  engine.send("post");
  settle(engine);
  const std::size_t from = engine.lines().size();
  const auto start = std::chrono::steady_clock::now();
  engine.send("go");
  ASSERT_TRUE(engine.until("move "));
  const double ms = msSince(start);
  EXPECT_GE(ms, 250);
  EXPECT_LE(ms, 500);
  EXPECT_GE(deepestThinking(engine.lines(), from), 4);
}

// 10 s on the clock and 0.1 s a move: a share of some 600 ms, once 0.
TEST(ClockPipe, SubSecondSuddenDeathShareSearchesPastDepthThree) {
  EnginePipe engine;
  startXboard(engine);
  engine.send("new");
  engine.send("force");
  engine.send("level 0 0:10 0.1");
  engine.send("post");
  engine.send("usermove e2e4");
  engine.send("time 1000");
  engine.send("otim 1000");
  settle(engine);
  const std::size_t from = engine.lines().size();
  const auto start = std::chrono::steady_clock::now();
  engine.send("go");
  ASSERT_TRUE(engine.until("move "));
  EXPECT_LE(msSince(start), 1000);
  EXPECT_TRUE(engine.saw("tl 10 ml 20 ic 0"));
  EXPECT_GE(deepestThinking(engine.lines(), from), 4);
}

// Sessions that play on the wall clock for many seconds (these two: a
// minute and ten seconds) go in the suite WallClockGame, which make check
// leaves to make test.

// A minute for the whole game, played for 80 moves against an opponent
// that answers at once (the engine itself under "st 0"), with "time" sent
// as a clock that ran for each move on the wall clock. A game that ends
// starts again with the clock running on: the share depends on the clock
// only. The share never counts down: the "tl" line always shares over the
// same 20 moves and the figure granted never rises; the clock never runs
// out, and by move 80 nearly all of it has been used.
TEST(WallClockGame, SuddenDeathOverEightyMoves) {
  EnginePipe engine;
  EnginePipe opponent;
  startXboard(engine);
  startXboard(opponent);
  engine.send("level 0 1 0");
  engine.send("post");
  opponent.send("st 0");
  const auto newGame = [&] {
    engine.send("new");
    opponent.send("new");
    opponent.send("go");
  };
  newGame();
  static const std::regex share("^tl (-?[0-9]+) ml (-?[0-9]+) ic (-?[0-9]+)$");
  static const std::regex granted("^Searching during (-?[0-9]+) seconds\\.$");
  double clockMs = 60000;
  long lastGranted = 1 << 30;
  int restarts = 0;
  for (int move = 1; move <= 80; ++move) {
    const auto reply = moveOrEnd(opponent);
    ASSERT_TRUE(reply) << "the opponent stopped";
    if (gameOver(*reply)) {
      newGame();
      ++restarts;
      --move;
      continue;
    }
    engine.send("time " + std::to_string(static_cast<long>(clockMs / 10)));
    engine.send("otim 6000");
    settle(engine);
    const std::size_t from = engine.lines().size();
    const auto start = std::chrono::steady_clock::now();
    engine.send("usermove " + reply->substr(5));
    const auto answer = moveOrEnd(engine);
    ASSERT_TRUE(answer) << "the engine stopped at move " << move;
    clockMs -= msSince(start);
    for (std::size_t i = from; i < engine.lines().size(); ++i) {
      std::smatch m;
      const std::string& l = engine.lines()[i];
      if (std::regex_match(l, m, share)) {
        EXPECT_EQ(m[2], "20") << "move " << move << ": " << l;
      } else if (std::regex_match(l, m, granted)) {
        EXPECT_LE(std::stol(m[1]), lastGranted) << "move " << move;
        lastGranted = std::stol(m[1]);
      }
    }
    ASSERT_GT(clockMs, 0) << "move " << move;
    if (gameOver(*answer)) {
      newGame();
      ++restarts;
      continue;
    }
    opponent.send("usermove " + answer->substr(5));
  }
  EXPECT_LT(clockMs, 60000 * 0.15) << "after " << restarts << " restarts";
}

// Ten positions of every kind, each searched for the whole of its second,
// less Move Overhead.
TEST(WallClockGame, UciMovetimeIsSpent) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
      "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 25",
      "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 40",
      "8/8/4k3/8/2P5/8/4K3/8 w - - 0 60",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
      "7k/8/8/8/8/8/5PPq/5BK1 w - - 0 1",
      "r2q1rk1/1b2bppp/p2p1n2/1pn1p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - - 0 13",
  };
  EnginePipe engine;
  engine.send("uci");
  ASSERT_TRUE(engine.until("uciok"));
  for (const char* fen : fens) {
    engine.send(std::string("position fen ") + fen);
    engine.send("isready");
    ASSERT_TRUE(engine.until("readyok"));
    const auto start = std::chrono::steady_clock::now();
    engine.send("go movetime 1000");
    const auto best = engine.until("bestmove ");
    const double ms = msSince(start);
    ASSERT_TRUE(best) << fen;
    EXPECT_NE(*best, "bestmove 0000") << fen;
    EXPECT_GE(ms, 800) << fen;
    EXPECT_LE(ms, 1000) << fen;
  }
}

}  // namespace
}  // namespace tolvarine

#endif
