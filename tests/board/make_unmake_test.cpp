/*
 * Checks that making a move on a Board gives the expected position and that taking it back
 * restores the old one. Hand-written cases pin single moves down by FEN, move word and flag value;
 * later loops judge generated moves in bulk over random game positions. The usual path is to copy
 * or snapshot the board, call doMove, compare, call undoMove with the same move, and compare with
 * the copy. Moves change the board in place, so they must be undone last made, first undone.
 * Malformed moves are covered too, through the messages takeDiagnostics returns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace tolvarine {
namespace {

using testing::captureStdout;
using testing::consistent;
using testing::findMove;
using testing::snapshot;

// The 64-bit one matters: shifting a plain int by 32 or more is undefined, and the squares here go
// up to 59. Repeated squares do no harm, and an empty list gives 0.
std::uint64_t squares(std::initializer_list<int> list) {
  std::uint64_t bits = 0;
  for (const int s : list) bits |= std::uint64_t{1} << s;
  return bits;
}

TEST(MakeUnmake, DoublePushesAreRecorded) {
  struct Case {
    const char* fen;
    const char* move;
    std::uint8_t top;
  };
  // The recorded value is the square the pawn left: e2 is 51, d7 is 12, h7 is 8. Single steps and
  // piece moves record 0, which is h8, a square no pawn can start from.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 51},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e3", 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "d7d5", 12},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "h7h5", 8},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "a7a6", 0},
  };
  for (const auto& c : cases) {
    Board b(c.fen);
    const Move m = findMove(b, c.move);
    ASSERT_NE(m, 0u) << c.move;
    b.doMove(m);
    // Each doMove pushes one entry, 0 included, on top of the starting 0. That lets undoMove drop
    // the last entry without asking what kind of move it was.
    EXPECT_EQ(b.ep_history, (std::vector<std::uint8_t>{0, c.top})) << c.move;
    b.undoMove(m);
    EXPECT_EQ(b.ep_history, std::vector<std::uint8_t>{0}) << c.move;
  }
}

// Each generated move against the board the position after it reads as.
TEST(MakeUnmake, MovesGiveThePositionAfterThem) {
  struct Case {
    const char* fen;
    const char* move;
    const char* after;
  };
  // The castling field is where the cases differ most subtly. With KQkq, a1a8 leaves Kk: the
  // rook's departure costs Q and its capture on a8 costs q. Promoting on h1 likewise takes White's
  // K although no white man moved.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", "r3k2r/8/8/8/8/8/4K3/R6R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", "r3k3/8/8/8/8/8/8/R3K2r w Qq - 0 1"},
      {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1e2", "4k3/8/8/8/8/8/4K3/8 b - - 0 1"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", "4k3/8/4P3/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q", "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2h1n", "4k3/8/8/8/8/8/8/4K2n w - - 0 1"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", "1R2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1b", "4k3/8/8/8/8/8/8/1b2K3 w - - 0 1"},
      {testing::kKiwipete, "e5f7",
       "r3k2r/p1ppqNb1/bn2pnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1"},
      {testing::kKiwipete, "d5e6",
       "r3k2r/p1ppqpb1/bn2Pnp1/4N3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1"},
      {testing::kKiwipete, "e2a6",
       "r3k2r/p1ppqpb1/Bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPB1PPP/R3K2R b KQkq - 0 1"},
  };
  for (const auto& c : cases) {
    Board b(c.fen);
    // Taken before the move for two uses: its flags supply the file bits below, and the whole of
    // it is the reference for undoMove.
    const auto before = snapshot(b);
    const Move m = findMove(b, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    b.doMove(m);
    Board expected(c.after);
    // The e6 and e3 cases start with file bits that doMove leaves in place, while the text after
    // the move has a dash there. Without carrying them over, the two boards would differ in flags
    // alone.
    expected.flags |= before.flags & kEnPassantFileMask;  // only a text writes the file bits
    EXPECT_TRUE(b.equals(expected)) << c.fen << " " << c.move << "\n"
                                    << snapshot(b) << "\n"
                                    << snapshot(expected);
    EXPECT_TRUE(consistent(b)) << c.fen << " " << c.move;
    for (int s = 0; s < 64; ++s) EXPECT_EQ(b.pieceAt(s), expected.pieceAt(s)) << c.move << " " << s;
    EXPECT_EQ(b.materialSum(), expected.materialSum()) << c.move;
    b.undoMove(m);
    EXPECT_EQ(snapshot(b), before) << c.fen << " " << c.move;
  }
}

TEST(MakeUnmake, CastlingTouchesExactlyTheFourSquares) {
  Board b("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Board original(b);
  const Move m = findMove(b, "e1g1");
  // The king's departure ends both white rights, so the move word names both even though only the
  // h1 rook travels. undoMove later relies on the same bits to know which rights to give back.
  ASSERT_EQ(m, makeMove(59, 57, kWhiteKing) | kClearsWhiteKingsideBit | kClearsWhiteQueensideBit);
  b.doMove(m);
  // XOR leaves just the bits that changed. The rook goes from h1 (56) to f1 (58); the occupancy
  // also shows the king's e1 (59) and g1 (57).
  EXPECT_EQ(b.w_rook() ^ original.w_rook(), squares({56, 58}));
  EXPECT_EQ(b.w_occupied ^ original.w_occupied, squares({56, 57, 58, 59}));
  std::uint64_t rl90 = 0, a8h1 = 0, a1h8 = 0;
  for (const int s : {56, 57, 58, 59}) {
    // A rotated board holds square s at bit table[s], so the expected change has to be mapped
    // square by square. For rl90, h1 (56) becomes bit 63 and e1 (59) bit 39.
    rl90 |= std::uint64_t{1} << rotated_rl90[s];
    a8h1 |= std::uint64_t{1} << rotated_a8h1[s];
    a1h8 |= std::uint64_t{1} << rotated_a1h8[s];
  }
  EXPECT_EQ(b.occupied_rl90 ^ original.occupied_rl90, rl90);
  EXPECT_EQ(b.occupied_a8h1 ^ original.occupied_a8h1, a8h1);
  EXPECT_EQ(b.occupied_a1h8 ^ original.occupied_a1h8, a1h8);
  // 0x1F0 is the side-to-move bit plus four rights. Castling drops the side bit and both white
  // rights, leaving 0x060, the two black ones.
  EXPECT_EQ(b.flags, 0x060u);
  b.undoMove(m);
  EXPECT_TRUE(b.equals(original));
  EXPECT_EQ(b.flags, 0x1F0u);
}

// The king travels from 59 to 57, the same distance as kingside castling, so only the capture bit
// tells the two apart. The move is built by hand because no king may capture two squares away. If
// it were taken for castling, the h1 rook would wrongly jump to f1.
TEST(MakeUnmake, KingCaptureOnG1IsNotCastling) {
  Board b("4k3/8/8/8/8/8/8/4K1nR w K - 0 1");
  const auto before = snapshot(b);
  const Move m =
      makeMove(59, 57, kWhiteKing) | kCaptureBit | (kBlackKnight << 12) | kClearsWhiteKingsideBit;
  b.doMove(m);
  EXPECT_TRUE(b.equals(Board("4k3/8/8/8/8/8/8/6KR b - - 0 1")));
  EXPECT_EQ(b.pieceAt(56), kWhiteRook);
  EXPECT_TRUE(consistent(b));
  b.undoMove(m);
  EXPECT_EQ(snapshot(b), before);
}

TEST(MakeUnmake, EnPassantAndPromotionDetails) {
  Board ep("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
  const Move take = findMove(ep, "d5e6");
  // The captured pawn is not on the to-square: e6 is 19, but the victim stands on e5, 19 + 8 = 27.
  // Hence square 27 must empty on doMove and fill again on undoMove, while 19 ends up empty.
  EXPECT_EQ(take, makeMove(28, 19, kWhitePawn) | kCaptureBit | kEnPassantBit | (kBlackPawn << 12));
  ep.doMove(take);
  EXPECT_EQ(ep.pieceAt(27), kEmpty);
  EXPECT_EQ(ep.b_pawn(), 0u);
  ep.undoMove(take);
  EXPECT_EQ(ep.pieceAt(27), kBlackPawn);
  EXPECT_EQ(ep.pieceAt(19), kEmpty);
  EXPECT_EQ(ep.b_pawn(), std::uint64_t{1} << 27);

  Board promo("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1");
  const Move m = findMove(promo, "b7a8q");
  // The mover field stays a pawn and the new queen has its own field at bit 16, so undoMove can
  // tell what to put back on b7. Taking the a8 rook also ends Black's queenside right.
  EXPECT_EQ(m, makeMove(14, 7, kWhitePawn) | kCaptureBit | kPromotionBit | (kBlackRook << 12) |
                   (kWhiteQueen << 16) | kClearsBlackQueensideBit);
  promo.doMove(m);
  EXPECT_EQ(promo.w_queen(), std::uint64_t{1} << 7);
  EXPECT_EQ(promo.b_rook(), 0u);
  // Checked for black alone, since the white queen now stands on a8 and a combined occupancy would
  // hide a black bit left behind.
  EXPECT_EQ(promo.b_occupied & (std::uint64_t{1} << 7), 0u);
  EXPECT_EQ(promo.w_pawn() & (std::uint64_t{1} << 14), 0u);
  EXPECT_EQ(promo.flags & kBlackQueenside, 0u);
  promo.undoMove(m);
  EXPECT_EQ(promo.b_rook(), std::uint64_t{1} << 7);
  EXPECT_EQ(promo.w_pawn(), std::uint64_t{1} << 14);
  EXPECT_EQ(promo.w_queen(), 0u);
  EXPECT_EQ(promo.flags & kBlackQueenside, kBlackQueenside);
}

TEST(MakeUnmake, UnknownMoverIsReported) {
  // Piece codes run from 1 for the white pawn to 12 for the black king, so these four values fit
  // the four-bit field but name no man.
  for (const int mover : {0, 13, 14, 15}) {
    Board b("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Board original(b);
    Move m = makeMove(59, 51, 0) | kClearsWhiteKingsideBit | kClearsBlackQueensideBit;
    setMovingPiece(m, mover);
    // The error text is kept by the board and not printed. Taking it also empties it, which is why
    // the later check sees the undoMove message alone.
    EXPECT_EQ(captureStdout([&] { b.doMove(m); }), "");
    EXPECT_EQ(b.takeDiagnostics(), "ERROR : Unknown value in doMove\n");
    // The history entry and the rights are handled even for an unknown mover; the men and the side
    // to move are not. undoMove can therefore still pop and restore in step.
    EXPECT_EQ(b.ep_history.size(), 2u);
    EXPECT_EQ(b.flags, 0x1F0u & ~kWhiteKingside & ~kBlackQueenside);  // side not flipped
    EXPECT_EQ(b.w_occupied, original.w_occupied);
    EXPECT_EQ(b.occupied_rl90, original.occupied_rl90);
    b.undoMove(m);
    EXPECT_EQ(b.takeDiagnostics(), "ERROR : Unknown value in undoMove\n");
    EXPECT_EQ(b.ep_history.size(), 1u);
    EXPECT_EQ(b.flags, 0x1F0u ^ kWhiteToMove);  // rights back, side flipped
    // undoMove flips the side although doMove did not, so the test turns it back by hand before
    // comparing.
    b.flags ^= kWhiteToMove;
    EXPECT_TRUE(b.equals(original));
  }
}

TEST(MakeUnmake, BadPromotionPiece) {
  // No piece, a man of the wrong colour, a king and a pawn: none is a piece a white pawn may
  // become.
  for (const int promoted : {0, int{kBlackQueen}, int{kWhiteKing}, int{kWhitePawn}}) {
    Board b("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const auto before = snapshot(b);
    Move m = makeMove(14, 6, kWhitePawn) | kPromotionBit;
    setPromotionPiece(m, promoted);
    b.doMove(m);
    EXPECT_EQ(b.takeDiagnostics(), "Erreur promotionpiece\n") << promoted;
    // in the occupancy and the rotated boards, in no piece board: a king to pieceAt
    EXPECT_EQ(b.w_occupied, squares({6, 59}));
    EXPECT_EQ(b.w_pawn() | b.w_knight() | b.w_bishop() | b.w_rook() | b.w_queen(), 0u);
    EXPECT_EQ(b.pieceAt(6), kWhiteKing);
    EXPECT_EQ(b.pieceAt(14), kEmpty);
    EXPECT_TRUE(consistent(b));
    b.undoMove(m);
    EXPECT_EQ(snapshot(b), before) << promoted;
  }
}

// What doMove must have done, judged from the move alone; empty when it did.
std::string wrongEffect(const Board& before, const Board& after, Move m) {
  const int from = fromSquare(m), to = toSquare(m), mover = getMovingPiece(m);
  // White codes are 1 to 6 and black ones 7 to 12, so one comparison gives the colour.
  const bool white = mover <= kWhiteKing;
  const int placed = isPromotion(m) ? getPromotionPiece(m) : mover;
  // Numbers grow towards rank 1, so a white capture's victim is at to + 8 and a black one's at to
  // - 8. The -1 matches no square in the loop below.
  const int victim = isEnPassant(m) ? (white ? to + 8 : to - 8) : -1;
  // An ordinary king step changes the number by 1, 7, 8 or 9, so a difference of 2 marks castling.
  const bool castling =
      (mover == kWhiteKing || mover == kBlackKing) && !isCapture(m) && std::abs(from - to) == 2;
  // A smaller to-square means kingside. For e1g1 the rook goes from 57 - 1 = 56 to 58; for e1c1
  // from 61 + 2 = 63 to 60.
  const int rook_from = !castling ? -1 : to < from ? to - 1 : to + 2;
  const int rook_to = !castling ? -1 : to < from ? to + 1 : to - 1;
  if (after.pieceAt(from) != kEmpty) return "from-square not emptied";
  if (after.pieceAt(to) != placed) return "wrong man on the to-square";
  if (victim >= 0 && after.pieceAt(victim) != kEmpty) return "en passant victim left";
  if (castling && (after.pieceAt(rook_to) != (white ? kWhiteRook : kBlackRook) ||
                   after.pieceAt(rook_from) != kEmpty)) {
    return "castling rook not moved";
  }
  for (int s = 0; s < 64; ++s) {
    const bool touched = s == from || s == to || s == victim || s == rook_from || s == rook_to;
    if (!touched && after.pieceAt(s) != before.pieceAt(s)) return "square " + std::to_string(s);
  }
  const int men_before = std::popcount(before.w_occupied | before.b_occupied);
  const int men_after = std::popcount(after.w_occupied | after.b_occupied);
  if (men_after != men_before - (isCapture(m) ? 1 : 0)) return "wrong number of men";
  if (!((after.flags ^ before.flags) & kWhiteToMove)) return "side to move not flipped";
  std::uint32_t named = 0;
  if (m & kClearsWhiteKingsideBit) named |= kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) named |= kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) named |= kBlackKingside;
  if (m & kClearsBlackQueensideBit) named |= kBlackQueenside;
  // The lost bits must equal the named ones exactly, so a move may not name a right already gone.
  // The side bit is masked out because it falls when White moves and rises when Black does.
  if ((before.flags & ~after.flags & ~kWhiteToMove) != named) return "rights cleared";
  if (after.flags & ~before.flags & ~kWhiteToMove) return "rights gained";
  return "";
}

// Over many positions of real games: every generated move keeps the board's
// invariants (square table and material sum included), does what it says, and
// is taken back exactly.
TEST(MakeUnmake, EveryMoveOfRandomGamesRoundTrips) {
  int moves = 0, king_captures = 0;
  for (Board& b : testing::randomGamePositions(7, 4, 80)) {
    ASSERT_TRUE(consistent(b));
    const auto before = snapshot(b);
    const Board copy(b);
    for (const Move m : testing::generatedMoves(b)) {
      b.doMove(m);
      ASSERT_TRUE(consistent(b)) << testing::hexMove(m);
      ASSERT_EQ(wrongEffect(copy, b, m), "") << testing::hexMove(m);
      // Generated moves may leave the mover's own king attacked, which is known only once the move
      // is made. Such positions are kept for one more ply to exercise king captures.
      if (!testing::generator().isLegalAfterMove(b)) {
        // the replies include taking the king, which the search makes too
        const Board after(b);
        const auto after_snapshot = snapshot(b);
        for (const Move r : testing::generatedCaptures(b)) {
          b.doMove(r);
          ASSERT_TRUE(consistent(b)) << testing::hexMove(m) << " " << testing::hexMove(r);
          ASSERT_EQ(wrongEffect(after, b, r), "") << testing::hexMove(r);
          b.undoMove(r);
          ASSERT_EQ(snapshot(b), after_snapshot) << testing::hexMove(r);
          if (getCapturedPiece(r) == kWhiteKing || getCapturedPiece(r) == kBlackKing)
            ++king_captures;
        }
      }
      b.undoMove(m);
      ASSERT_EQ(snapshot(b), before) << testing::hexMove(m);
      ++moves;
    }
  }
  // Lower bounds keep the test from passing on too few positions or king captures.
  EXPECT_GT(moves, 50000);
  EXPECT_GT(king_captures, 1000);
}

// The search's make and unmake, with the colour fixed at compile time, must
// leave exactly what doMove and undoMove leave, for every kind of move.
TEST(MakeUnmake, GeneratedMoveMakeEqualsDoMove) {
  int moves = 0;
  for (Board& b : testing::randomGamePositions(5, 4, 60)) {
    const auto before = snapshot(b);
    // Read before any move, since the undo also needs the mover's colour, not the side to move
    // after it.
    const bool white = b.whiteToMove();
    for (const Move m : testing::generatedMoves(b)) {
      b.doMove(m);
      const auto made = snapshot(b);
      b.undoMove(m);
      // The colour is a template argument and must be a constant, so each branch names its own
      // instance.
      white ? b.doGeneratedMove<true>(m) : b.doGeneratedMove<false>(m);
      ASSERT_EQ(snapshot(b), made) << testing::hexMove(m);
      white ? b.undoGeneratedMove<true>(m) : b.undoGeneratedMove<false>(m);
      ASSERT_EQ(snapshot(b), before) << testing::hexMove(m);
      ++moves;
    }
  }
  EXPECT_GT(moves, 20000);
}

}  // namespace
}  // namespace tolvarine
