// The clock as an interface runs it: moves timed on the wall clock through
// the pipes. The engine stops its Move Overhead (30 ms) short of each limit,
// which is the margin that keeps its answers inside the windows below.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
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
  // Room for a loaded machine, or an emulator, between the engine and here.
  engine.send("option Move Overhead=100");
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
  // Room for a loaded machine, or an emulator, between the engine and here.
  engine.send("setoption name Move Overhead value 100");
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

// The reply the engine's last move expects, in coordinates: the second move
// of its last thinking line before "move" (e4xd5 is e4d5).
std::string expectedReply(const std::vector<std::string>& lines, std::size_t from) {
  static const std::regex thinking(
      "^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [^ ]+ ([a-h][1-8])[-x]([a-h][1-8][qrbn]?) .*");
  std::string reply;
  for (std::size_t i = from; i < lines.size() && !lines[i].starts_with("move "); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, thinking)) reply = std::string(m[1]) + std::string(m[2]);
  }
  return reply;
}

// One move of a game from `fen`, the engine on move: its first move is
// searched to depth 3 only (a clock of 10 ms), then, `pondered` ms after it,
// the reply it expected comes with the clock at `clockMs`; with pondering
// off (easy) the same reply comes at once. The milliseconds from that reply
// to the engine's answer; `answer` gets it.
double xboardReplyMs(const std::string& fen, bool ponder, int clockMs, int ponderedMs,
                     const std::vector<std::string>& settings, std::string* answer = nullptr) {
  EnginePipe engine;
  startXboard(engine);
  for (const std::string& line : settings) engine.send(line);
  engine.send(ponder ? "hard" : "easy");
  engine.send("post");
  engine.send("level 0 5 0");
  engine.send("setboard " + fen);
  engine.send("time 1");
  engine.send("otim 1");
  settle(engine);
  const std::size_t from = engine.lines().size();
  engine.send("go");
  if (!engine.until("move ")) return -1;
  const std::string reply = expectedReply(engine.lines(), from);
  EXPECT_EQ(reply.size(), 4u) << fen;
  std::this_thread::sleep_for(std::chrono::milliseconds(ponderedMs));
  engine.send("time " + std::to_string(clockMs / 10));
  engine.send("otim " + std::to_string(clockMs / 10));
  const auto start = std::chrono::steady_clock::now();
  engine.send("usermove " + reply);
  const auto move = moveOrEnd(engine);
  const double ms = msSince(start);
  if (!move) return -1;
  if (answer) *answer = *move;
  return ms;
}

// The same under UCI: "position fen FEN", then a search on the engine's
// clock of `clockMs`, pondering for `ponderedMs` before "ponderhit".
double uciReplyMs(const std::string& fen, bool ponder, int clockMs, int ponderedMs,
                  const std::vector<std::string>& settings, std::string* answer = nullptr) {
  EnginePipe engine;
  engine.send("uci");
  engine.send("setoption name Ponder value true");
  for (const std::string& line : settings) engine.send(line);
  engine.send("position fen " + fen);
  engine.send("isready");
  if (!engine.until("readyok")) return -1;
  const std::string clock =
      "wtime " + std::to_string(clockMs) + " btime " + std::to_string(clockMs);
  engine.send(ponder ? "go ponder " + clock : "go " + clock);
  std::this_thread::sleep_for(std::chrono::milliseconds(ponder ? ponderedMs : 0));
  const auto start = std::chrono::steady_clock::now();
  if (ponder) engine.send("ponderhit");
  const auto best = engine.until("bestmove ");
  const double ms = msSince(start);
  if (!best) return -1;
  EXPECT_EQ(std::count_if(engine.lines().begin(), engine.lines().end(),
                          [](const std::string& l) { return l.starts_with("bestmove "); }),
            1);
  if (answer) *answer = best->substr(9, 4);
  return ms;
}

// A move played at once comes within a few milliseconds; a search that
// goes on, or only ends at a limit counted from the hit, takes hundreds.
constexpr double kAtOnceMs = 100;

using ReplyMs = double (*)(const std::string&, bool, int, int, const std::vector<std::string>&,
                           std::string*);

// The position after 1. e4 d5 2. exd5, which a search for the move of a
// target of 6 s leaves after some 4 s, well before the target and well
// after one second: a hit pondered on for a second answers no later than
// that search, and a hit after the target is spent answers at once.
TEST(WallClockGame, APonderHitCountsThePonderedTime) {
  const struct {
    const char* protocol;
    ReplyMs replyMs;
    std::string fen;   // the engine on move; its move and the reply lead to the position
    int clockMs;       // a target of 6 s
    int spentClockMs;  // a target of a fifth of a second
  } cases[] = {
      {"xboard", xboardReplyMs, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
       120000, 4000},
      {"uci", uciReplyMs, "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 120000,
       4000},
  };
  for (const auto& c : cases) {
    const double unpondered = c.replyMs(c.fen, false, c.clockMs, 0, {}, nullptr);
    ASSERT_GT(unpondered, 1500) << c.protocol;
    const double pondered = c.replyMs(c.fen, true, c.clockMs, 1000, {}, nullptr);
    EXPECT_GT(pondered, 0) << c.protocol;
    // The iterations' lengths vary with the machine's load between the two
    // runs; the hit used to run on to the hard limit, seconds later.
    EXPECT_LE(pondered, unpondered + 1500) << c.protocol;
    const double spent = c.replyMs(c.fen, true, c.spentClockMs, 1000, {}, nullptr);
    EXPECT_GE(spent, 0) << c.protocol;
    EXPECT_LE(spent, kAtOnceMs) << c.protocol;
  }
}

// The only legal move, and a mate proved, are played at once after a hit,
// on a clock whose target is 6 s. Under xboard the engine's move is its
// only one and the reply it expects leaves it only one more, which mates
// it; under UCI the two apart.
TEST(ClockPipe, OnlyMoveAndProvedMateAtOnceAfterAHit) {
  const char* escape = "rnb4r/ppp2Q1p/4pp2/6k1/2p4P/2N1PP2/Pq4P1/R3K2R b KQ - 0 21";
  const struct {
    const char* protocol;
    ReplyMs replyMs;
    const char* fen;
    bool fullRules;
    int clockMs;
    const char* move;
  } cases[] = {
      {"xboard", xboardReplyMs, escape, false, 120000, "move h6h5"},
      {"xboard", xboardReplyMs, escape, true, 120000, "move h6h5"},
      {"uci", uciReplyMs, "7k/8/8/8/8/8/5PPq/5BK1 w - - 0 1", false, 120000, "g1h2"},
      {"uci", uciReplyMs, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", true, 120000, "a1a8"},
  };
  for (const auto& c : cases) {
    const bool xboard = c.replyMs == xboardReplyMs;
    std::vector<std::string> settings;
    if (c.fullRules) {
      settings.push_back(xboard ? "option Full Rules=1" : "setoption name Full Rules value true");
    }
    std::string answer;
    const double ms = c.replyMs(c.fen, true, c.clockMs, 300, settings, &answer);
    EXPECT_GE(ms, 0) << c.protocol << " " << c.fen;
    EXPECT_LE(ms, kAtOnceMs) << c.protocol << " " << c.fen;
    EXPECT_EQ(answer, c.move) << c.protocol << " " << c.fen;
  }
}

}  // namespace
}  // namespace tolvarine

#endif
