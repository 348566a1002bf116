#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace tolvarine {
namespace {

// UCI's stream carries the iteration's node count as an info string.
std::string analysedLine(ProtocolMode mode) {
  return mode == ProtocolMode::Uci ? "info string Analysed:" : "Analysed:";
}

using testing_support::CoutCapture;
using testing_support::expectSameBoard;
using testing_support::expectTimeLine;

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Thinking {
  int depth;
  int score;
  long long nodes;
  std::string pv;
};

// Splits an xboard thinking line "depth score centiseconds nodes pv".
bool parseThinking(const std::string& line, Thinking& out) {
  static const std::regex form("(-?[0-9]+) (-?[0-9]+) [0-9]+ ([0-9]+) (.*)");
  std::smatch m;
  if (!std::regex_match(line, m, form)) return false;
  out = {std::stoi(m[1]), std::stoi(m[2]), std::stoll(m[3]), m[4]};
  return true;
}

std::vector<Thinking> thinkingLines(const std::vector<std::string>& lines) {
  std::vector<Thinking> result;
  for (const std::string& line : lines) {
    Thinking t;
    if (parseThinking(line, t)) result.push_back(t);
  }
  return result;
}

int countPrefixed(const std::vector<std::string>& lines, std::string_view prefix) {
  int n = 0;
  for (const std::string& line : lines) n += line.starts_with(prefix) ? 1 : 0;
  return n;
}

class SearchRootTest : public testing_support::SearchFixture {};

// At depth 1 every root move costs two nodes (the leaf and its quiescence
// node) and scores the evaluation after it: only 0, 10 and 13 are records,
// the knight to f3 and the e-pawn merely equal one.
TEST_F(SearchRootTest, InitialPositionAtDepthOne) {
  Board board(kInitial);
  RootMoveList list = rootList(board);
  CoutCapture out;
  searcher->searchRoot(board, list, 1);
  const std::vector<std::string> lines = out.lines();

  ASSERT_EQ(lines.size(), 5u) << out.text();
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("1 0 [0-9]+ 2 b1-a3 "))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("1 10 [0-9]+ 4 b1-c3 "))) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("1 13 [0-9]+ 24 d2-d4 "))) << lines[2];
  EXPECT_EQ(lines[3], "Analysed:40");
  expectTimeLine(lines[4], ProtocolMode::Xboard, 40);
  EXPECT_EQ(searcher->nodes, 40u);

  const std::vector<std::string> order = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                          "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                          "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  // The best move stands one above its printed 13; the equal e2e4 does not.
  const std::vector<std::int32_t> scores = {0, 10, 10, 0,  -9, -8, -8, -6, -7, -4,
                                            9, 14, 9,  13, 3,  6,  2,  4,  1,  2};
  ASSERT_EQ(list.size(), order.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(uciMoveText(list[i].move), order[i]);
    EXPECT_EQ(list[i].score, scores[i]) << order[i];
  }
  expectSameBoard(board, Board(kInitial));
}

// Deeper, the stored scores still tell the story: a move printed a line
// exactly when its score beat every earlier legal move's, and the last of
// them stands one above what was printed.
TEST_F(SearchRootTest, ThinkingLinesAreTheStrictRecordsOfTheStoredScores) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 w - - 0 1",
      "2krr3/pppb1ppp/3b4/3q4/3P3n/2P2N1P/PP2B1P1/R1BQ1RK1 b - - 0 1",
  };
  for (const char* fen : fens) {
    Board board(fen);
    RootMoveList list = rootList(board);
    CoutCapture out;
    searcher->searchRoot(board, list, 3);
    const std::vector<Thinking> lines = thinkingLines(out.lines());
    ASSERT_FALSE(lines.empty()) << fen;

    std::vector<std::pair<std::int32_t, std::string>> records;
    std::int32_t best = -AlphaBetaNegamaxSearcher::kInfinity;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!isLegal(board, list[i].move)) continue;
      std::int32_t score = list[i].score;
      const std::string text = CANMoveParser::text(list[i].move, board);
      // Undo the final raise for the move the last line names.
      if (text + " " == lines.back().pv.substr(0, text.size() + 1)) --score;
      if (score > best) {
        best = score;
        records.push_back({score, text});
      }
    }
    ASSERT_EQ(records.size(), lines.size()) << fen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].depth, 3);
      EXPECT_EQ(lines[i].score, records[i].first) << fen << " line " << i;
      EXPECT_TRUE(lines[i].pv.starts_with(records[i].second + " ")) << lines[i].pv;
      if (i > 0) {
        EXPECT_GE(lines[i].nodes, lines[i - 1].nodes);
      }
    }
    // Exactly one move carries the raised score, and nothing legal beats it.
    int raised = 0;
    for (const RootMove& r : list) {
      if (!isLegal(board, r.move)) continue;
      if (r.score == lines.back().score + 1) ++raised;
      EXPECT_LE(r.score, lines.back().score + 1);
    }
    EXPECT_EQ(raised, 1) << fen;
  }
}

// The bishop is pinned: its moves are skipped and keep the score they had.
TEST_F(SearchRootTest, IllegalRootMovesAreSkippedAndKeepTheirScore) {
  Board board("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  RootMoveList list = rootList(board, 777);
  CoutCapture out;
  searcher->searchRoot(board, list, 2);
  int bishopMoves = 0, kingMoves = 0;
  for (const RootMove& r : list) {
    if (getMovingPiece(r.move) == kWhiteBishop) {
      ++bishopMoves;
      EXPECT_EQ(r.score, 777) << uciMoveText(r.move);
    } else {
      ++kingMoves;
      EXPECT_NE(r.score, 777) << uciMoveText(r.move);
    }
  }
  EXPECT_GT(bishopMoves, 0);
  EXPECT_EQ(kingMoves, 4);
  for (const Thinking& t : thinkingLines(out.lines())) EXPECT_TRUE(t.pv.starts_with("e1-")) << t.pv;
}

struct NotationCase {
  const char* fen;
  std::size_t line;  // index among the thinking lines
  int score;
  int nodes;
  const char* xboardPv;
  const char* uciPv;
};

// Castling, promotion and capture texts in both forms; then a root capture
// answered by the recapture that quiescence found best, and a king capture,
// scored at once in a single node before the depth is looked at.
const NotationCase kNotationCases[] = {
    {"k7/8/8/8/8/8/8/4K2R w K - 0 1", 2, 508, 6, "O-O ", "e1g1 "},
    {"7k/8/8/8/8/8/8/R3KR2 w Q - 0 1", 1, 1002, 22, "O-O-O ", "e1c1 "},
    {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", 1, 1000, 8, "e7-e8q ", "e7e8q "},
    {"7k/8/8/3q4/4P3/8/8/K7 w - - 0 1", 0, 112, 2, "e4xd5 ", "e4d5 "},
    {"7k/8/8/2p5/3p4/8/8/K2Q4 w - - 0 1", 0, -112, 3, "d1xd4 c5xd4 ", "d1d4 c5d4 "},
    {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", 0, 200000, 1, "e1xe8 ", "e1e8 "},
};

TEST_F(SearchRootTest, ThinkingLinesInBothProtocols) {
  for (const NotationCase& c : kNotationCases) {
    for (const ProtocolMode mode : {ProtocolMode::Xboard, ProtocolMode::Uci}) {
      protocol->mode = mode;
      Board board(c.fen);
      RootMoveList list = rootList(board);
      CoutCapture out;
      searcher->searchRoot(board, list, 1);
      std::vector<std::string> lines = out.lines();
      ASSERT_GE(lines.size(), c.line + 3) << c.fen << "\n" << out.text();
      const std::string& line = lines[c.line];
      const std::string n = std::to_string(c.nodes), s = std::to_string(c.score);
      if (mode == ProtocolMode::Xboard) {
        Thinking t;
        ASSERT_TRUE(parseThinking(line, t)) << line;
        EXPECT_EQ(t.depth, 1) << line;
        EXPECT_EQ(t.score, c.score) << line;
        EXPECT_EQ(t.nodes, c.nodes) << line;
        EXPECT_EQ(t.pv, c.xboardPv) << line;
      } else {
        // Milliseconds are whole centiseconds times ten.
        EXPECT_EQ(std::regex_replace(line, std::regex(" time [0-9]*0 "), " time # "),
                  "info depth 1 score cp " + s + " time # nodes " + n + " pv " + c.uciPv)
            << line;
      }
      ASSERT_TRUE(lines[lines.size() - 2].starts_with(analysedLine(mode))) << out.text();
      expectTimeLine(lines.back(), mode,
                     std::stoll(lines[lines.size() - 2].substr(analysedLine(mode).size())));
    }
  }
}

class FindBestMoveTest : public testing_support::SearchFixture {};

// Depths 1 to 3 always run; the fourth needs time left of the budget.
TEST_F(FindBestMoveTest, NoBudgetStillSearchesThreeDepths) {
  for (const float seconds : {0.0f, -5.0f}) {
    Board board("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const Board before(board);
    CoutCapture out;
    const Move m = searcher->findBestMove(board, budgetOnly(seconds));
    const std::vector<std::string> lines = out.lines();
    EXPECT_EQ(countPrefixed(lines, "Analysed:"), 3) << out.text();
    EXPECT_EQ(countPrefixed(lines, "Search time: "), 3);
    const std::vector<Thinking> thinking = thinkingLines(lines);
    ASSERT_FALSE(thinking.empty());
    for (std::size_t i = 1; i < thinking.size(); ++i) {
      EXPECT_GE(thinking[i].depth, thinking[i - 1].depth);
    }
    EXPECT_EQ(thinking.front().depth, 1);
    EXPECT_EQ(thinking.back().depth, 3);
    // The move returned is the one the last iteration reported as best.
    ASSERT_NE(m, kNoMove);
    const std::string text = CANMoveParser::text(m, board);
    EXPECT_TRUE(thinking.back().pv.starts_with(text + " ")) << text << " vs " << thinking.back().pv;
    expectSameBoard(board, before);
  }
}

// Castling rights on both sides, an en passant capture and promotions are
// all on offer; the search must hand the board back untouched.
TEST_F(FindBestMoveTest, BoardIsUnchangedInEveryField) {
  Board board("r3k2r/pP1p2pp/8/4P3/8/8/P5PP/R3K2R b KQkq - 0 1");
  const Move push = findMove(board, "d7d5");
  ASSERT_NE(push, kNoMove);
  board.doMove(push);
  ASSERT_NE(findMove(board, "e5d6"), kNoMove);  // en passant is on
  const Board before(board);
  CoutCapture out;
  EXPECT_NE(searcher->findBestMove(board, budgetOnly(0.0f)), kNoMove);
  expectSameBoard(board, before);
  EXPECT_EQ(board.lastDoublePushFrom(), before.lastDoublePushFrom());
}

TEST_F(FindBestMoveTest, WithoutThinkingEachIterationPrintsTwoLines) {
  searcher->showThinking = false;
  for (const ProtocolMode mode : {ProtocolMode::Xboard, ProtocolMode::Uci}) {
    protocol->mode = mode;
    Board board(kInitial);
    CoutCapture out;
    EXPECT_NE(searcher->findBestMove(board, budgetOnly(0.0f)), kNoMove);
    const std::vector<std::string> lines = out.lines();
    ASSERT_EQ(lines.size(), 6u) << out.text();
    for (std::size_t i = 0; i < lines.size(); i += 2) {
      const std::string analysed = analysedLine(mode);
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(analysed + "[1-9][0-9]*"))) << lines[i];
      expectTimeLine(lines[i + 1], mode, std::stoll(lines[i].substr(analysed.size())));
    }
  }
}

// Mate and stalemate look alike: no legal root move, one empty iteration.
TEST_F(FindBestMoveTest, SideWithoutLegalMoveIsReportedMated) {
  const char* fens[] = {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                        "8/8/8/8/8/8/8/k7 w - - 0 1"};
  for (const char* fen : fens) {
    for (const ProtocolMode mode : {ProtocolMode::Xboard, ProtocolMode::Uci}) {
      protocol->mode = mode;
      Board board(fen);
      const Board before(board);
      CoutCapture out;
      EXPECT_EQ(searcher->findBestMove(board, budgetOnly(10.0f)), kNoMove) << fen;
      const std::vector<std::string> lines = out.lines();
      ASSERT_EQ(lines.size(), 3u) << fen << "\n" << out.text();
      EXPECT_EQ(lines[0], analysedLine(mode) + "0");
      expectTimeLine(lines[1], mode, 0);
      EXPECT_EQ(lines[2], (mode == ProtocolMode::Uci ? "info string " : "") +
                              std::string("**tolvarine mated**"));
      EXPECT_EQ(searcher->nodes, 0u);
      expectSameBoard(board, before);
    }
  }
}

// A root of one legal move is searched like any other: three depths here,
// each with its thinking line.
TEST_F(FindBestMoveTest, SingleLegalMoveIsStillDeepened) {
  Board board("7k/8/8/8/8/8/5PPq/5BK1 w - - 0 1");
  CoutCapture out;
  const Move m = searcher->findBestMove(board, budgetOnly(0.0f));
  EXPECT_EQ(uciMoveText(m), "g1h2");
  const std::vector<Thinking> thinking = thinkingLines(out.lines());
  ASSERT_EQ(thinking.size(), 3u) << out.text();
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(thinking[d].depth, d + 1);
    EXPECT_TRUE(thinking[d].pv.starts_with("g1xh2 ")) << thinking[d].pv;
  }
}

// With time to spare, a timed search of a forced move stops once depths 1 to
// 3 have found the line it expects; a depth or a node count asked for is
// still searched, and so are a fixed time to spend and an infinite search.
TEST_F(FindBestMoveTest, ForcedMoveStopsAfterThreeDepthsUnlessDepthOrNodesAsked) {
  struct Case {
    const char* what;
    SearchLimits limits;
    int iterations;
  };
  SearchLimits deep = budgetOnly(1e6f);
  deep.maxDepth = 6;
  SearchLimits nodes = budgetOnly(1e6f);
  nodes.nodes = 1u << 30;
  nodes.maxDepth = 5;
  SearchLimits infinite = budgetOnly(1e6f);
  infinite.infinite = true;
  infinite.maxDepth = 5;
  SearchLimits clock = budgetOnly(1e6f);
  clock.target = 1e6;
  clock.hardLimit = 1e6;
  // movetime and st: the time is spent, to the hard limit or here the cap.
  SearchLimits spent = budgetOnly(1e6f);
  spent.target = std::numeric_limits<double>::infinity();
  spent.maxDepth = 5;
  const Case cases[] = {
      {"budget", budgetOnly(1e6f), 3},
      {"target", clock, 3},
      {"depth 6", deep, 6},
      {"nodes", nodes, 5},
      {"infinite", infinite, 5},
      {"fixed time", spent, 5},
  };
  for (const Case& c : cases) {
    Board board("7k/8/8/8/8/8/5PPq/5BK1 w - - 0 1");
    CoutCapture out;
    const Move m = searcher->findBestMove(board, c.limits);
    EXPECT_EQ(uciMoveText(m), "g1h2") << c.what;
    EXPECT_EQ(countPrefixed(out.lines(), "Analysed:"), c.iterations) << c.what;
  }
}

// The hard limit, on a clock of the test's own that moves one second each
// time the search reads it. Whatever iteration the limit cuts off, and
// wherever in it, the move played is the one the last thinking line named,
// and the board comes back untouched.
TEST_F(FindBestMoveTest, HardLimitAbandonsTheRunningIteration) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  bool cutBeforeAnyRootMove = false;
  bool cutAfterANewBest = false;
  for (const double limit : {0.5, 3.0, 12.0, 50.0, 130.0}) {
    double now = 0;
    searcher->wallClock = [&now] { return now++; };
    Board board(fen);
    const Board before(board);
    CoutCapture out;
    // A processor-time budget that never stops the deepening itself.
    SearchLimits limits = budgetOnly(1e6f);
    limits.hardLimit = limit;
    const Move m = searcher->findBestMove(board, limits);
    const std::vector<std::string> lines = out.lines();
    const std::vector<Thinking> thinking = thinkingLines(lines);
    const int iterations = countPrefixed(lines, "Analysed:");
    // Depths 1 to 3 always complete; the clock is read from depth 4 on only,
    // once at the start and then every 4096 nodes.
    EXPECT_GE(iterations, 4) << limit;
    EXPECT_LE(searcher->nodes, static_cast<std::uint64_t>(limit + 1) * 4096) << limit;
    EXPECT_EQ(countPrefixed(lines, "Search time: "), iterations) << limit;
    ASSERT_FALSE(thinking.empty());
    ASSERT_NE(m, kNoMove);
    EXPECT_TRUE(thinking.back().pv.starts_with(CANMoveParser::text(m, board) + " "))
        << limit << ": " << CANMoveParser::text(m, board) << " vs " << thinking.back().pv;
    int linesOfTheCutIteration = 0;
    for (const Thinking& t : thinking) linesOfTheCutIteration += t.depth == iterations ? 1 : 0;
    cutBeforeAnyRootMove = cutBeforeAnyRootMove || linesOfTheCutIteration == 0;
    // A second line means a root move beat the last iteration's best.
    cutAfterANewBest = cutAfterANewBest || linesOfTheCutIteration >= 2;
    expectSameBoard(board, before);
  }
  EXPECT_TRUE(cutBeforeAnyRootMove);
  EXPECT_TRUE(cutAfterANewBest);
}

// A target on a clock of the test's own that runs a microsecond a node, so
// that each iteration takes as long as its node count says. The target, not
// the processor-time budget (none here), decides whether an iteration from
// depth 4 on starts: none past a target of 0, more for a longer one, each
// started within the target; infinity spends the search to its hard limit.
TEST_F(FindBestMoveTest, TargetDecidesWhetherAnIterationStarts) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  struct Run {
    std::vector<std::uint64_t> iterations;  // the nodes of each, the last maybe cut off
    double end = 0;                         // the test clock when the move came
  };
  const auto run = [&](double target, std::optional<double> hard) {
    double done = 0;
    std::uint64_t seen = 0;
    const auto clock = [&] {
      if (searcher->nodes < seen) done += static_cast<double>(seen);
      seen = searcher->nodes;
      return (done + static_cast<double>(seen)) * 1e-6;
    };
    searcher->nodes = 0;
    searcher->wallClock = clock;
    Board board(fen);
    SearchLimits limits = budgetOnly(0.0f);
    limits.target = target;
    limits.hardLimit = hard;
    CoutCapture out;
    EXPECT_NE(searcher->findBestMove(board, limits), kNoMove);
    Run r;
    r.end = clock();
    for (const std::string& line : out.lines()) {
      if (line.starts_with("Analysed:")) r.iterations.push_back(std::stoull(line.substr(9)));
    }
    return r;
  };
  EXPECT_EQ(run(0.0, std::nullopt).iterations.size(), 3u);
  std::size_t before = 3;
  for (const double target : {0.001, 0.01, 0.1, 1.0, 10.0}) {
    const Run r = run(target, std::nullopt);
    EXPECT_GE(r.iterations.size(), before) << target;
    before = r.iterations.size();
    // The last iteration started, if from depth 4 on, within the target.
    double start = 0;
    for (std::size_t i = 0; i + 1 < r.iterations.size(); ++i) start += r.iterations[i] * 1e-6;
    if (r.iterations.size() > 3) {
      EXPECT_LE(start, target) << target;
    }
  }
  EXPECT_GT(before, 5u);
  const Run spent = run(std::numeric_limits<double>::infinity(), 0.3);
  EXPECT_GE(spent.end, 0.3);
  EXPECT_LT(spent.end, 0.3 + 4096e-6 * 2);
}

// A ponder search hit at a time of a clock of the test's own that runs a
// microsecond a node: the time pondered counts toward the move.
TEST_F(FindBestMoveTest, PonderHitCountsThePonderedTime) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  struct Run {
    double end = 0;             // when the move came
    std::optional<double> hit;  // when the search heard the hit
  };
  const auto run = [&](const SearchLimits& timed, std::optional<double> hitAt) {
    double done = 0;
    std::uint64_t seen = 0;
    const auto clock = [&] {
      if (searcher->nodes < seen) done += static_cast<double>(seen);
      seen = searcher->nodes;
      return (done + static_cast<double>(seen)) * 1e-6;
    };
    searcher->nodes = 0;
    searcher->wallClock = clock;
    Run r;
    searcher->stopRequested = [&] {
      if (hitAt && !r.hit && clock() >= *hitAt) {
        r.hit = clock();
        searcher->ponderHit(timed);
      }
      return false;
    };
    SearchLimits pondering;
    pondering.ponder = true;
    Board board(fen);
    CoutCapture out;
    EXPECT_NE(searcher->findBestMove(board, hitAt ? pondering : timed), kNoMove);
    r.end = clock();
    searcher->stopRequested = {};
    return r;
  };

  // A clock's target and hard limit: a hit before the move would have come
  // changes nothing of when it comes, counted from the ponder search's
  // start; one after the target plays at once. Between the two the
  // iteration running goes on only to end within the target of a search
  // begun at the hit; some hits here play at once and some wait.
  SearchLimits clock = budgetOnly(0.0f);
  clock.target = 0.5;
  clock.hardLimit = 1.5;
  const double unpondered = run(clock, std::nullopt).end;
  ASSERT_LT(unpondered, 0.45);
  int waited = 0, atOnce = 0;
  for (const double hitAt : {0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45, 0.5, 0.8, 1.4}) {
    const Run r = run(clock, hitAt);
    ASSERT_TRUE(r.hit) << hitAt;
    if (*r.hit < unpondered) {
      EXPECT_DOUBLE_EQ(r.end, unpondered) << hitAt;
    } else if (*r.hit >= *clock.target) {
      EXPECT_DOUBLE_EQ(r.end, *r.hit) << hitAt;
    } else {
      EXPECT_LE(r.end, *r.hit + *clock.target) << hitAt;
      (r.end == *r.hit ? atOnce : waited)++;
    }
  }
  EXPECT_GT(waited, 0);
  EXPECT_GT(atOnce, 0);

  // A fixed time, spent to its end from the ponder search's start.
  SearchLimits fixed = budgetOnly(0.3f);
  fixed.target = std::numeric_limits<double>::infinity();
  fixed.hardLimit = 0.3;
  for (const double hitAt : {0.1, 0.5}) {
    const Run r = run(fixed, hitAt);
    ASSERT_TRUE(r.hit) << hitAt;
    EXPECT_GE(r.end, std::max(*r.hit, 0.3)) << hitAt;
    EXPECT_LE(r.end, std::max(*r.hit, 0.3 + 4096e-6 * 2)) << hitAt;
  }
}

// Under UCI the pv must replay legally from the position searched: a mate in
// one at depth 2 would otherwise show the mated side's illegal reply and the
// king's capture after the mating move.
TEST_F(FindBestMoveTest, UciLineStopsBeforeTheFirstIllegalMove) {
  const char* fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  std::string xboardLine;
  for (const ProtocolMode mode : {ProtocolMode::Xboard, ProtocolMode::Uci}) {
    protocol->mode = mode;
    Board board(fen);
    RootMoveList list = rootList(board);
    CoutCapture out;
    searcher->searchRoot(board, list, 2);
    const std::string last = out.lines()[out.lines().size() - 3];
    if (mode == ProtocolMode::Xboard) {
      xboardLine = last;
    } else {
      EXPECT_TRUE(std::regex_match(last, std::regex("info depth 2 score cp 200000 time [0-9]+ "
                                                    "nodes [0-9]+ pv a1a8 ")))
          << last;
    }
  }
  // The thinking line of xboard mode keeps the whole line the search found.
  EXPECT_TRUE(std::regex_match(xboardLine, std::regex("2 200000 [0-9]+ [0-9]+ a1-a8 \\S+ \\S+ ")))
      << xboardLine;
}

class SearchFixedDepthTest : public testing_support::SearchFixture {};

TEST_F(SearchFixedDepthTest, ResignsWithoutALegalMove) {
  // No man at all for White, then a mated Black whose moves are all illegal.
  for (const char* fen : {"8/8/8/8/8/8/8/k7 w - - 0 1", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}) {
    Board board(fen);
    const Board before(board);
    CoutCapture out;
    EXPECT_EQ(searcher->searchFixedDepth(board), kNoMove) << fen;
    const std::vector<std::string> lines = out.lines();
    ASSERT_EQ(lines.size(), 3u) << out.text();
    EXPECT_EQ(lines[0], "Analysed:0");
    expectTimeLine(lines[1], ProtocolMode::Xboard, 0);
    EXPECT_EQ(lines[2], "resign");
    expectSameBoard(board, before);
  }
}

}  // namespace
}  // namespace tolvarine
