#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "test_support.h"

namespace tolvarine {
namespace {

std::string printed(const Board& b) { return b.printBoard(); }

// The diagram around its rank rows (given after a line end, one a line,
// eighth rank first): a border above each, then the file letters and the
// castling rights.
std::string framed(const std::string& ranks, const std::string& rights) {
  const std::string border = "   +---+---+---+---+---+---+---+---+\n";
  std::istringstream rows(ranks.substr(1));
  std::string text = "\n";
  for (std::string row; std::getline(rows, row);) text += border + row + "\n";
  return text + border + ".    a   b   c   d   e   f   g   h\n" + "Roques:" + rights + "\n";
}

TEST(PrintBoard, WholeDiagramByteForByte) {
  struct Case {
    std::string_view fen;
    const char* ranks;
    const char* rights;
  };
  const Case cases[] = {
      {kInitialPosition, R"(
 8 | *R| *N| *B| *Q| *K| *B| *N| *R|
 7 | *P| *P| *P| *P| *P| *P| *P| *P|
 6 |   |   |   |   |   |   |   |   |
 5 |   |   |   |   |   |   |   |   |
 4 |   |   |   |   |   |   |   |   |
 3 |   |   |   |   |   |   |   |   |
 2 | P | P | P | P | P | P | P | P |
 1 | R | N | B | Q | K | B | N | R |)",
       "KQkq"},
      // Every piece of both colours, pawns on their last ranks, and the
      // rights in the printed order whatever the text's.
      {"rnbqk3/p6P/8/8/8/8/P6p/RNBQK3 b qQ - 0 1", R"(
 8 | *R| *N| *B| *Q| *K|   |   |   |
 7 | *P|   |   |   |   |   |   | P |
 6 |   |   |   |   |   |   |   |   |
 5 |   |   |   |   |   |   |   |   |
 4 |   |   |   |   |   |   |   |   |
 3 |   |   |   |   |   |   |   |   |
 2 | P |   |   |   |   |   |   | *P|
 1 | R | N | B | Q | K |   |   |   |)",
       "Qq"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printed(Board(c.fen)), framed(c.ranks, c.rights)) << c.fen;
  }
  // the board itself writes nothing
  const Board b(kInitialPosition);
  EXPECT_EQ(testing::captureStdout([&] { (void)b.printBoard(); }), "");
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
