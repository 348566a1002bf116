#include "search/strong_searcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/position_key.h"
#include "movegen/move_generator.h"
#include "notation/can_move_parser.h"
#include "search/transposition_table.h"

namespace tolvarine {
namespace {

// The generated move whose UCI text is `text`; 0 when there is none.
Move findMove(const Board& board, std::string_view text) {
  MoveList moves;
  MoveGenerator().generateMoves(board, moves);
  for (const Move m : moves) {
    if (uciMoveText(m) == text) return m;
  }
  return kNoMove;
}

class StrongSearcherTest : public ::testing::Test {
 protected:
  StrongSearcherTest() : searcher(std::make_unique<StrongSearcher>(nullptr)) {}

  static SearchLimits toDepth(int depth) {
    SearchLimits limits;
    limits.infinite = true;
    limits.maxDepth = depth;
    return limits;
  }

  // The score the search found for the move it returned (bestScore is one
  // point more when the move was best of a completed iteration).
  std::int32_t foundScore() const { return searcher->bestScore() - 1; }

  std::unique_ptr<StrongSearcher> searcher;
};

struct MateCase {
  const char* fen;
  int moves;  // mate in this many; negative: the side to move is mated
};

// Each side's best move, played out in turn, mates in the number of moves the
// first search announced.
TEST_F(StrongSearcherTest, FindsAndPlaysOutMates) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
      {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2},
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3},
      {"7K/8/5k2/8/8/8/8/5q2 w - - 0 1", -2},
  };
  const MoveGenerator generator;
  for (const MateCase& c : cases) {
    Board board(c.fen);
    searcher->clearHash();
    searcher->game = {};
    Move m = searcher->findBestMove(board, toDepth(10));
    EXPECT_EQ(mateInMoves(foundScore()), c.moves) << c.fen;
    const int plies = 2 * std::abs(c.moves) - (c.moves > 0 ? 1 : 0);
    for (int ply = 0; ply < plies && m != kNoMove; ++ply) {
      searcher->game.keys.push_back(positionKey(board));
      board.doMove(m);
      if (ply + 1 < plies) m = searcher->findBestMove(board, toDepth(10));
    }
    EXPECT_TRUE(generator.inCheck(board)) << c.fen;
    EXPECT_EQ(generator.countLegalMoves(board), 0) << c.fen;
  }
}

// A win that one careless queen move turns into stalemate, and a lost
// position whose only hope is a queen the opponent must take into stalemate.
TEST_F(StrongSearcherTest, AvoidsStalemateWhenWinningAndSeeksItWhenLosing) {
  Board winning("k7/8/K7/8/8/8/8/1Q6 w - - 0 1");
  const Move won = searcher->findBestMove(winning, toDepth(6));
  EXPECT_NE(uciMoveText(won), "b1b6");
  EXPECT_EQ(mateInMoves(foundScore()), 1);

  Board losing("7k/6pp/8/2bQ4/8/q5p1/6P1/7K w - - 0 1");
  EXPECT_EQ(uciMoveText(searcher->findBestMove(losing, toDepth(8))), "d5g8");
  EXPECT_EQ(foundScore(), 0);
}

// The knight and the queen shuffle. The side to move after seven plies
// makes some position's third occurrence with its move back: the draw the
// lost side wants and the won side refuses.
TEST_F(StrongSearcherTest, AvoidsRepetitionWhenWinningAndSeeksItWhenLosing) {
  auto replay = [&](Board& board, std::initializer_list<const char*> moves) {
    searcher->game = {};
    for (const char* text : moves) {
      searcher->game.keys.push_back(positionKey(board));
      board.doMove(findMove(board, text));
    }
    searcher->game.halfmoveClock = static_cast<int>(moves.size());
  };

  Board losing("k7/8/8/8/8/8/q7/6NK b - - 0 1");
  replay(losing, {"a2b2", "g1f3", "b2a2", "f3g1", "a2b2", "g1f3", "b2a2"});
  EXPECT_EQ(uciMoveText(searcher->findBestMove(losing, toDepth(8))), "f3g1");
  EXPECT_EQ(foundScore(), 0);

  Board winning("k7/8/8/8/8/8/q7/6NK w - - 0 1");
  replay(winning, {"g1f3", "a2b2", "f3g1", "b2a2", "g1f3", "a2b2", "f3g1"});
  SearchLimits repeat = toDepth(8);
  repeat.searchMoves = {findMove(winning, "b2a2")};
  searcher->findBestMove(winning, repeat);
  EXPECT_EQ(foundScore(), 0);
  EXPECT_NE(uciMoveText(searcher->findBestMove(winning, toDepth(8))), "b2a2");
  EXPECT_GT(foundScore(), 500);
}

// A regression guard on tactics: well-known test positions searched to a
// fixed count of nodes, and the share of them solved.
TEST_F(StrongSearcherTest, SolvesMostOfATacticalSuiteAtAFixedNodeCount) {
  struct Tactic {
    const char* fen;
    const char* best;
  };
  const Tactic suite[] = {
      {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", "d6d1"},
      {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", "c3d5"},
      {"2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1", "g5g6"},
      {"1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1", "h5f6"},
      {"3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1", "c6e5"},
      {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1", "d7f5"},
      {"2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1", "g4g7"},
      {"3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - - 0 1", "e8e4"},
      {"3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - - 0 1", "f5h6"},
      {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1", "b7e4"},
      {"2r1r2k/1q3ppp/p2Rp3/2p1P3/6QB/p3P3/bP3PPP/3R2K1 w - - 0 1", "h4f6"},
      {"r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - 0 1", "d2e4"},
  };
  int solved = 0;
  std::string missed;
  for (const Tactic& t : suite) {
    Board board(t.fen);
    searcher->clearHash();
    SearchLimits limits;
    limits.infinite = true;
    limits.nodes = 400000;
    const std::string move = uciMoveText(searcher->findBestMove(board, limits));
    if (move == t.best) {
      ++solved;
    } else {
      missed += std::string(" ") + t.fen + " (" + move + ")";
    }
  }
  EXPECT_GE(solved, 10) << "missed:" << missed;
}

// What the table keeps changes a second search of a position; clearing it
// (and the move-order statistics) makes it as a fresh one.
TEST_F(StrongSearcherTest, ClearHashMakesASearchAsFromAFreshProcess) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  auto nodesOf = [&] {
    Board board(fen);
    searcher->findBestMove(board, toDepth(9));
    return searcher->searchNodes();
  };
  const std::uint64_t fresh = nodesOf();
  EXPECT_NE(nodesOf(), fresh);
  searcher->clearHash();
  EXPECT_EQ(nodesOf(), fresh);
  StrongSearcher another(nullptr);
  Board board(fen);
  another.findBestMove(board, toDepth(9));
  EXPECT_EQ(another.searchNodes(), fresh);
}

TEST(TranspositionTable, SizesToAPowerOfTwoWithinTheMegabytes) {
  TranspositionTable table(1);
  EXPECT_EQ(table.entryCount(), std::size_t{1} << 16);
  table.resize(3);
  EXPECT_EQ(table.entryCount(), std::size_t{1} << 17);
  EXPECT_EQ(table.megabytes(), 3);
  table.resize(0);
  EXPECT_EQ(table.megabytes(), 1);
}

TEST(TranspositionTable, KeepsEntriesByKeyUntilCleared) {
  TranspositionTable table(1);
  const std::uint64_t a = 0x123456789abcdef0, sameSlot = a ^ (std::uint64_t{1} << 40);
  const std::uint64_t third = a ^ (std::uint64_t{1} << 41);
  const Move m = makeMove(12, 28, kWhitePawn);
  table.store(a, m, 55, 20, 6, TranspositionTable::kExact);
  table.store(sameSlot, kNoMove, -7, 3, 2, TranspositionTable::kUpper);
  ASSERT_NE(table.probe(a), nullptr);
  EXPECT_EQ(table.probe(a)->move, m);
  EXPECT_EQ(table.probe(a)->score, 55);
  EXPECT_EQ(table.probe(a)->depth, 6);
  ASSERT_NE(table.probe(sameSlot), nullptr);
  EXPECT_EQ(table.probe(sameSlot)->bound, TranspositionTable::kUpper);
  // A third key of the same slots replaces the shallower entry.
  table.store(third, kNoMove, 1, 1, 4, TranspositionTable::kLower);
  EXPECT_NE(table.probe(a), nullptr);
  EXPECT_EQ(table.probe(sameSlot), nullptr);
  EXPECT_NE(table.probe(third), nullptr);
  // A mate score keeps every digit.
  table.store(a, m, kMateScore - 3, 0, 7, TranspositionTable::kExact);
  EXPECT_EQ(table.probe(a)->score, kMateScore - 3);
  table.clear();
  EXPECT_EQ(table.probe(a), nullptr);
  EXPECT_EQ(table.probe(third), nullptr);
}

TEST(StaticExchange, CountsTheWholeExchangeOnTheSquare) {
  struct Case {
    const char* fen;
    const char* move;
    std::int32_t gain;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100},       // undefended
      {"4k3/8/4p3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},    // the pawn takes back
      {"4k3/8/4p3/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -300},  // the rook behind regains a pawn
      {"4k3/8/2p5/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", -630},    // queen for knight
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 220},    // a pawn for the knight
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},    // two rooks against one
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},      // en passant
      {"7k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 850},        // a promotion
  };
  for (const Case& c : cases) {
    const Board board(c.fen);
    const Move m = findMove(board, c.move);
    ASSERT_NE(m, kNoMove) << c.fen << " " << c.move;
    EXPECT_EQ(staticExchange(board, m), c.gain) << c.fen << " " << c.move;
  }
}

}  // namespace
}  // namespace tolvarine
