#include "notation/can_move_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../board/test_support.h"
#include "board/chess960.h"

namespace tolvarine {
namespace {

using testing::findMove;
using testing::hexMove;

int sq(const char* name) { return squareFromName(name[0], name[1]); }

// Every generated move, written in coordinate form and read back, gives the
// generator's own code: castling, promotions, en passant and right bits included.
TEST(CanMoveParser, ParseGivesTheGeneratorsCode) {
  CANMoveParser parser;
  std::vector<Board> boards = testing::randomGamePositions(17, 3, 80);
  for (const char* fen :
       {"r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq - 0 1", "r3k2r/1P6/8/8/8/8/1p6/R3K2R b KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3 0 3",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
    boards.emplace_back(fen);
  }
  int checked = 0;
  for (Board& b : boards) {
    for (const Move m : testing::generatedMoves(b)) {
      const std::string text = uciMoveText(m);
      ASSERT_EQ(hexMove(parser.parse(text, b)), hexMove(m)) << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 30000);
}

TEST(CanMoveParser, DocumentedCodes) {
  CANMoveParser parser;
  const Board initial(kInitialPosition);
  EXPECT_EQ(parser.parse("e2e4", initial), 0x10000CE3u);

  const Board both("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(parser.parse("e1g1", both),
            makeMove(59, 57, kWhiteKing) | kClearsWhiteKingsideBit | kClearsWhiteQueensideBit);
  const Board king_side("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
  EXPECT_EQ(parser.parse("e1g1", king_side),
            makeMove(59, 57, kWhiteKing) | kClearsWhiteKingsideBit);
  EXPECT_EQ(parser.parse("h1h5", both), makeMove(56, 24, kWhiteRook) | kClearsWhiteKingsideBit);
  const Board black("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  EXPECT_EQ(parser.parse("e8c8", black),
            makeMove(3, 5, kBlackKing) | kClearsBlackKingsideBit | kClearsBlackQueensideBit);
  EXPECT_EQ(parser.parse("a8a1", black), makeMove(7, 63, kBlackRook) | kCaptureBit |
                                             (kWhiteRook << 12) | kClearsBlackQueensideBit |
                                             kClearsWhiteQueensideBit);

  const Board promo("2k5/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(parser.parse("e7e8q", promo),
            makeMove(11, 3, kWhitePawn) | kPromotionBit | (kWhiteQueen << 16));
  // upper case is no promotion letter: the bit without a piece, which no generated move has
  const Move upper = parser.parse("e7e8Q", promo);
  EXPECT_EQ(upper, makeMove(11, 3, kWhitePawn) | kPromotionBit);
  for (const Move m : testing::generatedMoves(promo)) EXPECT_NE(m, upper);
  const Board black_promo("4k3/8/8/8/8/8/3p4/2N1K3 b - - 0 1");
  EXPECT_EQ(parser.parse("d2c1n", black_promo), makeMove(52, 61, kBlackPawn) | kPromotionBit |
                                                    kCaptureBit | (kWhiteKnight << 12) |
                                                    (kBlackKnight << 16));
}

// A text that is no move of the position still gets a castling bit for each
// held right whose corner it leaves or captures on, whoever moves or stands
// there, and for the king's side when a king moves: what the rejection report
// prints.
TEST(CanMoveParser, RejectedMovesCarryTheRightsOfEveryCornerTheyTouch) {
  CANMoveParser parser;
  const struct {
    std::string_view fen;
    const char* text;
    Move code;
  } cases[] = {
      // a pawn, a knight and a rook taking their own rooks
      {kInitialPosition, "h2h1", 0x10904c38},
      {kInitialPosition, "g1h1", 0x20904e78},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1a1", 0x40d04e3f},
      // from an empty square onto the opponent's corner, and onto one's own
      {kInitialPosition, "e3a8", 0x0110aac7},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e3h1", 0x00904af8},
      // a man of the side not to move leaving its corner
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h1h5", 0x40800e18},
      // a rook jumping onto the opponent's rook: both corners' rights
      {kInitialPosition, "a1a8", 0x4150afc7},
      // a held right is needed: without Black's rights the capture on a8 has no bit
      {"r3k2r/p7/8/8/8/8/P7/R3K2R w KQ - 0 1", "a1a8", 0x4050afc7},
  };
  for (const auto& c : cases) {
    const Board board(c.fen);
    const Move code = parser.parse(c.text, board);
    EXPECT_EQ(hexMove(code), hexMove(c.code)) << c.text << " in " << c.fen;
    for (const Move m : testing::generatedMoves(board)) EXPECT_NE(m, code) << c.text;
  }
}

TEST(CanMoveParser, EnPassantFromMovesAndFromText) {
  CANMoveParser parser;
  const Move ep = makeMove(27, 20, kWhitePawn) | kCaptureBit | kEnPassantBit | (kBlackPawn << 12);
  Board b("rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  const Move d7d5 = findMove(b, "d7d5");
  b.doMove(d7d5);
  EXPECT_EQ(parser.parse("e5d6", b), ep);
  EXPECT_EQ(findMove(b, "e5d6"), ep);
  const Board text("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
  EXPECT_EQ(parser.parse("e5d6", text), ep);
  // without a double push just before, the same text is a plain pawn move
  const Board none("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  EXPECT_EQ(parser.parse("e5d6", none), makeMove(27, 20, kWhitePawn));
}

TEST(CanMoveParser, TextsThatNameNoMoveGiveZero) {
  CANMoveParser parser;
  const Board b(kInitialPosition);
  for (const char* text : {"", "e", "e2", "e2e", "i2e4", "e9e4", "e2e0", "E2E4", "e2-e4", "2e4e"}) {
    EXPECT_EQ(parser.parse(text, b), 0u) << '"' << text << '"';
  }
  // a text cut short must not be read past its end
  const std::string longer = "e2e4";
  EXPECT_EQ(parser.parse(std::string_view(longer.data(), 3), b), 0u);
}

TEST(CanMoveParser, ToStringForms) {
  CANMoveParser parser;
  struct Case {
    const char* fen;
    const char* move;
    const char* text;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2-e4"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "e4xd5"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "e1-f1"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e7-e8q"},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "e7xd8q"},
      {"4k3/8/8/8/8/8/3p4/2N1K3 b - - 0 1", "d2c1n", "d2xc1n"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2d1r", "d2-d1r"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2d1b", "d2-d1b"},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e5d6", "e5xd6"},
  };
  for (const auto& c : cases) {
    Board b(c.fen);
    const Move m = findMove(b, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    const auto before = testing::snapshot(b);
    EXPECT_EQ(parser.toString(m, b), c.text);
    EXPECT_EQ(CANMoveParser::text(m, b), c.text);
    EXPECT_EQ(testing::snapshot(b), before);
  }
  // a promotion code with no piece writes no letter
  const Board promo("2k5/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(CANMoveParser::text(makeMove(sq("e7"), sq("e8"), kWhitePawn) | kPromotionBit, promo),
            "e7-e8");
}

// On a Chess960 board castling reads as the king onto its rook or as O-O and
// O-O-O, and writes king onto rook (UCI) or O-O / O-O-O.
TEST(CanMoveParser, Chess960Castling) {
  CANMoveParser parser;
  struct Case {
    const char* fen;
    const char* uci;
    const char* castling;  // the other text that reads as it, and CAN's
  };
  const Case cases[] = {
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1a1", "O-O-O"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1h1", "O-O"},
      {"rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "b8a8", "O-O-O"},
      {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1", "g1h1", "O-O"},
      {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1", "g1b1", "O-O-O"},
      {"2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1", "d1c1", "O-O-O"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", "e1h1", "O-O"},
  };
  for (const Case& c : cases) {
    Board b(c.fen, true);
    const Move m = findMove(b, c.uci);
    ASSERT_NE(m, kNoMove) << c.fen << " " << c.uci;
    EXPECT_EQ(hexMove(parser.parse(c.uci, b)), hexMove(m)) << c.uci;
    EXPECT_EQ(hexMove(parser.parse(c.castling, b)), hexMove(m)) << c.castling;
    EXPECT_EQ(hexMove(chess960CastlingFromText(c.uci, b)), hexMove(m)) << c.uci;
    EXPECT_EQ(uciMoveText(m), c.uci);
    EXPECT_EQ(CANMoveParser::text(m, b), c.castling);
  }
  // A right not held, the wrong side's king, a rook of no right: no castling.
  const Board one("rk5r/8/8/8/8/8/8/RK5R w Hh - 0 1", true);
  for (const char* text : {"O-O-O", "0-0-0", "b1a1", "b8h8", "a1b1"})
    EXPECT_EQ(chess960CastlingFromText(text, one), kNoMove) << text;
  EXPECT_NE(chess960CastlingFromText("0-0", one), kNoMove);
  // The king's two-square move is no castling on a Chess960 board.
  const Board start("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true);
  const Move e1g1 = parser.parse("e1g1", start);
  for (const Move m : testing::generatedMoves(start)) EXPECT_NE(m, e1g1);
  // A standard board reads these texts as before.
  const Board standard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(chess960CastlingFromText("e1h1", standard), kNoMove);
  EXPECT_EQ(parser.parse("O-O", standard), kNoMove);
  EXPECT_EQ(hexMove(parser.parse("e1h1", standard)),
            hexMove(makeMove(sq("e1"), sq("h1"), kWhiteKing) | kCaptureBit | (kWhiteRook << 12) |
                    kClearsWhiteKingsideBit | kClearsWhiteQueensideBit));
}

// Every generated move of random Chess960 games reads back from its UCI text.
TEST(CanMoveParser, Chess960ParseGivesTheGeneratorsCode) {
  CANMoveParser parser;
  int castlings = 0;
  for (const int n : {0, 1, 100, 518, 959}) {
    std::mt19937 rng(n);
    Board board(chess960StartPosition(n), true);
    for (int ply = 0; ply < 60; ++ply) {
      std::vector<Move> legal;
      for (const Move m : testing::legalMoves(board)) {
        ASSERT_EQ(hexMove(parser.parse(uciMoveText(m), board)), hexMove(m)) << uciMoveText(m);
        legal.push_back(m);
        castlings += isCastling(m);
      }
      if (legal.empty()) break;
      board.doMove(legal[rng() % legal.size()]);
    }
  }
  EXPECT_GT(castlings, 0);
}

}  // namespace
}  // namespace tolvarine
