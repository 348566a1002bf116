#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace tolvarine {
namespace {

using testing_support::CoutCapture;
using testing_support::expectSameBoard;

// The benchmark's fixed-depth searches are the search's fingerprint: any
// change to evaluation, move order, windows or root ordering moves these
// counts. A change that alters them must say why.
struct BenchmarkCase {
  const char* fen;  // exactly as the benchmark hands it to the board
  long long nodes;
  const char* move;  // the move returned, empty for "resign"
  int score;         // of the last thinking line
};

const BenchmarkCase kBenchmark[] = {
    {"1k1r4/1pp4p/2n5/P6R/2R1p1r1/2P2p2/1PP2B1P/4K3 b - - bm e4", 562274, "", 0},
    {"2krr3/pppb1ppp/3b4/3q4/3P3n/2P2N1P/PP2B1P1/R1BQ1RK1 b - - bm Nxg2", 530745, "h4xf3", 4},
    {"r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 w - - bm Ra2", 1416933, "f3-g5", 13},
};

TEST(BenchmarkSignature, NodeCountsAndPreferredMovesAtDepthFive) {
  XboardReport report;
  AlphaBetaNegamaxSearcher searcher(&report);
  long long sum = 0;
  for (const BenchmarkCase& c : kBenchmark) {
    Board board(c.fen);
    const Board before(board);
    CoutCapture out;
    const Move m = searcher.searchFixedDepth(board);
    const long long nodes = static_cast<long long>(searcher.nodes);
    sum += nodes;
    EXPECT_EQ(nodes, c.nodes) << c.fen;

    const std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), 3u) << out.text();
    std::vector<std::string> thinking;
    for (const std::string& line : lines) {
      if (line.starts_with("5 ")) thinking.push_back(line);
    }
    ASSERT_FALSE(thinking.empty()) << out.text();
    const std::string last = thinking.back();
    if (*c.move == '\0') {
      // Every legal move loses, so an unscored illegal one sorts first.
      EXPECT_EQ(m, kNoMove);
      EXPECT_EQ(lines.back(), "resign");
      EXPECT_TRUE(last.starts_with("5 -")) << last;
      EXPECT_TRUE(lines[lines.size() - 3].starts_with("Analysed:")) << out.text();
    } else {
      ASSERT_NE(m, kNoMove) << c.fen;
      EXPECT_EQ(CANMoveParser::text(m, board), c.move);
      EXPECT_TRUE(std::regex_match(
          last, std::regex("5 " + std::to_string(c.score) + " [0-9]+ [0-9]+ " + c.move + " .*")))
          << last;
      EXPECT_EQ(lines.back().rfind("Search time: ", 0), 0u) << lines.back();
    }
    EXPECT_EQ(lines[lines.size() - (*c.move ? 2 : 3)], "Analysed:" + std::to_string(c.nodes));
    expectSameBoard(board, before);
  }
  EXPECT_EQ(sum, 2509952);
}

}  // namespace
}  // namespace tolvarine
