#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../board/test_support.h"
#include "movegen/perft.h"

namespace tolvarine {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  std::vector<std::uint64_t> counts;  // depth 1, 2, ...
  bool chess960 = false;
};

// Published counts, up to the depth a unit run can afford (about 5M leaves);
// the deeper ones are run by hand with the perft tool.
const PerftCase kCases[] = {
    {"Initial",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {20, 400, 8902, 197281, 4865609}},
    {"Kiwipete", testing::kKiwipete, {48, 2039, 97862, 4085603}},
    {"RookEndgame", testing::kRookEndgame, {14, 191, 2812, 43238, 674624}},
    {"PromotionMess", testing::kPromotionMess, {6, 264, 9467, 422333}},
    {"PromotionMessMirrored",
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
     {6, 264, 9467, 422333}},
    {"BishopCheck", testing::kBishopCheck, {44, 1486, 62379, 2103487}},
    {"QuietMiddlegame", testing::kQuietMiddlegame, {46, 2079, 89890, 3894594}},
    // Chess960: three from the usual suite, a start position, a screened target
    {"Chess960KingOnG1RookOnF1",
     "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     {21, 528, 12189, 326672},
     true},
    {"Chess960KingOnG1",
     "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9",
     {21, 807, 18002, 667366},
     true},
    {"Chess960RookOnE1",
     "qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9",
     {29, 899, 26578, 824055},
     true},
    {"Chess960Start959",
     "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1",
     {20, 400, 9006, 201143},
     true},
    {"Chess960ScreenedTarget", "5k2/8/8/8/8/8/8/qR1K3R w HB - 0 1", {18, 293, 6133, 127644}, true},
};

void PrintTo(const PerftCase& c, std::ostream* out) { *out << c.name; }

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, PublishedCounts) {
  const PerftCase& c = GetParam();
  Board board(c.fen, c.chess960);
  const auto before = testing::snapshot(board);
  for (std::size_t depth = 1; depth <= c.counts.size(); ++depth) {
    EXPECT_EQ(perft(board, static_cast<int>(depth)), c.counts[depth - 1])
        << c.fen << " depth " << depth;
  }
  // the whole tree was made and taken back on this one board
  EXPECT_EQ(testing::snapshot(board), before);
}

INSTANTIATE_TEST_SUITE_P(Published, Perft, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvarine
