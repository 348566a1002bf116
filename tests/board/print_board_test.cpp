/*
 * Compares the text printBoard returns with text built here, byte for byte. Two tests check whole
 * boards, assembled rank by rank from 8 down to 1 with a border around each; the third checks only
 * the closing castling line. Black men carry a star and white ones a blank.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace tolvarine {
namespace {

std::string printed(const Board& b) { return b.printBoard(); }

constexpr const char* kBorder = "   +---+---+---+---+---+---+---+---+\n";
// Starts with a blank because the rank digit and the blank before it are added by the loops.
constexpr const char* kEmptyRank = " |   |   |   |   |   |   |   |   |\n";

TEST(PrintBoard, InitialPositionByteForByte) {
  std::string expected = "\n";
  expected += kBorder;
  expected += " 8 | *R| *N| *B| *Q| *K| *B| *N| *R|\n";
  expected += kBorder;
  expected += " 7 | *P| *P| *P| *P| *P| *P| *P| *P|\n";
  for (const char rank : {'6', '5', '4', '3'}) {
    expected += kBorder;
    expected += ' ';
    expected += rank;
    expected += kEmptyRank;
  }
  expected += kBorder;
  expected += " 2 | P | P | P | P | P | P | P | P |\n";
  expected += kBorder;
  expected += " 1 | R | N | B | Q | K | B | N | R |\n";
  expected += kBorder;
  expected += ".    a   b   c   d   e   f   g   h\n";
  expected += "Roques:KQkq\n";

  const Board b(kInitialPosition);
  EXPECT_EQ(printed(b), expected);
  // the board itself writes nothing
  EXPECT_EQ(testing::captureStdout([&] { (void)b.printBoard(); }), "");
}

// The pawns on h7 and h2 show that the star follows colour, not side of the board. The text gives
// the rights as qQ, yet they print as Qq, and Black being to move leaves no trace.
TEST(PrintBoard, EveryPieceAndTheRightsInTheirOrder) {
  const Board b("rnbqk3/p6P/8/8/8/8/P6p/RNBQK3 b qQ - 0 1");
  std::string expected = "\n";
  expected += kBorder;
  expected += " 8 | *R| *N| *B| *Q| *K|   |   |   |\n";
  expected += kBorder;
  expected += " 7 | *P|   |   |   |   |   |   | P |\n";
  for (const char rank : {'6', '5', '4', '3'}) {
    expected += kBorder;
    expected += ' ';
    expected += rank;
    expected += kEmptyRank;
  }
  expected += kBorder;
  expected += " 2 | P |   |   |   |   |   |   | *P|\n";
  expected += kBorder;
  expected += " 1 | R | N | B | Q | K |   |   |   |\n";
  expected += kBorder;
  expected += ".    a   b   c   d   e   f   g   h\n";
  expected += "Roques:Qq\n";
  EXPECT_EQ(printed(b), expected);
}

TEST(PrintBoard, RightsLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  // Output order is fixed at KQkq whatever order the FEN uses, and with no rights the label still
  // prints.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "Roques:KQkq\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kK - 0 1", "Roques:Kk\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "Roques:\n"},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "Roques:\n"},  // no rooks, no rights
  };
  for (const auto& c : cases) {
    const std::string text = printed(Board(c.text));
    const std::string tail = ".    a   b   c   d   e   f   g   h\n" + std::string(c.line);
    // A shorter text would make the unsigned subtraction below wrap, and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.text;
  }
}

}  // namespace
}  // namespace tolvarine
