// The legality test that makes no move must give make-test-unmake's answer
// on every move of every position the other tests and the fuzz corpora
// reach: pins, king moves onto attacked squares, en passant that uncovers
// a check, castling, evasions, several kings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../board/test_support.h"

namespace tolvarine {
namespace {

// Every generated move of `board` and of the positions below it, `depth`
// plies deep, and at each position the count of legal moves told without a
// list; returns how many moves were compared.
int compareBelow(Board& board, int depth, const std::string& where) {
  const MoveGenerator& gen = testing::generator();
  MoveList moves;
  gen.generateMoves(board, moves);
  const LegalMoves prepared(gen, board);
  int compared = 0, legal = 0;
  for (const Move m : moves) {
    const bool fast = gen.isLegal(board, m);
    const bool masked = prepared.isLegal(m);
    board.doMove(m);
    const bool slow = gen.isLegalAfterMove(board);
    if (slow && depth > 1) compared += compareBelow(board, depth - 1, where);
    board.undoMove(m);
    EXPECT_EQ(fast, slow) << where << ": " << uciMoveText(m);
    EXPECT_EQ(masked, slow) << where << ": " << uciMoveText(m);
    ++compared;
    legal += slow ? 1 : 0;
  }
  EXPECT_EQ(gen.countLegalMoves(board), legal)
      << where << ", " << depth << " plies above the leaves";
  return compared;
}

TEST(LegalityWithoutMaking, AgreesWithMakeTestUnmakeOnThePublishedTrees) {
  int compared = 0;
  for (const std::string& fen : testing::perftPositions()) {
    Board board(fen);
    compared += compareBelow(board, 3, fen);
  }
  EXPECT_GT(compared, 100000);
}

TEST(LegalityWithoutMaking, AgreesAlongRandomGames) {
  for (Board& board : testing::randomGamePositions(7, 6, 120))
    compareBelow(board, 2, "random game");
}

// The positions the stockfish cross-check and the fuzz corpus of position
// texts hold, and a few the others do not: several kings, a check that an
// en passant capture would uncover along the rank, castling under attack.
TEST(LegalityWithoutMaking, AgreesOnTheCrossCheckAndCorpusPositions) {
  std::vector<std::string> fens = {
      "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",         // bxc6 e.p. empties the rank to the rook
      "7K/8/8/8/kpP4Q/8/8/8 b - c3 0 1",         // bxc3 e.p. the same for Black
      "4k3/8/8/2KPp2r/8/8/8/8 w - e6 0 1",       // dxe6 e.p. leaves d5 and e5 empty
      "r3k2r/8/8/8/8/5q2/8/R3K2R w KQkq - 0 1",  // f1 attacked: no king-side castling
      "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1",      // in check: evasions only
      "4k3/8/8/1b6/8/8/4N3/4K3 w - - 0 1",       // a pinned knight
      "8/8/8/7K/8/1k6/1q6/K7 w - - 0 1",         // two white kings, one of them mated
      "K3k3/8/8/8/8/8/8/K6r w - - 0 1",          // two white kings, one in check
  };
  const std::string root = TOLVARINE_SOURCE_DIR;
  std::ifstream list(root + "/tests/crosscheck/positions.txt");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    if (a != std::string::npos && b != std::string::npos)
      fens.push_back(line.substr(a + 2, b - a - 3));
  }
  for (const auto& entry : std::filesystem::directory_iterator(root + "/tests/fuzz/corpus/fen")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    fens.push_back(text.str());
  }
  ASSERT_GT(fens.size(), 60u);
  int compared = 0;
  for (const std::string& fen : fens) {
    Board board(fen);
    if (!board.isPlayable()) continue;  // the front end refuses these
    compared += compareBelow(board, 2, fen);
  }
  EXPECT_GT(compared, 20000);
}

}  // namespace
}  // namespace tolvarine
