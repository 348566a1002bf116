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
  Output output;
  XboardReport report(output);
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

// More of the fingerprint, on positions the benchmark lacks: castling, en
// passant from the text, promotions with and without capture, pins, two kings
// of a side. Every thinking line's score, node count and pv, and the count of
// the iteration: what the search has always printed for them.
struct FingerprintCase {
  const char* fen;
  int depth;
  const char* lines;  // the thinking lines and "Analysed:", centiseconds as #
};

const FingerprintCase kFingerprint[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
     "4 97 # 24933 e2xa6 b4xc3 d2xc3 e6xd5 e4xd5 b6xd5 g2xh3 \nAnalysed:377943\n"},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5,
     "5 95 # 3413 b4xf4 h4-g3 f4-f7 h5-c5 f7-g7 \nAnalysed:24399\n"},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4,
     "4 -695 # 7463 f1-f2 b2xa1q d1xa1 b6xf2 g1xf2 a3xb4 h6xf7 \n4 -598 # 13153 g1-h1 b2xa1q d1xa1 "
     "a3xb4 \n4 -577 # 18051 d2-d4 b2xa1q d1xa1 a3xb4 \n4 -394 # 27745 c4-c5 b2xa1q b4xa3 a1xa2 "
     "c5xb6 g7xh6 \nAnalysed:27745\n"},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4,
     "4 196 # 4085 e1xf2 c8xd7 c1-e3 f7-f5 \n4 487 # 10548 d7xc8q d8xc8 e1xf2 b8-d7 "
     "\nAnalysed:28922\n"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 4,
     "4 -18 # 3489 e5xf6 g8xf6 f1-d3 c8-e6 \n4 -12 # 9466 b1-a3 b8-c6 f1-b5 c8-e6 b5xc6 b7xc6 \n4 "
     "-2 # 16380 b1-c3 b8-c6 f1-b5 c8-e6 b5xc6 b7xc6 \n4 -1 # 25302 f1-e2 b8-c6 d2-d4 c8-e6 \n4 1 "
     "# 51084 d2-d4 b8-c6 c1-e3 c8-e6 \nAnalysed:56904\n"},
    {"1r4k1/P4ppp/8/8/8/8/1p3PPP/6K1 b - - 0 1", 5,
     "5 200000 # 379 b2-b1q a7xb8q b1xg1 \nAnalysed:13366\n"},
    {"r3k3/8/8/3q4/8/8/8/1K2K2R w - - 0 1", 5,
     "5 -1500 # 9722 b1-c1 d5xh1 e1-d1 a8-a1 c1-b1 a1xb1 \n5 -994 # 56453 h1-f1 e8-d7 b1-c1 d7-c8 "
     "c1-b1 \n5 -990 # 244405 h1-h2 d5-d4 h2-d2 d4-g1 e1-d1 \n5 -985 # 283906 h1-h8 e8-d7 h8xa8 "
     "d5xa8 e1-d1 \nAnalysed:283906\n"},
};

class SearchFingerprintTest : public testing_support::SearchFixture {};

TEST_F(SearchFingerprintTest, ThinkingLinesAndCountsOfFixedDepthSearches) {
  static const std::regex centiseconds("^(-?[0-9]+ -?[0-9]+ )[0-9]+ ");
  for (const FingerprintCase& c : kFingerprint) {
    Board board(c.fen);
    const Board before(board);
    RootMoveList list = rootList(board);
    CoutCapture out;
    searcher->searchRoot(board, list, c.depth);
    std::string lines;
    for (const std::string& line : out.lines()) {
      if (line.starts_with("Search time:")) continue;
      lines += std::regex_replace(line, centiseconds, "$1# ") + "\n";
    }
    EXPECT_EQ(lines, c.lines) << c.fen;
    expectSameBoard(board, before);
  }
}

}  // namespace
}  // namespace tolvarine
