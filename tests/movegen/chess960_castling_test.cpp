// Chess960 castling: when the generator offers it, which rights moves take
// away, and the generator, legality test, counter, make/unmake and keys in
// step along random games from Chess960 starts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../board/test_support.h"
#include "board/chess960.h"
#include "board/position_key.h"

namespace tolvarine {
namespace {

using testing::findMove;
using testing::generator;

// Whether the castling move written king-onto-rook is among the legal moves.
bool castles(const char* fen, const char* move) {
  Board board(fen, true);
  const Move m = findMove(board, move);
  if (m == kNoMove) return false;
  EXPECT_TRUE(isChess960Castling(m)) << move;
  Board copy(board);
  EXPECT_TRUE(generator().isLegalMove(copy, m)) << fen << " " << move;
  return generator().isLegal(board, m);
}

TEST(Chess960Castling, WhenTheGeneratorOffersIt) {
  struct Case {
    const char* fen;
    const char* move;
    bool legal;
    const char* why;
  };
  const Case cases[] = {
      {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1", "e1f1", true, "rook on its target"},
      {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1", "e1d1", true, "rook on its target"},
      {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1", "g1h1", true, "king on its target"},
      {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1", "g1b1", true, "inner rook, long"},
      {"2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1", "d1c1", true, "king and rook swap"},
      {"rk5r/8/8/8/8/8/8/RK2N2R w HA - 0 1", "b1a1", true, "king on b1 castles long"},
      {"rk5r/8/8/8/8/8/8/RK2N2R w HA - 0 1", "b1h1", false, "a man on the king's path"},
      {"1k6/8/8/8/8/8/8/RN4K1 w A - 0 1", "g1a1", false, "a man on the rook's path only"},
      {"1k6/8/8/8/8/8/8/R5KN w A - 0 1", "g1a1", true, "a man beside, on neither path"},
      {"rkr5/ppp5/8/8/8/8/PPP5/RKR5 w CA - 0 1", "b1a1", false,
       "the other rook on the king's target"},
      {"rkr5/ppp5/8/8/8/8/PPP5/RKR5 w CA - 0 1", "b1c1", true, "short past the a-side rook"},
      {"r5k1/8/8/8/8/n7/8/R5KR w HA - 0 1", "g1a1", true, "the rook crosses an attacked b1"},
      {"r5k1/8/8/8/8/4n3/8/R5KR w HA - 0 1", "g1a1", false, "the king crosses an attacked d1"},
      {"r5k1/8/8/8/8/4n3/8/R5KR w HA - 0 1", "g1h1", true, "the rook lands on an attacked f1"},
      {"k5r1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", false, "the king's target attacked"},
      {"k5r1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", true, "the other side is safe"},
      {"k7/8/8/8/8/8/1r6/RK5R w HA - 0 1", "b1a1", false, "in check"},
      {"k7/8/8/8/8/8/1r6/RK5R w HA - 0 1", "b1h1", false, "in check"},
      {"5k2/8/8/8/8/8/8/qR1K3R w HB - 0 1", "d1b1", false, "the rook screened the target"},
      {"5k2/8/8/8/8/8/8/qR1K3R w HB - 0 1", "d1h1", true, "the other side is safe"},
      {"5k2/8/8/8/8/8/8/qR1K3R w H - 0 1", "d1b1", false, "the right is not held"},
      {"1k6/8/8/8/8/8/8/R4KRr w GA - 0 1", "f1g1", false, "the rook screened the h-side target"},
      {"1k6/8/8/8/8/8/8/R4KRr w GA - 0 1", "f1a1", true, "the other side is safe"},
      {"r4rk1/8/8/8/8/8/8/1K5R b f - 0 1", "g8f8", true,
       "long castling with the rook beside the king"},
      {"rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "b8a8", true, "Black castles too"},
  };
  for (const Case& c : cases) EXPECT_EQ(castles(c.fen, c.move), c.legal) << c.why << ": " << c.fen;
}

// Which rights a move takes: its own rook leaving, or a rook of the other
// side captured on its right's square; the king's move takes both.
TEST(Chess960Castling, RightsLostToRookMovesAndCaptures) {
  struct Case {
    const char* fen;
    const char* move;
    const char* rights;  // Shredder form, after the move
  };
  const Case cases[] = {
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "a1a4", "HBhb"},  // not a castling rook
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "b1b5", "Hhb"},
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "h1h5", "Bhb"},
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "g1f1", "hb"},
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "b1b8", "Hh"},  // moves and captures
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "h1h8", "Bb"},
      {"2r1kr2/8/B7/8/8/7b/8/2R1KR2 w FCfc - 0 1", "a6c8", "FCf"},
      {"2r1kr2/8/B7/8/8/7b/8/2R1KR2 b FCfc - 0 1", "h3f1", "Cfc"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "ha"},  // castling
  };
  for (const Case& c : cases) {
    Board board(c.fen, true);
    const Move m = findMove(board, c.move);
    ASSERT_NE(m, kNoMove) << c.fen << " " << c.move;
    board.doMove(m);
    EXPECT_EQ(board.castlingField(true), c.rights) << c.fen << " " << c.move;
  }
}

// Every generated move along random games: isLegal, the prepared test and
// the counter agree with making the move, make keeps the board consistent
// and the key told ahead, and unmake restores board and key.
TEST(Chess960Castling, RandomGamesKeepEverythingInStep) {
  std::mt19937 rng(960);
  std::vector<std::string> starts;
  for (const int n : {0, 1, 100, 300, 518, 681, 850, 959})
    starts.push_back(chess960StartPosition(n));
  for (int i = 0; i < 24; ++i)
    starts.push_back(chess960StartPosition(static_cast<int>(rng() % 960)));
  starts.emplace_back("rk5r/pppq1ppp/2np1n2/4p3/4P3/2NP1N2/PPPQ1PPP/RK5R w HAha - 0 1");
  starts.emplace_back("2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1");
  const MoveGenerator& gen = generator();
  int castlings = 0, moves = 0;
  for (const std::string& fen : starts) {
    for (int game = 0; game < 3; ++game) {
      Board board(fen, true);
      for (int ply = 0; ply < 80; ++ply) {
        MoveList list;
        gen.generateMoves(board, list);
        const LegalMoves prepared(gen, board);
        const auto before = testing::snapshot(board);
        const std::uint64_t key = positionKey(board);
        std::vector<Move> legal;
        for (const Move m : list) {
          const bool fast = gen.isLegal(board, m), masked = prepared.isLegal(m);
          const std::uint64_t told = keyAfterMove(board, m, key);
          board.doMove(m);
          ASSERT_TRUE(testing::consistent(board)) << board.fen() << " " << uciMoveText(m);
          ASSERT_EQ(told, positionKey(board)) << uciMoveText(m);
          const bool slow = gen.isLegalAfterMove(board);
          board.undoMove(m);
          ASSERT_EQ(testing::snapshot(board), before) << uciMoveText(m);
          ASSERT_EQ(fast, slow) << board.fen() << " " << uciMoveText(m);
          ASSERT_EQ(masked, slow) << board.fen() << " " << uciMoveText(m);
          if (slow) legal.push_back(m);
          castlings += slow && isCastling(m);
          ++moves;
        }
        ASSERT_EQ(gen.countLegalMoves(board), static_cast<int>(legal.size())) << board.fen();
        if (legal.empty()) break;
        // Castle whenever it can, to reach the positions after it too.
        Move next = legal[rng() % legal.size()];
        for (const Move m : legal) {
          if (isCastling(m) && rng() % 2) next = m;
        }
        board.doMove(next);
      }
    }
  }
  EXPECT_GT(castlings, 200);
  EXPECT_GT(moves, 100000);
}

}  // namespace
}  // namespace tolvarine
