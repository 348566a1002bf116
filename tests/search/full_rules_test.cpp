#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/position_key.h"
#include "search_test_support.h"

namespace tolvarine {
namespace {

using testing_support::CoutCapture;

constexpr std::int32_t kMate = kMateScore;

class FullRulesTest : public testing_support::SearchFixture {
 protected:
  FullRulesTest() { searcher->fullRules = true; }

  // Each root move's score after one iteration at `depth`, by its UCI text
  // (the others' bounds at most the best's), the best's as it was found:
  // the iteration raises it by one, above all others.
  std::map<std::string, std::int32_t> rootScores(const char* fen, int depth) {
    Board board(fen);
    RootMoveList list = rootList(board);
    CoutCapture quiet;
    searcher->searchRoot(board, list, depth);
    std::map<std::string, std::int32_t> scores;
    RootMove* best = nullptr;
    for (RootMove& r : list) {
      if (isLegal(board, r.move) && (!best || r.score > best->score)) best = &r;
    }
    if (best) --best->score;
    for (const RootMove& r : list) scores[uciMoveText(r.move)] = r.score;
    return scores;
  }

  struct Result {
    std::string move;
    std::int32_t score;  // as the last thinking line prints it
  };

  // The move chosen by iterations 1 to `depth`, and the score xboard's
  // thinking line gave it.
  // The move, and the score of the last thinking line: that of `depth`, or of
  // the iteration that made deeper ones needless.
  Result bestAt(const char* fen, int depth) {
    Board board(fen);
    SearchLimits limits;
    limits.maxDepth = depth;
    limits.infinite = true;
    CoutCapture out;
    const Move m = searcher->findBestMove(board, limits);
    std::int32_t score = 0;
    for (const std::string& line : out.lines()) {
      if (!line.empty() && line[0] >= '1' && line[0] <= '9') {
        score = std::stoi(line.substr(line.find(' ') + 1));
      }
    }
    return {uciMoveText(m), score};
  }
};

// Rg7 leaves Black no move and no check, and Qxg6 takes the rook the same
// way: the default search scores both as won, since the king's capture
// follows; the full rules score them 0 at the leaves (depth 1) and at
// inner nodes, and play on for the win.
TEST_F(FullRulesTest, StalemateScoresAsADraw) {
  struct Case {
    const char* fen;
    const char* stalemating;
    const char* win;  // a better move the full rules find
  };
  const Case cases[] = {
      {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "g1g7", "f6f7"},
      {"7k/5K2/6r1/8/8/3Q4/8/8 w - - 0 1", "d3g6", "f7g6"},
  };
  for (const Case& c : cases) {
    for (int depth = 1; depth <= 3; ++depth) {
      EXPECT_EQ(rootScores(c.fen, depth)[c.stalemating], 0) << c.fen << " depth " << depth;
    }
    const Result r = bestAt(c.fen, 4);
    EXPECT_NE(r.move, c.stalemating) << c.fen;
    EXPECT_GT(r.score, 300) << c.fen;
    EXPECT_GT(rootScores(c.fen, 4)[c.win], 300) << c.fen;
    searcher->fullRules = false;
    EXPECT_GE(rootScores(c.fen, 2)[c.stalemating], AlphaBetaNegamaxSearcher::kKingCaptured);
    searcher->fullRules = true;
  }
}

// A mate scores by its distance: the sooner, the higher for the winner, and
// the later, the higher for the loser. The default search gives every mate
// the same score. xboard prints a mate in N as 100000 + N, -100000 - N for
// the side mated; UCI as "score mate N".
TEST_F(FullRulesTest, MatesScoreByTheirDistance) {
  struct Case {
    const char* fen;
    int depth;
    int moves;  // to the mate, negative for the side mated
  };
  const Case cases[] = {
      // Ra8 mates; so do longer lines, which must not win out.
      {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 6, 1},
      {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 4, 2},
      // Kh7 is forced, and Rh1 mates.
      {"7k/5K2/8/8/8/8/8/6R1 b - - 0 1", 4, -1},
      // Black to move, mated in 2 whatever it does: Kf8 Kf6 Ke8 Re7+ or the like.
      {"4k3/8/4K3/8/8/8/8/7R b - - 0 1", 5, -2},
  };
  for (const Case& c : cases) {
    protocol->mode = ProtocolMode::Xboard;
    const Result r = bestAt(c.fen, c.depth);
    EXPECT_EQ(r.score, c.moves > 0 ? 100000 + c.moves : -100000 + c.moves)
        << c.fen << " " << r.move;
    protocol->mode = ProtocolMode::Uci;
    Board board(c.fen);
    SearchLimits limits;
    limits.maxDepth = c.depth;
    CoutCapture out;
    searcher->findBestMove(board, limits);
    // A timed search ends once the mate is proved: at the mate's depth.
    const std::string prefix =
        "info depth " + std::to_string(std::abs(c.moves) * 2 - (c.moves > 0)) + " score ";
    std::string last;
    for (const std::string& line : out.lines()) {
      if (line.starts_with("info depth ")) last = line;
    }
    EXPECT_TRUE(last.starts_with(prefix + "mate " + std::to_string(c.moves) + " time "))
        << c.fen << "\n"
        << out.text();
  }
  protocol->mode = ProtocolMode::Xboard;
  // Ra8 against a mate in 2 (a king move first, then the rook): one higher
  // score per ply nearer.
  const auto scores = rootScores("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 4);
  EXPECT_EQ(scores.at("a1a8"), kMate - 1);
  EXPECT_LE(scores.at("g6f6"), kMate - 3);
  searcher->fullRules = false;
  EXPECT_EQ(bestAt("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 6).score,
            AlphaBetaNegamaxSearcher::kKingCaptured);
  EXPECT_EQ(bestAt("4k3/8/4K3/8/8/8/8/7R b - - 0 1", 5).score,
            -AlphaBetaNegamaxSearcher::kKingCaptured);
}

// Qe8+ Kh7 Qh5+ Kg8 Qe8+ repeats the position after the first check: a
// perpetual check, which saves a queen down.
TEST_F(FullRulesTest, RepetitionInTheSearchLineIsADraw) {
  const char* fen = "6k1/6p1/8/8/8/r7/q4PPP/4Q1K1 w - - 0 1";
  const Result r = bestAt(fen, 5);
  EXPECT_EQ(r.move, "e1e8");
  EXPECT_EQ(r.score, 0);
  searcher->fullRules = false;
  EXPECT_LT(bestAt(fen, 5).score, -200);
}

// After Qe8+ Kh7 Qe1 Kg8 the game stands where it began, and Qe8+ would
// repeat the game's second position: a draw at once, which it is not for a
// search that does not know the game.
TEST_F(FullRulesTest, RepetitionOfAGamePositionIsADraw) {
  const char* fen = "6k1/6p1/8/8/8/r7/q4PPP/4Q1K1 w - - 0 1";
  Board board(fen);
  for (const char* text : {"e1e8", "g8h7", "e8e1", "h7g8"}) {
    searcher->game.keys.push_back(positionKey(board));
    board.doMove(findMove(board, text));
  }
  searcher->game.halfmoveClock = 4;
  EXPECT_EQ(rootScores(fen, 1)["e1e8"], 0);
  EXPECT_EQ(rootScores(fen, 3)["e1e8"], 0);
  // A pawn move in between: the positions before it cannot come again.
  searcher->game.halfmoveClock = 2;
  EXPECT_LT(rootScores(fen, 1)["e1e8"], -200);
  searcher->game = {};
  EXPECT_LT(rootScores(fen, 1)["e1e8"], -200);
}

// The count starts from the position text's halfmove field (the engine
// passes it on); the hundredth ply without a capture or pawn move is a draw
// unless it mates.
TEST_F(FullRulesTest, FiftyMoveRuleCountsFromTheHalfmoveClock) {
  const char* fen = "7k/8/6K1/8/8/8/P7/R7 w - - 99 80";
  struct Case {
    int clock;
    int depth;
    bool rookMovesDraw;
  };
  const Case cases[] = {{99, 1, true}, {98, 1, false}, {98, 2, true}, {0, 3, false}};
  for (const Case& c : cases) {
    searcher->game.halfmoveClock = c.clock;
    const auto scores = rootScores(fen, c.depth);
    EXPECT_EQ(scores.at("a1b1") == 0, c.rookMovesDraw) << c.clock << " depth " << c.depth;
    EXPECT_EQ(scores.at("g6f6") == 0, c.rookMovesDraw) << c.clock << " depth " << c.depth;
    EXPECT_GT(scores.at("a2a3"), 300) << c.clock << " depth " << c.depth;
  }
  searcher->game.halfmoveClock = 99;
  EXPECT_EQ(bestAt("7k/8/6K1/8/8/8/P7/R7 w - - 99 80", 3).move.substr(0, 2), "a2");
  EXPECT_EQ(bestAt("6k1/8/6K1/8/8/8/8/R7 w - - 99 80", 3).score, 100001);
}

// King against king, or against king and one minor piece, cannot be mated.
TEST_F(FullRulesTest, InsufficientMaterialIsADraw) {
  struct Case {
    const char* fen;
    const char* move;  // to a position without mating material
    bool minorLeft;    // the default search counts it
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", false},   // K v K
      {"4k3/8/8/8/8/8/3r4/3NK3 w - - 0 1", "e1d2", true},   // K+N v K
      {"4k3/8/8/8/8/8/3q4/2B1K3 w - - 0 1", "c1d2", true},  // K+B v K
      {"4k3/8/8/8/8/3b4/8/4K3 b - - 0 1", "d3e2", false},
  };
  for (const Case& c : cases) {
    for (int depth = 1; depth <= 3; ++depth) {
      EXPECT_EQ(rootScores(c.fen, depth)[c.move], 0) << c.fen << " depth " << depth;
    }
    if (!c.minorLeft) continue;
    searcher->fullRules = false;
    EXPECT_GT(rootScores(c.fen, 1)[c.move], 200) << c.fen;
    searcher->fullRules = true;
  }
  // A rook is enough.
  EXPECT_GT(rootScores("4k3/8/8/8/8/8/3n4/3RK3 w - - 0 1", 1)["e1d2"], 200);
}

}  // namespace
}  // namespace tolvarine
