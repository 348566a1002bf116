#include "book/opening_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/random_sequence.h"
#include "book/book_lines.h"
#include "engine/protocol.h"
#include "engine/report.h"
#include "notation/san_move_parser.h"

namespace tolvarine {
namespace {

std::vector<std::string> movesOf(std::string_view line) {
  std::vector<std::string> moves;
  std::istringstream words{std::string(line)};
  std::string word;
  while (words >> word) moves.push_back(word);
  return moves;
}

// Restarts the process's sequence from `seed`, as srand() restarted rand()'s;
// returns a copy of it to predict the draws with.
RandomSequence restartSequence(unsigned seed) {
  processRandom() = RandomSequence(seed);
  return processRandom();
}

class OpeningBookTest : public ::testing::Test {
 protected:
  OpeningBookTest() {
    ::testing::internal::CaptureStdout();
    protocol = std::make_unique<Protocol>(output);  // prints the xboard greeting
    report = std::make_unique<ProtocolBookReport>(*protocol);
    book = std::make_unique<OpeningBook>(report.get());
    (void)captured();
  }

  // Plays SAN moves, as the engine would after reading them from the book.
  void record(const std::vector<std::string>& moves) {
    for (const auto& text : moves) {
      const Move move = san.parse(text, book->board());
      ASSERT_NE(move, kNoMove) << text << " after " << book->historyText();
      book->recordMove(move);
    }
  }

  void startCapture() { ::testing::internal::CaptureStdout(); }
  static std::string captured() {
    std::cout << std::flush;
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  SANMoveParser san;
  Output output;
  std::unique_ptr<Protocol> protocol;
  std::unique_ptr<ProtocolBookReport> report;
  std::unique_ptr<OpeningBook> book;
};

TEST_F(OpeningBookTest, FirstWhiteMoveIsDrawnFromAllLines) {
  protocol->mode = ProtocolMode::Uci;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomSequence expected = restartSequence(seed);
    const std::string_view line = whiteLines[expected.next() % kWhiteLineCount];
    startCapture();
    ASSERT_TRUE(book->findBookMove());
    EXPECT_EQ(captured(), "info pv " + uciTextOfBookLine(line, san) + "\n") << seed;
    EXPECT_EQ(book->bookMove(), san.parse(movesOf(line)[0], book->board()));
    EXPECT_TRUE(processRandom() == expected) << "a lookup takes exactly one draw";
  }
}

TEST_F(OpeningBookTest, BlackAnswerComesFromTheLinesThatStartWithTheGame) {
  record({"e4"});
  std::vector<int> candidates;
  for (int i = 0; i < kBlackLineCount; ++i) {
    if (std::strncmp(blackLines[i], "e4 ", 3) == 0) candidates.push_back(i);
  }
  ASSERT_FALSE(candidates.empty());
  protocol->mode = ProtocolMode::Uci;
  for (unsigned seed : {3u, 77u, 1234u}) {
    RandomSequence expected = restartSequence(seed);
    const std::string_view line = blackLines[candidates[expected.next() % candidates.size()]];
    startCapture();
    ASSERT_TRUE(book->findBookMove());
    // The pv starts at the move to be played, not at the game's first move.
    const std::string pv = captured();
    EXPECT_EQ(pv, "info pv " + uciTextOfBookLine(line, san, 1) + "\n");
    EXPECT_NE(pv.rfind("info pv e2e4 ", 0), 0u) << pv;
    EXPECT_EQ(book->bookMove(), san.parse(movesOf(line)[1], book->board()));
  }
}

TEST_F(OpeningBookTest, XboardModeShowsNoLine) {
  startCapture();
  ASSERT_TRUE(book->findBookMove());
  EXPECT_EQ(captured(), "");
}

TEST_F(OpeningBookTest, NoLookupAfterFourteenPlies) {
  const auto moves = movesOf(blackLines[0]);
  ASSERT_GE(moves.size(), 14u);
  record(std::vector<std::string>(moves.begin(), moves.begin() + 13));
  startCapture();
  EXPECT_TRUE(book->findBookMove());  // the 14th move still comes from the book
  (void)captured();
  record({moves[13]});
  EXPECT_EQ(book->plies(), 14);
  ASSERT_TRUE(book->board().whiteToMove());
  const RandomSequence before = processRandom();
  startCapture();
  EXPECT_FALSE(book->findBookMove());
  EXPECT_EQ(captured(), "");
  EXPECT_TRUE(processRandom() == before) << "no draw is taken";
}

TEST_F(OpeningBookTest, OutOfBookPrintsHyphensOnlyWithWhiteToMove) {
  record({"Nf3", "Nf6", "Ng1"});
  const RandomSequence before = processRandom();
  startCapture();
  EXPECT_FALSE(book->findBookMove());
  EXPECT_EQ(captured(), "");

  record({"Ng8"});
  startCapture();
  EXPECT_FALSE(book->findBookMove());
  EXPECT_FALSE(book->findBookMove());
  EXPECT_EQ(captured(), "--------------------\n--------------------\n");
  EXPECT_TRUE(processRandom() == before) << "a lookup without candidates takes no draw";
}

// The history must end on a whole move of the line. In the tables the only
// move text that is the start of another at the same place is "O-O" against
// "O-O-O", and no reachable game has both playable there, so the rule is
// checked on the predicate the lookup uses.
TEST(LineContinuesGame, MatchesWholeMovesOnly) {
  const std::string_view line =
      "d4 d5 c4 e5 dxe5 dxc4 Qxd8+ Kxd8 Nc3 Nc6 Bg5+ Be7 O-O-O+ Bd7 Bf4 a6 ";
  EXPECT_TRUE(lineContinuesGame(line, "d4 d5 c4 e5 dxe5 dxc4 Qxd8+ Kxd8 Nc3 Nc6 Bg5+ Be7 O-O-O+"));
  EXPECT_FALSE(lineContinuesGame(line, "d4 d5 c4 e5 dxe5 dxc4 Qxd8+ Kxd8 Nc3 Nc6 Bg5+ Be7 O-O"));
  EXPECT_FALSE(lineContinuesGame(line, "d4 d5 c4 e5 dxe5 dxc4 Qxd8+ Kxd8 Nc3 Nc6 Bg5+ Be7 O-O-O"));
  EXPECT_FALSE(lineContinuesGame(line, "d4 d5 c4 e5 dxe5 dxc4 Qxd8"));
  EXPECT_TRUE(lineContinuesGame(line, "d4"));
  EXPECT_FALSE(lineContinuesGame("e4 e5 Nf3 O-O-O", "e4 e5 Nf3 O-O"));
  EXPECT_FALSE(lineContinuesGame(line, "e4"));
}

TEST_F(OpeningBookTest, HistoryGrowsWithoutBoundAndResetStartsAgain) {
  record({"e4", "e5", "Nf3"});
  EXPECT_EQ(book->historyText(), "e4 e5 Nf3");
  EXPECT_EQ(book->plies(), 3);
  book->reset();
  EXPECT_EQ(book->historyText(), "");
  EXPECT_EQ(book->plies(), 0);
  EXPECT_TRUE(book->board().equals(Board(kInitialPosition)));

  for (int i = 0; i < 100; ++i) record({"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(book->plies(), 400);
  EXPECT_EQ(book->historyText().size(), 400u * 4 - 1);
  startCapture();
  EXPECT_FALSE(book->findBookMove());
  EXPECT_EQ(captured(), "");
}

TEST(UciTextOfBookLine, WritesEachMoveInCoordinatesWithASpace) {
  SANMoveParser san;
  EXPECT_EQ(uciTextOfBookLine("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 ", san),
            "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 ");
  EXPECT_EQ(uciTextOfBookLine("d4 d5 c4 e5 dxe5 dxc4 Qxd8+ Kxd8 Nc3 Nc6 Bg5+ Be7 O-O-O+", san),
            "d2d4 d7d5 c2c4 e7e5 d4e5 d5c4 d1d8 e8d8 b1c3 b8c6 c1g5 f8e7 e1c1 ");
  // Reading stops at the first text that names no legal move.
  EXPECT_EQ(uciTextOfBookLine("e4 e5 Ke3 Nf6 ", san), "e2e4 e7e5 ");
  EXPECT_EQ(uciTextOfBookLine("", san), "");
  EXPECT_EQ(uciTextOfBookLine("e4 e5 Nf3 Nc6 Bb5 ", san, 3), "b8c6 f1b5 ");
  EXPECT_EQ(uciTextOfBookLine("e4 e5 ", san, 2), "");
}

// Two fresh processes given the same commands draw the same lines, and the
// first draw is the one after the 3845 the position keys take.
TEST(OpeningBookProcess, FreshProcessesMakeTheSameChoices) {
#ifdef _WIN32
  GTEST_SKIP() << "the engine is started through a POSIX shell";
#endif
  const std::string input =
      "uci\nsetoption name useInternalOpeningBook value true\n"
      "position startpos\ngo\nposition startpos moves e2e4\ngo\nposition startpos\ngo\nquit\n";
  auto run = [&] {
    const std::string command = "printf '" + std::string(input) + "' | " TOLVARINE_ENGINE;
    std::string lines;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
      if (std::strncmp(buffer, "info pv ", 8) == 0 || std::strncmp(buffer, "bestmove ", 9) == 0) {
        lines += buffer;
      }
    }
    pclose(out);
    return lines;
  };
  const std::string first = run();
  EXPECT_EQ(run(), first);

  RandomSequence fresh;
  for (int i = 0; i < 3845; ++i) fresh.next();
  const std::string line = whiteLines[fresh.next() % kWhiteLineCount];
  SANMoveParser san;
  const std::string pv = uciTextOfBookLine(line, san);
  EXPECT_EQ(first.substr(0, first.find('\n') + 1), "info pv " + pv + "\n");
  EXPECT_NE(first.find("bestmove " + pv.substr(0, pv.find(' ')) + "\n"), std::string::npos)
      << first;
}

}  // namespace
}  // namespace tolvarine
