/*
 * Checks the two tables of opening lines that kTables ties to their sizes and expected shares. The
 * first test looks at the bare text and the sort order, the second plays each distinct line on a
 * board and compares the notation with the move, and the third counts lines by first move.
 * Repeated lines are part of the data: the copies act as weights, which must be equal among lines
 * with the same first move.
 */
#include "book/book_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_generator.h"
#include "notation/san_move_parser.h"

namespace tolvarine {
namespace {

struct TableRef {
  const char* name;
  const char* const* lines;
  int count;
  // First-move shares in percent: e4, d4, c4, Nf3, everything else.
  double shares[5];
};

const TableRef kTables[] = {
    {"whiteLines", whiteLines, kWhiteLineCount, {48.0, 32.7, 11.2, 7.4, 0.7}},
    {"blackLines", blackLines, kBlackLineCount, {46.8, 35.3, 8.9, 7.8, 1.2}},
};

// Looks at the king of the side to move. Called right after doMove(), that is the opponent, so the
// answer says whether the move just played gave check.
bool inCheck(const MoveGenerator& generator, const Board& board) {
  const bool white = board.whiteToMove();
  const std::uint64_t king = white ? board.whiteKings() : board.blackKings();
  return generator.isSquareAttacked(board, highestSquare(king), !white);
}

std::string withoutHint(const std::string& text) {
  // "Nbd7" -> "Nd7", "N1c3" -> "Nc3", "Rfxe1+" -> "Rxe1+".
  std::string out(1, text[0]);
  out += text.substr(2);
  return out;
}

TEST(BookLines, FormAndOrder) {
  for (const TableRef& t : kTables) {
    SCOPED_TRACE(t.name);
    for (int i = 0; i < t.count; ++i) {
      // Missing initialisers leave null pointers at the end of an array; stopping here keeps them
      // from reaching the std::string constructor.
      ASSERT_NE(t.lines[i], nullptr) << "the table has fewer lines than its size, at " << i;
      const std::string line = t.lines[i];
      ASSERT_GE(line.size(), 2u);
      // Together with the next two checks this puts exactly one space after each move, the last
      // one included.
      EXPECT_EQ(line.back(), ' ') << line;
      EXPECT_NE(line[0], ' ') << line;
      EXPECT_EQ(line.find("  "), std::string::npos) << line;
      for (const char c : line) {
        const bool allowed = c == ' ' || c == '+' || c == '-' || c == 'x' ||
                             (c >= '1' && c <= '8') || (c >= 'a' && c <= 'h') ||
                             std::strchr("BKNOQR", c) != nullptr;
        EXPECT_TRUE(allowed) << "'" << c << "' in " << line;
      }
      if (i > 0) {
        // Equal neighbours pass, as lines may repeat. strcmp goes by byte value, so lines starting
        // with "Nf3" come before those with "c4".
        EXPECT_LE(std::strcmp(t.lines[i - 1], t.lines[i]), 0) << "not sorted at " << i;
      }
    }
  }
}

// Each line is a game of 16 legal plies written as standard SAN: "x" exactly
// on captures, "+" exactly on checks, a disambiguation only where the move
// without it would be ambiguous, and a rank only where the file is not enough.
TEST(BookLines, EveryLineReplaysAsStandardSan) {
  SANMoveParser san;
  MoveGenerator generator;
  std::set<std::string> seen;
  for (const TableRef& t : kTables) {
    for (int i = 0; i < t.count; ++i) {
      if (!seen.insert(t.lines[i]).second) continue;
      Board board(kInitialPosition);
      std::istringstream words(t.lines[i]);
      std::string text;
      int plies = 0;
      while (words >> text) {
        SCOPED_TRACE(std::string(t.lines[i]) + " at " + text);
        ++plies;
        const Move move = san.parse(text, board);
        ASSERT_NE(move, kNoMove);
        EXPECT_EQ(isCapture(move), text.find('x') != std::string::npos);
        // 'O' is not in the set, so castling skips the hint checks, as pawn moves do.
        const bool piece = std::strchr("BKNQR", text[0]) != nullptr;
        std::string bare = text;
        // "Rfxe1+" becomes "Rfe1". A piece move without a hint has three characters left, so four
        // mean one hint and five mean both file and rank.
        if (bare.back() == '+') bare.pop_back();
        if (bare.find('x') != std::string::npos) bare.erase(bare.find('x'), 1);
        if (piece && bare.size() == 4) {
          // The hint is needed, and a file would have done when it is a rank.
          EXPECT_EQ(san.parse(withoutHint(text), board), kNoMove);
          if (bare[1] >= '1' && bare[1] <= '8') {
            std::string byFile = text;
            // For a knight on b1, "N1c3" is retried as "Nbc3"; if that parses, the rank was not
            // needed.
            byFile[1] = square_name[fromSquare(move)][0];
            EXPECT_EQ(san.parse(byFile, board), kNoMove);
          }
        }
        if (piece) {
          EXPECT_LE(bare.size(), 4u) << "both file and rank given";
        }
        board.doMove(move);
        EXPECT_EQ(inCheck(generator, board), text.back() == '+');
      }
      EXPECT_EQ(plies, 16) << t.lines[i];
    }
  }
}

TEST(BookLines, FirstMoveSharesAndEqualWeights) {
  const char* groups[4] = {"e4", "d4", "c4", "Nf3"};
  for (const TableRef& t : kTables) {
    SCOPED_TRACE(t.name);
    int counts[5] = {};
    // Copies of each distinct line, by first move.
    std::map<std::string, std::map<std::string, int>> copies;
    for (int i = 0; i < t.count; ++i) {
      const std::string line = t.lines[i];
      const std::string first = line.substr(0, line.find(' '));
      int g = 4;
      for (int k = 0; k < 4; ++k) {
        if (first == groups[k]) g = k;
      }
      ++counts[g];
      ++copies[first][line];
    }
    for (int g = 0; g < 5; ++g) {
      const double share = 100.0 * counts[g] / t.count;
      EXPECT_NEAR(share, t.shares[g], 1.0) << (g < 4 ? groups[g] : "other first moves");
    }
    for (const auto& [first, lines] : copies) {
      // Copies of 3, 3 and 2 give the set {2, 3} and fail. With equal counts, a uniform draw over
      // the table favours no line among those sharing a first move.
      std::set<int> weights;
      for (const auto& entry : lines) weights.insert(entry.second);
      EXPECT_EQ(weights.size(), 1u) << "lines after " << first << " weigh differently";
    }
  }
}

}  // namespace
}  // namespace tolvarine
