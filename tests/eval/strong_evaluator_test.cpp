#include "eval/strong_evaluator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/board.h"

namespace tolvarine {
namespace {

// The same position with the colours exchanged: ranks turned over, men of
// the other colour, the other side to move, castling rights swapped.
std::string colourFlipped(const std::string& fen) {
  const std::size_t space = fen.find(' ');
  const std::string placement = fen.substr(0, space);
  std::string ranks[8];
  int r = 0;
  for (const char c : placement) {
    if (c == '/') {
      ++r;
    } else {
      ranks[r] += std::isupper(static_cast<unsigned char>(c))
                      ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  std::string flipped;
  for (int i = 7; i >= 0; --i) flipped += ranks[i] + (i ? "/" : "");
  const char side = fen[space + 1] == 'w' ? 'b' : 'w';
  std::string castling = fen.substr(space + 3, fen.find(' ', space + 3) - space - 3);
  for (char& c : castling) {
    if (c != '-') {
      c = std::isupper(static_cast<unsigned char>(c))
              ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
              : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return flipped + " " + side + " " + castling + " - 0 1";
}

// Every term is the same for both colours: a fault in one colour's masks or
// mirrored tables shows as a score that does not change sign.
TEST(StrongEvaluator, ScoresTheColourFlippedPositionTheOtherWay) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - 0 1",
      "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1",
      "8/5pk1/6p1/3P4/1p6/1P3KP1/8/8 w - - 0 1",
      "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
      "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - - 0 1",
      "8/8/4k3/8/2R5/8/4K3/6b1 w - - 0 1",
  };
  for (const char* fen : fens) {
    const Board board(fen);
    const Board flipped(colourFlipped(fen));
    EXPECT_EQ(StrongEvaluator::whiteScore(board), -StrongEvaluator::whiteScore(flipped)) << fen;
    EXPECT_EQ(StrongEvaluator::relativeScore(board), StrongEvaluator::relativeScore(flipped))
        << fen;
  }
  EXPECT_EQ(StrongEvaluator::whiteScore(Board(fens[0])), 0);
}

// The cache keeps only what the pawns decide: positions that share their
// pawns but not a passer's blocker or the kings' squares still score as
// evaluated afresh, whichever came first, and so do other pawns after them.
TEST(StrongEvaluator, PawnCacheScoresAsTheFullEvaluation) {
  const char* fens[] = {
      "8/5pk1/6p1/3P4/1p6/1P3KP1/8/8 w - - 0 1",
      "8/5pk1/3n2p1/3P4/1p6/1P3KP1/8/8 w - - 0 1",  // the passer blocked
      "8/3k1p2/6p1/3P4/1p6/1P4P1/6K1/8 b - - 0 1",  // the kings elsewhere
      "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
      "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - 0 1",
      "8/8/4k3/8/2R5/8/4K3/6b1 w - - 0 1",
  };
  PawnCache cache;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* fen : fens) {
      const Board board(fen);
      EXPECT_EQ(StrongEvaluator::whiteScore(board, cache), StrongEvaluator::whiteScore(board))
          << fen;
      EXPECT_EQ(StrongEvaluator::relativeScore(board, cache), StrongEvaluator::relativeScore(board))
          << fen;
    }
  }
}

// The terms point the way a player would: more material, a passed pawn
// further on, a safer king and more active men each raise the score.
TEST(StrongEvaluator, PrefersWhatAPlayerPrefers) {
  struct Better {
    const char* better;
    const char* worse;
  };
  const Better cases[] = {
      // a far advanced passed pawn
      {"6k1/8/3P4/8/8/8/8/6K1 w - - 0 1", "6k1/8/8/8/8/3P4/8/6K1 w - - 0 1"},
      // a shelter of pawns before the castled king
      {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1",
       "rnbq1rk1/pppppppp/8/8/8/8/PPPPP3/RNBQ1RK1 w - - 0 1"},
      // the bishop pair against bishop and knight
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", "4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1"},
      // a rook on an open file
      {"4k3/pp3ppp/8/8/8/8/PP3PPP/3RK3 w - - 0 1", "4k3/pp2pppp/8/8/8/8/PP2PPPP/R3K3 w - - 0 1"},
      // a centralised knight
      {"4k3/8/8/4N3/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1"},
      // doubled and isolated pawns are weaker
      {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1"},
  };
  for (const Better& c : cases) {
    EXPECT_GT(StrongEvaluator::whiteScore(Board(c.better)),
              StrongEvaluator::whiteScore(Board(c.worse)))
        << c.better << " against " << c.worse;
  }
}

}  // namespace
}  // namespace tolvarine
