#include "notation/san_move_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_generator.h"
#include "notation/can_move_parser.h"

namespace tolvarine {
namespace {

// One generator for the whole file: building it costs about half a megabyte.
const MoveGenerator& generator() {
  static const MoveGenerator g;
  return g;
}

std::vector<Move> legalMoves(Board& board) {
  MoveList list;
  generator().generateMoves(board, list);
  std::vector<Move> legal;
  for (const Move m : list) {
    board.doMove(m);
    if (generator().isLegalAfterMove(board)) legal.push_back(m);
    board.undoMove(m);
  }
  return legal;
}

// The generator's move with these squares (and promotion piece), or 0.
Move generated(const Board& board, const char* from, const char* to, int promoted = 0) {
  MoveList list;
  generator().generateMoves(board, list);
  const int f = squareFromName(from[0], from[1]), t = squareFromName(to[0], to[1]);
  for (const Move m : list) {
    if (fromSquare(m) == f && toSquare(m) == t && getPromotionPiece(m) == promoted) return m;
  }
  return kNoMove;
}

// Plays coordinate moves (e2e4 ...) from the initial position.
Board afterMoves(const std::vector<const char*>& moves) {
  Board board(kInitialPosition);
  CANMoveParser can;
  for (const char* text : moves) board.doMove(can.parse(text, board));
  return board;
}

class SANMoveParserTest : public ::testing::Test {
 protected:
  SANMoveParser san;
};

TEST_F(SANMoveParserTest, InitialPositionPawnAndKnight) {
  Board board(kInitialPosition);
  EXPECT_EQ(san.toString(generated(board, "e2", "e4"), board), "e4");
  EXPECT_EQ(san.toString(generated(board, "g1", "f3"), board), "Nf3");
  EXPECT_EQ(san.parse("e4", board), 0x10000CE3u);
  EXPECT_EQ(san.parse("Nf3", board), generated(board, "g1", "f3"));
}

struct Case {
  const char* fen;
  const char* from;
  const char* to;
  int promoted;
  const char* written;                // toString
  std::vector<const char*> readings;  // texts parse must read as this move
};

// Each case: the move's text as toString writes it, and the texts, standard
// SAN among them, that parse resolves to the generator's code of that move.
TEST_F(SANMoveParserTest, WritesAndReadsTheBookForms) {
  const std::vector<Case> cases = {
      // Knights on b1 and f3 both reach d2.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, "Nbd2", {"Nbd2", "Nb1d2", "N1d2"}},
      // Rooks on a1 and a5 share the file: the whole square.
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, "Ra1a3", {"Ra1a3", "R1a3"}},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, "exd5", {"exd5", "ed5"}},
      {"4k3/8/8/1p6/8/8/8/4KB2 w - - 0 1", "f1", "b5", 0, "Bxb5+", {"Bxb5+", "Bxb5", "Bb5"}},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7", "e8", kWhiteQueen, "e8Q", {"e8Q", "e8=Q", "e8Q+"}},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7", "d8", kWhiteQueen, "exd8Q", {"exd8Q", "exd8Q+"}},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7", "d8", kWhiteQueen, "exd8Q", {"exd8=Q"}},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7", "d8", kWhiteKnight, "exd8N", {"exd8N", "exd8=N"}},
      {"7k/8/8/8/8/8/K3p3/8 b - - 0 1", "e2", "e1", kBlackRook, "e1R", {"e1R", "e1=R"}},
      // The rook lands on f1 and checks the king on f8.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0, "O-O+", {"O-O+", "O-O"}},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8", "c8", 0, "O-O-O", {"O-O-O"}},
      // Knights on b1 and b5 share the file: standard SAN tells them apart by rank.
      {"4k3/8/8/1N6/8/8/8/1N2K3 w - - 0 1", "b1", "c3", 0, "Nb1c3", {"N1c3", "Nb1c3"}},
      {"4k3/8/8/1N6/8/8/8/1N2K3 w - - 0 1", "b5", "c3", 0, "Nb5c3", {"N5c3", "Nb5c3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen + std::string(" ") + c.from + c.to);
    Board board(c.fen);
    const Move move = generated(board, c.from, c.to, c.promoted);
    ASSERT_NE(move, kNoMove);
    EXPECT_EQ(san.toString(move, board), c.written);
    for (const char* text : c.readings) EXPECT_EQ(san.parse(text, board), move) << text;
  }
}

TEST_F(SANMoveParserTest, PinnedRivalIsNoCandidate) {
  // 1. c4 Nf6 2. Nc3 e6 3. d4 Bb4 4. e3 b6: the knight on c3 is pinned, so
  // "Ne2" can only be the knight from g1, while toString still names it.
  Board board = afterMoves({"c2c4", "g8f6", "b1c3", "e7e6", "d2d4", "f8b4", "e2e3", "b7b6"});
  const Move fromG1 = generated(board, "g1", "e2");
  EXPECT_EQ(san.parse("Ne2", board), fromG1);
  EXPECT_EQ(san.parse("Nce2", board), kNoMove);
  EXPECT_EQ(san.toString(fromG1, board), "Nge2");
}

TEST_F(SANMoveParserTest, EnPassant) {
  Board board("4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1");
  board.doMove(generated(board, "e7", "e5"));
  const Move ep = generated(board, "d5", "e6");
  ASSERT_TRUE(isEnPassant(ep));
  EXPECT_EQ(getCapturedPiece(ep), kBlackPawn);
  EXPECT_EQ(san.toString(ep, board), "dxe6");
  EXPECT_EQ(san.parse("dxe6", board), ep);
  EXPECT_EQ(san.parse("d6", board), generated(board, "d5", "d6"));
}

TEST_F(SANMoveParserTest, CastlingCarriesOnlyTheRightsStillHeld) {
  // King-side right gone: O-O-O clears the queen-side right alone, O-O names nothing.
  Board board("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
  const Move long_ = san.parse("O-O-O", board);
  EXPECT_EQ(long_, generated(board, "e1", "c1"));
  EXPECT_EQ(long_ & kCastlingRightBits, kClearsWhiteQueensideBit);
  EXPECT_EQ(san.parse("O-O", board), kNoMove);

  Board both("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  EXPECT_EQ(san.parse("O-O", both) & kCastlingRightBits,
            kClearsBlackKingsideBit | kClearsBlackQueensideBit);

  // Through an attacked square, and out of check.
  EXPECT_EQ(san.parse("O-O", Board("4k3/8/8/8/8/8/5r2/4K2R w K - 0 1")), kNoMove);
  EXPECT_EQ(san.parse("O-O", Board("4k3/4r3/8/8/8/8/8/4K2R w K - 0 1")), kNoMove);
}

TEST_F(SANMoveParserTest, TextsNamingNoSingleLegalMoveGiveZero) {
  Board initial(kInitialPosition);
  for (const char* text : {"", "+", "e5", "Nd4", "Qh5", "Ke2", "O-O", "O-O-O", "Ng1f3x", "Kg1",
                           "e4Q", "Nf3Q", "z9", "exd5"}) {
    EXPECT_EQ(san.parse(text, initial), kNoMove) << text;
  }
  // A pawn reaching the last rank must name its piece.
  EXPECT_EQ(san.parse("e8", Board("8/4P3/8/8/8/8/k7/4K3 w - - 0 1")), kNoMove);
  // Two legal knights reach d2 and the text does not say which.
  EXPECT_EQ(san.parse("Nd2", Board("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1")), kNoMove);
  // A move that would leave the own king in check.
  EXPECT_EQ(san.parse("Nc3", Board("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1")), kNoMove);
}

// Every legal move, written by toString, reads back as itself, and writing it
// leaves the board exactly as it was.
TEST_F(SANMoveParserTest, EveryLegalMoveRoundTrips) {
  const char* fens[] = {
      kInitialPosition.data(),
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "4k3/8/8/1N1N4/8/1N1N4/8/4K3 w - - 0 1",
      "Q6Q/8/3k4/8/8/8/8/Q3K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    Board board(fen);
    const Board before(fen);
    for (const Move m : legalMoves(board)) {
      const std::string text = san.toString(m, board);
      EXPECT_TRUE(board.equals(before)) << fen << " " << text;
      EXPECT_EQ(board.ep_history, before.ep_history);
      EXPECT_EQ(san.parse(text, board), m) << fen << " " << text;
    }
  }
  // With a double push on the stack, which the en passant capture reads.
  Board board = afterMoves({"e2e4", "a7a6", "e4e5", "d7d5"});
  const std::vector<std::uint8_t> stack = board.ep_history;
  for (const Move m : legalMoves(board)) {
    const std::string text = san.toString(m, board);
    EXPECT_EQ(board.ep_history, stack);
    EXPECT_EQ(san.parse(text, board), m) << text;
  }
}

// Chess960 castling writes O-O and O-O-O, and reads back, wherever king and
// rook stand.
TEST_F(SANMoveParserTest, Chess960CastlingRoundTrips) {
  struct Case {
    const char* fen;
    const char* from;
    const char* rook;
    const char* text;
  };
  const Case cases[] = {
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1", "a1", "O-O-O"},
      {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1", "h1", "O-O"},
      {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1", "g1", "h1", "O-O"},
      {"2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 b ECec - 0 1", "d8", "c8", "O-O-O"},
      {"1r3k2/8/8/8/8/8/8/1R3K1R w HBb - 0 1", "f1", "h1", "O-O+"},
  };
  for (const Case& c : cases) {
    Board board(c.fen, true);
    const Move m = generated(board, c.from, c.rook);
    ASSERT_NE(m, kNoMove) << c.fen;
    EXPECT_EQ(san.toString(m, board), c.text);
    EXPECT_EQ(san.parse(c.text, board), m) << c.text;
    for (const Move other : legalMoves(board)) {
      EXPECT_EQ(san.parse(san.toString(other, board), board), other) << c.fen;
    }
  }
}

}  // namespace
}  // namespace tolvarine
