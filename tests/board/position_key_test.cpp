#include "board/position_key.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tolvarine {
namespace {

using testing::findMove;
using testing::generatedMoves;

// Every move of the tree below `board`: the key told ahead equals the key
// worked out afresh once the move is made.
void expectKeysInStep(Board& board, int depth, std::string& line) {
  const std::uint64_t key = positionKey(board);
  for (const Move m : generatedMoves(board)) {
    const std::uint64_t told = keyAfterMove(board, m, key);
    board.doMove(m);
    line += uciMoveText(m) + ' ';
    ASSERT_EQ(told, positionKey(board)) << "after " << line;
    if (depth > 1) expectKeysInStep(board, depth - 1, line);
    line.resize(line.size() - uciMoveText(m).size() - 1);
    board.undoMove(m);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(PositionKey, MoveUpdateMatchesTheKeyOfTheNewPosition) {
  // Castling both ways, lost rights, en passant, promotions with and without
  // capture, rook corners captured.
  const char* positions[] = {
      testing::kKiwipete,
      testing::kPromotionMess,
      testing::kRookEndgame,
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "r3k2r/1P4P1/8/pP6/6pP/8/1p4p1/R3K2R b KQkq h3 0 1",
  };
  for (const char* fen : positions) {
    Board board(fen);
    std::string line;
    expectKeysInStep(board, 3, line);
    if (HasFatalFailure()) FAIL() << fen;
  }
}

TEST(PositionKey, SamePositionAsTheRepetitionRuleHasIt) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      // The clocks are not part of the position.
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 37 90", true},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3 b Q - 0 1", false},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQq - 0 1", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false},
      // A right the men cannot use is no right.
      {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true},
      // En passant counts only when a pawn stands ready to take.
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", true},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", false},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", false},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", false},
      // A pawn on the far side of the board's edge is not beside it.
      {"4k3/8/8/8/P6p/8/8/4K3 b - a3 0 1", "4k3/8/8/8/P6p/8/8/4K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/3K4 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K2N w - - 0 1", "4k3/8/8/8/8/8/8/4K2B w - - 0 1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(positionKey(Board(c.a)) == positionKey(Board(c.b)), c.same) << c.a << " / " << c.b;
  }
}

TEST(PositionKey, MovesThatComeBackComeBackToTheSameKey) {
  Board board(kInitialPosition);
  const std::uint64_t start = positionKey(board);
  std::uint64_t key = start;
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    const Move m = findMove(board, text);
    ASSERT_NE(m, kNoMove) << text;
    key = keyAfterMove(board, m, key);
    board.doMove(m);
    if (std::string(text) == "g8f6") {
      EXPECT_NE(key, start);
    }
  }
  EXPECT_EQ(key, start);
  // After the king's trip out and back the castling rights are gone.
  Board kings("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const std::uint64_t before = positionKey(kings);
  for (const char* text : {"e1f1", "e8f8", "f1e1", "f8e8"}) kings.doMove(findMove(kings, text));
  EXPECT_NE(positionKey(kings), before);
  EXPECT_EQ(positionKey(kings), positionKey(Board("r3k2r/8/8/8/8/8/8/R3K2R w - - 4 3")));
}

TEST(HalfmoveClock, FifthFieldLeadingDigits) {
  struct Case {
    const char* fen;
    int plies;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 37 90", 37},
      {"4k3/8/8/8/8/8/8/4K3  w  -  -  99  1", 99},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12x 1", 12},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - abc 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - -5 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", 1 << 20},
  };
  for (const Case& c : cases) EXPECT_EQ(Board::halfmoveClockOf(c.fen), c.plies) << c.fen;
}

}  // namespace
}  // namespace tolvarine
