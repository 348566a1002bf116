/*
 * Pins down what the move generator emits: which moves, in what order, and with which flag bits in
 * each code. Small builders assemble expected codes by hand from square names, piece codes and
 * extra bits, and the tests compare whole lists, so a change of order fails just as a missing move
 * does. Positions come from FEN texts, and en passant and king capture are also reached by playing
 * moves on the board. The generator is expected to give pseudo-legal moves, with attacks on the
 * king's path checked for castling alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../board/test_support.h"

namespace tolvarine {
namespace {

using testing::findMove;
using testing::generatedCaptures;
using testing::generatedMoves;
using testing::generatedNonCaptures;
using testing::hexMove;
using testing::uciTexts;

// Reads only the first two characters, so a whole move text such as "e2e4" gives its from square,
// and the same text advanced by two gives its target. Squares count from h8 = 0 toward the a-file
// and then down the ranks: c2 is 6 * 8 + 5 = 53, and a1 is 63.
int sq(const char* name) { return squareFromName(name[0], name[1]); }

// The extra bits carry what squares and piece do not show, such as the castling rights the move
// clears.
Move quiet(const char* from, const char* to, int piece, Move extra = 0) {
  return makeMove(sq(from), sq(to), piece) | extra;
}

// The captured piece goes into the bits from 12 up, just above the two six-bit squares. It is
// passed in rather than read from the target square, which matters for en passant, where that
// square is empty.
Move capture(const char* from, const char* to, int piece, int captured, Move extra = 0) {
  return makeMove(sq(from), sq(to), piece) | kCaptureBit | (static_cast<Move>(captured) << 12) |
         extra;
}

// Expands one pawn move into its four promotions. Counting down from the queen relies on the piece
// codes of each colour running knight, bishop, rook, queen without a gap; the promotion piece is
// stored from bit 16 up.
std::vector<Move> promotions(Move base, bool white) {
  std::vector<Move> out;
  const int queen = white ? kWhiteQueen : kBlackQueen;
  for (int p = queen; p > queen - 4; --p)
    out.push_back(base | kPromotionBit | (static_cast<Move>(p) << 16));
  return out;
}

std::vector<Move> concat(std::initializer_list<std::vector<Move>> parts) {
  std::vector<Move> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Keeps the moves in generated order, so a comparison on the filtered list still tests the order
// within that one piece's moves.
std::vector<Move> from(const std::vector<Move>& moves, int square) {
  std::vector<Move> out;
  for (const Move m : moves) {
    if (fromSquare(m) == square) out.push_back(m);
  }
  return out;
}

// Pairs each move's text with its full code: the text makes a failure readable, and the code
// exposes wrong flag bits that the text alone would hide.
std::vector<std::string> hex(const std::vector<Move>& moves) {
  std::vector<std::string> out;
  for (const Move m : moves) out.push_back(uciMoveText(m) + "=" + hexMove(m));
  return out;
}

// Source squares are walked from number 63 down to 0, so White's knights on the first rank come
// before the pawns, while Black's pawns on the seventh come before the knights. A pawn's single
// step precedes its double step.
TEST(MoveGeneration, InitialPositionOrderAndCodes) {
  const char* order[] = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                         "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                         "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  std::vector<Move> expected;
  for (const char* text : order) {
    // From the initial position only knights can leave the first rank, so the rank digit is enough
    // to tell the piece.
    const int piece = text[1] == '1' ? kWhiteKnight : kWhitePawn;
    expected.push_back(makeMove(sq(text), sq(text + 2), piece));
  }
  const Board b(kInitialPosition);
  EXPECT_TRUE(generatedCaptures(b).empty());
  EXPECT_EQ(hex(generatedMoves(b)), hex(expected));
  // Squares 51 and 35 give 51 * 64 + 35 = 0xCE3, and the top digit is the white pawn. This literal
  // checks the layout itself, which the other expectations take from makeMove.
  EXPECT_EQ(generatedMoves(b)[13], 0x10000CE3u);  // e2e4

  // Black's replies come the same way: pawns (a7 first), then knights.
  const Board black("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  std::vector<std::string> black_order;
  for (const char file : std::string("abcdefgh")) {
    black_order.push_back(std::string{file, '7', file, '6'});
    black_order.push_back(std::string{file, '7', file, '5'});
  }
  for (const char* text : {"b8a6", "b8c6", "g8f6", "g8h6"}) black_order.push_back(text);
  EXPECT_EQ(uciTexts(generatedMoves(black)), black_order);
}

TEST(MoveGeneration, PromotionGroups) {
  // c7 with enemies on b8 and d8 and c8 free: 8 capturing promotions toward
  // the a-file first, then 4 quiet ones, each group queen, rook, bishop, knight
  const Board white("1r1n3k/2P5/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(hex(generatedCaptures(white)),
            hex(concat({promotions(capture("c7", "b8", kWhitePawn, kBlackRook), true),
                        promotions(capture("c7", "d8", kWhitePawn, kBlackKnight), true)})));
  // The king's quiet moves are in the same list, hence the filter on the pawn's square.
  EXPECT_EQ(hex(from(generatedNonCaptures(white), sq("c7"))),
            hex(promotions(quiet("c7", "c8", kWhitePawn), true)));

  const Board black("4k3/8/8/8/8/8/2p5/1R1NK3 b - - 0 1");
  EXPECT_EQ(hex(generatedCaptures(black)),
            hex(concat({promotions(capture("c2", "b1", kBlackPawn, kWhiteRook), false),
                        promotions(capture("c2", "d1", kBlackPawn, kWhiteKnight), false)})));
  EXPECT_EQ(hex(from(generatedNonCaptures(black), sq("c2"))),
            hex(promotions(quiet("c2", "c1", kBlackPawn), false)));
  // the pawn (c2 = 53) is walked before the king (e8 = 3)
  EXPECT_EQ(fromSquare(generatedNonCaptures(black).front()), 53);
}

TEST(MoveGeneration, EnPassantAfterADoublePush) {
  // c2-c4 lands beside the pawns on b4 and d4; g4 is not beside it
  Board b("4k3/8/8/8/1p1p2p1/N7/2P5/4K3 w - - 0 1");
  const Move push = findMove(b, "c2c4");
  // A zero code means the move was not found, so the test must stop before doMove is given it.
  ASSERT_NE(push, 0u);
  b.doMove(push);
  // The capture bit is set along with the en passant bit, and the captured piece is a pawn
  // although c3 is empty: the pawn taken stands on c4.
  const Move ep = kEnPassantBit | kCaptureBit;
  EXPECT_EQ(hex(generatedCaptures(b)), hex({capture("b4", "a3", kBlackPawn, kWhiteKnight),
                                            capture("b4", "c3", kBlackPawn, kWhitePawn, ep),
                                            capture("d4", "c3", kBlackPawn, kWhitePawn, ep)}));
  b.undoMove(push);

  // The pawn now stops on c3 itself, so the same two captures of the same square must come without
  // the en passant bit.
  const Move single = findMove(b, "c2c3");
  b.doMove(single);
  EXPECT_EQ(hex(generatedCaptures(b)), hex({capture("b4", "a3", kBlackPawn, kWhiteKnight),
                                            capture("b4", "c3", kBlackPawn, kWhitePawn),
                                            capture("d4", "c3", kBlackPawn, kWhitePawn)}));
  b.undoMove(single);

  // white: the ordinary capture first, then the en passant one
  Board w("4k3/4p3/2n5/3P4/8/8/8/4K3 b - - 0 1");
  const Move e7e5 = findMove(w, "e7e5");
  w.doMove(e7e5);
  EXPECT_EQ(hex(generatedCaptures(w)), hex({capture("d5", "c6", kWhitePawn, kBlackKnight),
                                            capture("d5", "e6", kWhitePawn, kBlackPawn, ep)}));
  // one move later the chance is gone
  w.doMove(findMove(w, "e1e2"));
  // Two king moves hand the turn back to White with both pawns unmoved, so only the lapse of time
  // can have removed the en passant capture.
  w.doMove(findMove(w, "e8f8"));
  EXPECT_EQ(hex(generatedCaptures(w)), hex({capture("d5", "c6", kWhitePawn, kBlackKnight)}));
}

// Any king move clears both rights its side holds, and a rook leaving its corner clears that
// corner's. Castling is coded as a plain king move of two squares, with no flag of its own, and
// sits among the king's other targets in descending square order: c1, d1, f1, g1, then the second
// rank. A rook taking the opposite rook clears a right on each side, so a1a8 carries both
// queen-side bits.
TEST(MoveGeneration, CastlingOrderAndFlags) {
  const Move wq = kClearsWhiteQueensideBit, wk = kClearsWhiteKingsideBit;
  const Board white("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  std::vector<Move> expected;
  for (const char* to : {"b1", "c1", "d1", "a2", "a3", "a4", "a5", "a6", "a7"}) {
    expected.push_back(quiet("a1", to, kWhiteRook, wq));
  }
  for (const char* to : {"c1", "d1", "f1", "g1", "d2", "e2", "f2"}) {
    expected.push_back(quiet("e1", to, kWhiteKing, wq | wk));
  }
  for (const char* to : {"f1", "g1", "h2", "h3", "h4", "h5", "h6", "h7"}) {
    expected.push_back(quiet("h1", to, kWhiteRook, wk));
  }
  EXPECT_EQ(hex(generatedNonCaptures(white)), hex(expected));
  EXPECT_EQ(hex(generatedCaptures(white)),
            hex({capture("a1", "a8", kWhiteRook, kBlackRook, wq | kClearsBlackQueensideBit),
                 capture("h1", "h8", kWhiteRook, kBlackRook, wk | kClearsBlackKingsideBit)}));

  const Board black("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  const Move bq = kClearsBlackQueensideBit, bk = kClearsBlackKingsideBit;
  std::vector<Move> king;
  for (const char* to : {"d7", "e7", "f7", "c8", "d8", "f8", "g8"}) {
    king.push_back(quiet("e8", to, kBlackKing, bq | bk));
  }
  EXPECT_EQ(hex(from(generatedNonCaptures(black), sq("e8"))), hex(king));

  // with one right left, king moves carry that one only
  const Board one("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
  for (const Move m : from(generatedMoves(one), sq("e1"))) {
    EXPECT_EQ(m & kCastlingRightBits, wk) << uciMoveText(m);
  }
  // White's queen-side right is already gone, so this rook's quiet moves carry no right at all,
  // while its capture on a8 still takes Black's.
  for (const Move m : from(generatedMoves(one), sq("a1"))) {
    EXPECT_EQ(m & kCastlingRightBits, isCapture(m) ? kClearsBlackQueensideBit : 0u)
        << uciMoveText(m);
  }
}

bool hasMove(const Board& b, const char* uci) { return findMove(b, uci) != 0; }

// Castling is the one king move the generator withholds because of attacks: the king's start,
// crossing and landing squares must all be free of them. The squares the rook alone stands on or
// passes do not count, so an attack on a1, b1 or h1 changes nothing.
TEST(MoveGeneration, CastlingThroughAndOutOfAttack) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
  };
  // Pawn attacks count on empty squares too: a black pawn on e2 covers d1 and f1 and so stops both
  // sides, while one on h2 covers g1 and stops only the king side.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},    // b1 attacked only
      {"4k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},     // the h1 rook attacked
      {"r3k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},     // the a1 rook attacked
      {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // g1
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},    // f1
      {"4k3/8/8/8/4r3/8/8/R3K2R w KQ - 0 1", false, false},  // in check
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},    // d1
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},   // c1
      {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", false, false},  // pawn on d1 and f1
      {"4k3/8/8/8/8/8/7p/R3K2R w KQ - 0 1", false, true},    // pawn on g1
      {"4k3/8/8/8/8/4n3/8/R3K2R w KQ - 0 1", false, false},  // knight on d1 and f1
      {"4k3/8/8/8/8/b7/8/R3K2R w KQ - 0 1", true, false},    // bishop on c1
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // men in between
      {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", false, true},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},  // no rights
  };
  for (const auto& c : cases) {
    const Board b(c.fen);
    // A king on e1 can reach g1 or c1 only by castling, so the coordinate text alone identifies
    // the move.
    EXPECT_EQ(hasMove(b, "e1g1"), c.king_side) << c.fen;
    EXPECT_EQ(hasMove(b, "e1c1"), c.queen_side) << c.fen;
  }
  const Case black[] = {
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", true, true},    // b8 attacked only
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", false, true},   // g8
      {"r3k2r/1P6/8/8/8/8/8/4K3 b kq - 0 1", true, false},   // pawn on c8 (and a8)
      {"r3k2r/8/8/8/8/8/8/4R1K1 b kq - 0 1", false, false},  // in check
      {"r3k2r/8/8/8/8/8/8/3R2K1 b kq - 0 1", true, false},   // d8
      {"rn2k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", false, false},
  };
  for (const auto& c : black) {
    const Board b(c.fen);
    EXPECT_EQ(hasMove(b, "e8g8"), c.king_side) << c.fen;
    EXPECT_EQ(hasMove(b, "e8c8"), c.queen_side) << c.fen;
  }
}

// A capture onto a corner whose right the opponent still holds takes that
// right away, whatever man captures.
TEST(MoveGeneration, CapturesOntoRookCornersCarryTheRight) {
  // The rights field is the exact set of castling bits expected, zero meaning none.
  struct Case {
    const char* fen;
    const char* move;
    Move rights;
  };
  // The moving side holds no rights in these positions, so even a rook leaving h1 or a king move
  // adds no bit of its own and any bit seen comes from the captured corner. The rows with zero
  // keep a right on the other wing, which must not be picked up by mistake.
  const Case cases[] = {
      {"r3k2r/8/6N1/8/8/8/8/4K3 w kq - 0 1", "g6h8", kClearsBlackKingsideBit},
      {"r3k2r/8/8/8/3B4/8/8/4K3 w kq - 0 1", "d4h8", kClearsBlackKingsideBit},
      {"r3k2r/8/8/8/8/8/8/4K2R w kq - 0 1", "h1h8", kClearsBlackKingsideBit},
      {"r3k2r/8/8/8/8/8/8/4K2Q w kq - 0 1", "h1h8", kClearsBlackKingsideBit},
      {"r3k2r/6K1/8/8/8/8/8/8 w kq - 0 1", "g7h8", kClearsBlackKingsideBit},
      {"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8q", kClearsBlackKingsideBit},
      {"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8n", kClearsBlackKingsideBit},
      {"r3k2r/8/1N6/8/8/8/8/4K3 w kq - 0 1", "b6a8", kClearsBlackQueensideBit},
      {"r3k2r/8/6N1/8/8/8/8/4K3 w q - 0 1", "g6h8", 0},  // right already gone
      {"4k3/8/8/8/8/1n6/8/R3K2R b KQ - 0 1", "b3a1", kClearsWhiteQueensideBit},
      {"4k3/8/8/8/8/8/1p6/R3K2R b KQ - 0 1", "b2a1r", kClearsWhiteQueensideBit},
      {"4k3/8/8/8/8/8/1p6/R3K2R b K - 0 1", "b2a1r", 0},
      {"4k3/8/8/8/8/8/6b1/R3K2R b KQ - 0 1", "g2h1", kClearsWhiteKingsideBit},
  };
  for (const auto& c : cases) {
    const Board b(c.fen);
    const Move m = findMove(b, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_TRUE(isCapture(m));
    EXPECT_EQ(m & kCastlingRightBits, c.rights) << c.fen << " " << c.move;
  }
}

// The knight on e2 is pinned by the rook on e7, yet all six of its moves are expected. Legality is
// settled after the move is made: with the knight on c3 the e-file is open, isLegalAfterMove says
// no, and Black's captures include the king as an ordinary captured piece.
TEST(MoveGeneration, MovesIntoCheckAreGeneratedAndTheKingCanBeTaken) {
  Board b("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  const auto knight = from(generatedNonCaptures(b), sq("e2"));
  EXPECT_EQ(uciTexts(knight),
            (std::vector<std::string>{"e2c1", "e2g1", "e2c3", "e2g3", "e2d4", "e2f4"}));
  const Move m = findMove(b, "e2c3");
  b.doMove(m);
  EXPECT_FALSE(testing::generator().isLegalAfterMove(b));
  const auto caps = generatedCaptures(b);
  // Calling front on an empty vector is undefined, so the test has to stop here if no capture came
  // out.
  ASSERT_FALSE(caps.empty());
  EXPECT_EQ(caps.front(), capture("e7", "e1", kBlackRook, kWhiteKing));
}

// The full list must equal captures followed by quiet moves, element by element, so callers may
// generate the two halves in turn and see the same order.
TEST(MoveGeneration, MovesAreCapturesThenNonCapturesAndListsAppend) {
  for (const Board& b : testing::randomGamePositions(3, 2, 60)) {
    const auto caps = generatedCaptures(b);
    const auto quiets = generatedNonCaptures(b);
    ASSERT_EQ(generatedMoves(b), concat({caps, quiets}));
    for (const Move m : caps) ASSERT_TRUE(isCapture(m)) << hexMove(m);
    for (const Move m : quiets) {
      ASSERT_FALSE(isCapture(m)) << hexMove(m);
      ASSERT_EQ(getCapturedPiece(m), 0) << hexMove(m);
    }
    // One list goes through both calls without being cleared. If the second call started over
    // instead of appending, the captures would be lost and the comparison would fail wherever
    // there were any.
    MoveList list;
    testing::generator().generateCaptures(b, list);
    testing::generator().generateNonCaptures(b, list);
    ASSERT_EQ(testing::toVector(list), generatedMoves(b));
  }
}

}  // namespace
}  // namespace tolvarine
