/*
 * Pins down the board numbering, the three rotated square tables and the bit layout of a Move.
 * Squares count from h8 = 0 along each row to a1 = 63, and the rotated tables renumber them so
 * that a file or diagonal becomes a run of neighbouring bits. Fixed samples come first; loops then
 * derive every table entry from row and column.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "board/move.h"
#include "board/squares.h"

namespace tolvarine {
namespace {

TEST(Squares, NumberingRunsFromH8ToA1) {
  struct Case {
    const char* name;
    int square;
  };
  const Case cases[] = {{"h8", 0},  {"g8", 1},  {"e8", 3},  {"a8", 7},  {"h7", 8},
                        {"e5", 27}, {"h1", 56}, {"g1", 57}, {"f1", 58}, {"e1", 59},
                        {"d1", 60}, {"c1", 61}, {"b1", 62}, {"a1", 63}};
  for (const auto& c : cases) {
    EXPECT_STREQ(square_name[c.square], c.name);
    EXPECT_EQ(squareFromName(c.name[0], c.name[1]), c.square) << c.name;
  }
  for (int s = 0; s < 64; ++s) {
    // Row 0 is rank 8 and column 0 is the h-file, so both run backwards. Square 27 has row 3 and
    // column 3, giving rank 5 and file index 4: e5.
    const int rank = 8 - squareRow(s), file = 7 - squareCol(s);
    EXPECT_EQ(square_name[s][0], 'a' + file);
    EXPECT_EQ(square_name[s][1], '0' + rank);
    EXPECT_EQ(square_name[s][2], '\0');
    EXPECT_EQ(squareFromName(square_name[s][0], square_name[s][1]), s);
  }
  // three bytes a name, as the table is laid out
  EXPECT_EQ(sizeof(square_name), 64u * 3);
}

TEST(Squares, NonNamesAreRejected) {
  // The characters just outside a to h and 1 to 8 are tried, along with an upper-case letter and
  // blanks.
  const char* bad[] = {"i1", "a0", "a9", "A1", "h0", "`1", "e ", "  "};
  for (const char* text : bad) EXPECT_EQ(squareFromName(text[0], text[1]), -1) << text;
}

TEST(Squares, RotationSamples) {
  EXPECT_EQ(rotated_a8h1[7], 0);
  EXPECT_EQ(rotated_a8h1[56], 7);
  EXPECT_EQ(rotated_a1h8[0], 56);
  EXPECT_EQ(rotated_a1h8[63], 63);
  EXPECT_EQ(rotated_rl90[0], 56);
  EXPECT_EQ(rotated_rl90[63], 7);
  EXPECT_EQ(rotated_a8h1[0], 15);   // h8 alone
  EXPECT_EQ(rotated_a1h8[7], 7);    // a8 alone
  EXPECT_EQ(rotated_a1h8[56], 48);  // h1 alone
}

TEST(Squares, RotationsArePermutations) {
  for (const auto* table : {&rotated_rl90, &rotated_a8h1, &rotated_a1h8}) {
    std::set<int> bits(table->begin(), table->end());
    // With entries from 0 up, 64 distinct values ending at 63 fill the range. A duplicate would
    // make two squares share one occupancy bit.
    EXPECT_EQ(bits.size(), 64u);
    EXPECT_EQ(*bits.rbegin(), 63);
  }
}

// Each line's squares, in order of increasing row, sit on consecutive bits
// starting where the documented run starts, and no run wraps past bit 63.
TEST(Squares, LinesAreContiguousRuns) {
  for (int file = 0; file < 8; ++file) {  // file index a = 0
    const int col = 7 - file;
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(rotated_rl90[8 * row + col], 8 * file + row);
      // Masking off the low three bits gives the run's start from the column alone: for the
      // e-file, column 3, that is 32.
      EXPECT_EQ(rotated_rl90[8 * row + col] & 0x38, 8 * (7 - col));
    }
  }
  for (int d = 0; d <= 14; ++d) {  // row + col
    // Long and short diagonals share a byte. Diagonal 8 has seven squares on bits 8 to 14, and
    // diagonal 0, h8 alone, takes bit 15.
    const int start = d <= 6 ? 15 + 7 * d : 8 * (d - 7);
    int i = 0;
    for (int row = 0; row < 8; ++row) {
      const int col = d - row;
      // Rows where the diagonal is off the board must not advance i, or the run would show gaps.
      if (col < 0 || col > 7) continue;
      EXPECT_EQ(rotated_a8h1[8 * row + col], start + i) << "a8h1 diagonal " << d;
      ++i;
    }
    EXPECT_EQ(i, 8 - std::abs(d - 7));
    EXPECT_LE(start + i - 1, 63);
  }
  for (int t = -7; t <= 7; ++t) {  // row - col
    // Here t = 1 fills bits 0 to 6 and t = -7, a8 alone, takes bit 7; the long diagonal starts at
    // 56.
    const int start = t <= 0 ? 56 + 7 * t : 8 * (t - 1);
    int i = 0;
    for (int row = 0; row < 8; ++row) {
      const int col = row - t;
      if (col < 0 || col > 7) continue;
      EXPECT_EQ(rotated_a1h8[8 * row + col], start + i) << "a1h8 diagonal " << t;
      ++i;
    }
    EXPECT_EQ(i, 8 - std::abs(t));
    EXPECT_LE(start + i - 1, 63);
  }
}

TEST(MoveEncoding, E2E4) {
  const Move m = makeMove(51, 35, kWhitePawn);
  // 35 sits in bits 0 to 5, 51 shifted by 6 gives 0xCC0, and the pawn's code 1 is in the top four
  // bits.
  EXPECT_EQ(m, 0x10000CE3u);
  EXPECT_EQ(fromSquare(m), 51);
  EXPECT_EQ(toSquare(m), 35);
  EXPECT_EQ(getMovingPiece(m), kWhitePawn);
  EXPECT_FALSE(isCapture(m));
  EXPECT_FALSE(isPromotion(m));
}

TEST(MoveEncoding, FieldsAndBits) {
  Move m = 0;
  setMovingPiece(m, kBlackPawn);
  setCapturedPiece(m, kWhiteRook);
  setPromotionPiece(m, kBlackQueen);
  setFromSquare(m, 49);
  setToSquare(m, 56);
  // Naming a captured or promoted piece does not set the capture or promotion bit; those are
  // separate calls.
  EXPECT_EQ(m, 0x700B4C78u);
  setCapture(m);
  EXPECT_EQ(m & 0x100000u, 0x100000u);
  setPromotion(m);
  EXPECT_EQ(m & 0x200000u, 0x200000u);
  const struct {
    void (*set)(Move&);
    Move bit;
  } rights[] = {{setClearsWhiteQueenside, 0x400000},
                {setClearsWhiteKingside, 0x800000},
                {setClearsBlackQueenside, 0x1000000},
                {setClearsBlackKingside, 0x2000000},
                {setEnPassant, 0x4000000}};
  for (const auto& r : rights) {
    Move x = 0;
    r.set(x);
    EXPECT_EQ(x, r.bit);
  }
  // setters replace their own field only
  setCapturedPiece(m, kWhiteKnight);
  setPromotionPiece(m, kBlackRook);
  setMovingPiece(m, kWhiteKing);
  // The digit 3 is the capture and promotion bits, still set after three fields were overwritten.
  EXPECT_EQ(m, 0x603A2C78u);
  EXPECT_EQ(getCapturedPiece(m), kWhiteKnight);
  EXPECT_EQ(getPromotionPiece(m), kBlackRook);
  EXPECT_TRUE(isCapture(m));
  EXPECT_TRUE(isPromotion(m));
  EXPECT_EQ(m & 0x8000000u, 0u);
}

}  // namespace
}  // namespace tolvarine
