// Chess960 boards: the castling field read and written in both forms, what
// each right asks of the board, the start positions by number, and castling
// made and taken back.
#include "board/chess960.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "board/position_key.h"
#include "test_support.h"

namespace tolvarine {
namespace {

using testing::consistent;
using testing::findMove;
using testing::snapshot;

int sq(const char* name) { return squareFromName(name[0], name[1]); }

// The squares of a list of names, "f1 g1".
std::uint64_t squares(std::string_view names) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i + 1 < names.size(); i += 3)
    bits |= std::uint64_t{1} << squareFromName(names[i], names[i + 1]);
  return bits;
}

TEST(Chess960Fen, CastlingFieldInBothForms) {
  struct Case {
    const char* fen;       // as read, either form
    const char* xfen;      // castling field written in X-FEN form
    const char* shredder;  // and in Shredder form
    const char* rooks;     // squares of the rights' rooks: White h-, a-side, Black h-, a-side
  };
  const Case cases[] = {
      // outermost rooks: K and Q
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", "KQkq", "HFhf", "h1f1h8f8"},
      {"2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1", "KQkq", "ECec", "e1c1e8c8"},
      // an inner rook needs its file, from either form
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "KBkb", "HBhb", "h1b1h8b8"},
      {"rr4kr/8/8/8/8/8/8/RR4KR w KBkb - 0 1", "KBkb", "HBhb", "h1b1h8b8"},
      {"4k3/8/8/8/8/8/8/4KRR1 w K - 0 1", "K", "G", "g1"},
      {"4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", "F", "F", "f1"},
      // some rights only, and Black's alone
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", "kq", "hf", "h8f8"},
      {"rk5r/8/8/8/8/8/8/RK5R b Ah - 0 1", "Qk", "Ah", "a1h8"},
      // letters with no rook behind them, or no king on the back rank, grant nothing
      {"rk5r/8/8/8/8/8/8/RK5R w CDEcde - 0 1", "-", "-", ""},
      {"r6r/1k6/8/8/8/8/1K6/R6R w KQkq - 0 1", "-", "-", ""},
      {"4k3/8/8/8/8/8/8/4K3 w KQkqHAha - 0 1", "-", "-", ""},
      // nor do two letters for one right, whichever rooks they name; the
      // field's other rights stand
      {"4k3/8/8/8/8/8/8/4K1RR w HG - 0 1", "-", "-", ""},
      {"4k3/8/8/8/8/8/8/4K1RR w KH - 0 1", "-", "-", ""},
      {"rk5r/8/8/8/8/8/8/RK4RR w HGAha - 0 1", "Qkq", "Aha", "a1h8a8"},
  };
  for (const Case& c : cases) {
    const Board board(c.fen, true);
    EXPECT_EQ(board.castlingField(), c.xfen) << c.fen;
    EXPECT_EQ(board.castlingField(true), c.shredder) << c.fen;
    std::string rooks;
    for (const std::uint32_t right :
         {kWhiteKingside, kWhiteQueenside, kBlackKingside, kBlackQueenside}) {
      if (board.flags & right) rooks += square_name[board.castlingRookSquare(right)];
    }
    EXPECT_EQ(rooks, c.rooks) << c.fen;
    // Each written form reads back to the same board.
    for (const bool shredder : {false, true}) {
      const std::string text = board.fen(0, 1, shredder);
      const Board again(text, true);
      EXPECT_TRUE(again.equals(board)) << text;
      EXPECT_EQ(again.fen(0, 1, shredder), text);
    }
  }
}

TEST(Chess960Fen, WholeTextRoundTrips) {
  struct Case {
    const char* fen;
    int halfmoves, fullmoves;
  };
  for (const Case& c :
       {Case{"1r2k1r1/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/1R2K1R1 w KQkq e6 0 2", 0, 2},
        Case{"rk5r/pppq1ppp/2np1n2/4p3/4P3/2NP1N2/PPPQ1PPP/RK5R b Kk - 7 31", 7, 31}}) {
    EXPECT_EQ(Board(c.fen, true).fen(c.halfmoves, c.fullmoves), c.fen);
  }
}

// A standard board writes what it reads, and ignores the Chess960 letters.
TEST(Chess960Fen, StandardBoardsAreUnchanged) {
  for (const std::string& fen : testing::perftPositions()) {
    const Board board(fen);
    EXPECT_FALSE(board.isChess960());
    EXPECT_EQ(board.fen(Board::halfmoveClockOf(fen), std::stoi(fen.substr(fen.rfind(' ') + 1))),
              fen);
  }
  EXPECT_EQ(Board("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3").fen(0, 3),
            "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
  const Board shredder("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
  EXPECT_EQ(shredder.flags & (kWhiteKingside | kWhiteQueenside | kBlackKingside | kBlackQueenside),
            0u);
}

TEST(Chess960Fen, MarkingKeepsTheRightsUnmarkingKeepsTheStandardOnes) {
  Board board(kInitialPosition);
  board.setChess960(true);
  EXPECT_TRUE(board.isChess960());
  EXPECT_EQ(board.castlingField(true), "HAha");
  EXPECT_EQ(board.castlingRookSquare(kWhiteQueenside), sq("a1"));
  // The mark stays through a new position.
  board.setPositionWithString("rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1");
  EXPECT_EQ(board.castlingField(), "KQkq");
  board.setChess960(false);
  EXPECT_EQ(board.castlingField(), "-");
  board.setPositionWithString("rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1");
  EXPECT_EQ(board.castlingField(), "-");
}

// Boards that differ only in which rook a right castles with differ.
TEST(Chess960Fen, EqualsComparesTheRightsRooks) {
  const Board inner("4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", true);
  const Board outer("4k3/8/8/8/8/8/8/4KRR1 w G - 0 1", true);
  EXPECT_FALSE(inner.equals(outer));
  EXPECT_TRUE(inner.equals(Board("4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", true)));
}

TEST(CastlingPath, SquaresToBeEmptyAndSafe) {
  struct Case {
    const char* king;
    const char* rook;
    const char* empty;
    const char* safe;
    bool screens;
  };
  const Case cases[] = {
      {"e1", "h1", "f1 g1", "e1 f1 g1", false},  // standard
      {"e1", "a1", "b1 c1 d1", "c1 d1 e1", false},
      {"e8", "a8", "b8 c8 d8", "c8 d8 e8", false},
      {"b1", "a1", "c1 d1", "b1 c1", false},  // the king moves toward the h-file
      {"g1", "h1", "f1", "g1", false},        // the king stays
      {"c1", "a1", "b1 d1", "c1", false},
      {"e1", "f1", "g1", "e1 f1 g1", false},  // the rook stays
      {"f1", "g1", "", "f1 g1", true},        // they swap, h1 behind the rook
      {"d1", "c1", "", "c1 d1", true},
      {"d1", "b1", "c1", "c1 d1", true},  // a1 behind the rook
      {"g8", "b8", "c8 d8 e8 f8", "c8 d8 e8 f8 g8", true},
  };
  for (const Case& c : cases) {
    const CastlingPath path = CastlingPath::between(sq(c.king), sq(c.rook));
    EXPECT_EQ(path.empty, squares(c.empty)) << c.king << c.rook;
    EXPECT_EQ(path.safe, squares(c.safe)) << c.king << c.rook;
    EXPECT_EQ(path.screens, c.screens) << c.king << c.rook;
  }
}

// Each new position, and unmarking, sets the paths afresh: none stays from
// the rooks of an earlier one.
TEST(CastlingPath, SetWhenTheRightsAreRead) {
  Board board("rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", true);
  EXPECT_EQ(board.castlingPath(kWhiteQueenside), CastlingPath::between(sq("b1"), sq("a1")));
  EXPECT_EQ(board.castlingPath(kBlackKingside), CastlingPath::between(sq("b8"), sq("h8")));
  board.setPositionWithString("rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1");
  EXPECT_EQ(board.castlingPath(kWhiteKingside), CastlingPath::between(sq("b1"), sq("c1")));
  board.setChess960(false);
  board.setPositionWithString(std::string(kInitialPosition));
  EXPECT_EQ(board.castlingPath(kWhiteKingside), CastlingPath::between(sq("e1"), sq("h1")));
  EXPECT_EQ(board.castlingPath(kBlackQueenside), CastlingPath::between(sq("e8"), sq("a8")));
}

TEST(Chess960StartPosition, ScharnaglNumbers) {
  EXPECT_EQ(chess960StartPosition(518), kInitialPosition);
  EXPECT_EQ(chess960StartPosition(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
  EXPECT_EQ(chess960StartPosition(1), "bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w KQkq - 0 1");
  EXPECT_EQ(chess960StartPosition(959), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1");
  EXPECT_EQ(chess960StartPosition(-1), "");
  EXPECT_EQ(chess960StartPosition(960), "");

  // All 960 distinct and lawful: bishops on both colours, the king between
  // the rooks, Black's rank White's mirrored; each grants four rights.
  std::set<std::string> ranks;
  for (int n = 0; n < 960; ++n) {
    const std::string fen = chess960StartPosition(n);
    const std::string white = fen.substr(fen.rfind('/') + 1, 8);
    ranks.insert(white);
    std::string black;
    for (const char c : fen.substr(0, 8)) black += static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(black, white) << n;
    const auto b1 = white.find('B'), b2 = white.rfind('B');
    EXPECT_NE(b1 % 2, b2 % 2) << n;
    const auto r1 = white.find('R'), r2 = white.rfind('R'), k = white.find('K');
    EXPECT_TRUE(r1 < k && k < r2) << n;
    const Board board(fen, true);
    EXPECT_EQ(board.castlingField(), "KQkq") << n;
  }
  EXPECT_EQ(ranks.size(), 960u);
}

TEST(Chess960MakeUnmake, CastlingPutsKingAndRookOnTheStandardSquares) {
  struct Case {
    const char* before;
    const char* move;  // the king onto its rook
    const char* after;
  };
  const Case cases[] = {
      // king on b1, long and short
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "rk5r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1h1", "rk5r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "b8a8", "2kr3r/8/8/8/8/8/8/RK5R w KQ - 0 1"},
      // king and rook trade squares
      {"2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1", "d1c1",
       "2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2KRR3 b kq - 0 1"},
      {"r3qkr1/pppppppp/8/8/8/8/PPPPPPPP/R3QKR1 w GAga - 0 1", "f1g1",
       "r3qkr1/pppppppp/8/8/8/8/PPPPPPPP/R3QRK1 b kq - 0 1"},
      // one of the two already on its target
      {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1", "e1f1",
       "3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3R1RK1 b kq - 0 1"},
      {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1", "e1d1",
       "3rkr2/pppppppp/8/8/8/8/PPPPPPPP/2KR1R2 b kq - 0 1"},
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "g1h1", "rr4kr/8/8/8/8/8/8/RR3RK1 b kb - 0 1"},
      // the inner of two rooks castles long past the outer one's file
      {"rr4kr/8/8/8/8/8/8/RR4KR w HBhb - 0 1", "g1b1", "rr4kr/8/8/8/8/8/8/R1KR3R b kb - 0 1"},
  };
  for (const Case& c : cases) {
    Board board(c.before, true);
    const Move m = findMove(board, c.move);
    ASSERT_NE(m, kNoMove) << c.before << " " << c.move;
    EXPECT_TRUE(isCastling(m));
    const auto before = snapshot(board);
    const std::uint64_t key = positionKey(board);
    board.doMove(m);
    const Board expected(c.after, true);
    EXPECT_TRUE(consistent(board)) << c.move;
    EXPECT_TRUE(board.equals(expected)) << c.move << ": " << board.fen();
    EXPECT_EQ(board.fen(), c.after);
    EXPECT_EQ(positionKey(board), positionKey(expected)) << c.move;
    EXPECT_EQ(keyAfterMove(Board(c.before, true), m, key), positionKey(expected)) << c.move;
    board.undoMove(m);
    EXPECT_EQ(snapshot(board), before) << c.move;
    EXPECT_EQ(positionKey(board), key) << c.move;
    // The search's make and unmake do the same.
    const bool white = board.whiteToMove();
    white ? board.doGeneratedMove<true>(m) : board.doGeneratedMove<false>(m);
    EXPECT_TRUE(board.equals(expected)) << c.move;
    white ? board.undoGeneratedMove<true>(m) : board.undoGeneratedMove<false>(m);
    EXPECT_EQ(snapshot(board), before) << c.move;
  }
}

// The key holds the rights, not the rooks they castle with: the same men and
// rights give the same key on either kind of board.
TEST(Chess960Keys, SameRightsSameKey) {
  const Board standard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Board marked("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true);
  EXPECT_EQ(positionKey(standard), positionKey(marked));
  EXPECT_NE(positionKey(Board("4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", true)),
            positionKey(Board("4k3/8/8/8/8/8/8/4KRR1 w - - 0 1", true)));
}

}  // namespace
}  // namespace tolvarine
