#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../board/test_support.h"
#include "book/opening_book.h"
#include "movegen/move_generator.h"

namespace tolvarine {
namespace {

// The book switched as its option sets it.
void setBook(Engine& engine, bool on) {
  engine.setOption(*findXboardOption("Book"), on ? "1" : "0");
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::internal::CaptureStdout();
    engine = std::make_unique<Engine>();
    constructionOutput = ::testing::internal::GetCapturedStdout();
  }

  bool boardIs(std::string_view fen) { return engine->game().board().equals(Board(fen)); }

  // Plays the moves, which must all be accepted, discarding what they print.
  void play(std::initializer_list<const char*> moves) {
    ::testing::internal::CaptureStdout();
    for (const char* m : moves) EXPECT_TRUE(engine->playUserMove(m)) << m;
    ::testing::internal::GetCapturedStdout();
  }

  std::string quietly(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<Engine> engine;
  std::string constructionOutput;
};

TEST_F(EngineTest, ConstructionAnnouncesXboardModeOnly) {
  EXPECT_EQ(constructionOutput, "feature done=0\n");
  EXPECT_EQ(engine->protocol().mode, ProtocolMode::Xboard);
  EXPECT_TRUE(engine->game().isInitialPosition());
}

TEST_F(EngineTest, InitialPositionIgnoresHowItWasReached) {
  play({"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_TRUE(engine->game().isInitialPosition());
  play({"e2e4"});
  EXPECT_FALSE(engine->game().isInitialPosition());
}

// Only the game since the position was set counts, and only what has
// happened: the third occurrence of a position, the hundredth ply without a
// capture or pawn move (counted on from the text's halfmove field) unless
// it mates.
TEST_F(EngineTest, DrawClaimsOnlyWhatTheGameHasReached) {
  const std::string repetition = "1/2-1/2 {Draw by repetition}";
  const std::string fifty = "1/2-1/2 {Draw by fifty-move rule}";
  ASSERT_TRUE(engine->setPosition(kInitialPosition));
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
  for (const char* m : shuffle) {
    play({m});
    EXPECT_EQ(engine->game().drawClaim(), std::nullopt) << m;
  }
  play({"f6g8"});
  EXPECT_EQ(engine->game().drawClaim(), repetition);
  engine->takeBack(1);
  EXPECT_EQ(engine->game().drawClaim(), std::nullopt);
  // The king's first step takes Black's castling rights, so its return to
  // e8 is a new position; the first to come three times is the one after
  // its step to e7.
  const char* trips[] = {"e7e6", "g1f3", "e8e7", "f3g1", "e7e8",
                         "g1f3", "e8e7", "f3g1", "e7e8", "g1f3"};
  for (const char* m : trips) {
    play({m});
    EXPECT_EQ(engine->game().drawClaim(), std::nullopt) << m;
  }
  play({"e8e7"});
  EXPECT_EQ(engine->game().drawClaim(), repetition);

  struct Case {
    const char* fen;
    const char* move;
    bool claimed;
  };
  const Case cases[] = {
      {"7k/8/6K1/8/8/8/P7/R7 w - - 99 80", "a1b1", true},
      {"7k/8/6K1/8/8/8/P7/R7 w - - 98 80", "a1b1", false},
      {"7k/8/6K1/8/8/8/P7/R7 w - - 99 80", "a2a3", false},
      {"6k1/8/6K1/8/8/8/8/R7 w - - 99 80", "a1a8", false},  // mate
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine->setPosition(c.fen));
    EXPECT_EQ(engine->game().drawClaim(), std::nullopt) << c.fen;
    play({c.move});
    EXPECT_EQ(engine->game().drawClaim(), c.claimed ? std::optional(fifty) : std::nullopt) << c.fen;
  }
}

TEST_F(EngineTest, RejectionReportListsCodesInHex) {
  ASSERT_TRUE(engine->setPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
  const Board before = engine->game().board();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(engine->playUserMove("e1e3"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string diagram = before.printBoard();
  // King e1 (59) to e3 (43); then the five king moves as generated.
  EXPECT_EQ(out, diagram +
                     "usermove:60000eeb\n"
                     "possiblemoves:\n"
                     "60000efc\n60000efa\n60000ef4\n60000ef3\n60000ef2\n");
  EXPECT_TRUE(engine->game().board().equals(before));
}

TEST_F(EngineTest, UnreadableMoveIsRejectedWithCodeZero) {
  for (const char* text : {"", "e2", "zz99", "e9e4"}) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->playUserMove(text)) << text;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("usermove:0\npossiblemoves:\n"), std::string::npos) << text;
  }
  EXPECT_TRUE(engine->game().isInitialPosition());
}

TEST_F(EngineTest, PseudoLegalMoveLeavingKingAttackedIsPlayed) {
  ASSERT_TRUE(engine->setPosition("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"));
  play({"e2d3"});
  EXPECT_TRUE(boardIs("4k3/4r3/8/8/8/3B4/8/4K3 b - - 0 1"));
}

TEST_F(EngineTest, PositionWithPawnOnBackRankIsRefused) {
  for (const char* fen : {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w KQkq - 0 1"}) {
    EXPECT_FALSE(engine->setPosition(fen)) << fen;
    EXPECT_TRUE(engine->game().isInitialPosition()) << fen;
  }
  EXPECT_TRUE(engine->setPosition("4k3/P7/8/8/8/8/p7/4K3 w - - 0 1"));
}

TEST_F(EngineTest, NoLegalMovePlaysNothing) {
  const struct {
    const char* fen;
    const char* result;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"},
      {"8/8/8/8/8/1k6/1q6/K7 w - - 0 1", "0-1 {Black mates}"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
      {"8/8/8/8/8/1k6/2q5/K7 w - - 0 1", "1/2-1/2 {Stalemate}"},
      // Two white kings: the one nearer h8 is free, the other mated.
      {"8/8/8/7K/8/1k6/1q6/K7 w - - 0 1", "0-1 {Black mates}"},
      {"k7/1Q6/1K6/8/7k/8/8/8 b - - 0 1", "1-0 {White mates}"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(engine->setPosition(c.fen));
    const std::string out =
        quietly([&] { EXPECT_FALSE(engine->playEngineMove(budgetOnly(0.0f))) << c.fen; });
    EXPECT_NE(out.find("**tolvarine mated**\n"), std::string::npos) << c.fen;
    EXPECT_TRUE(boardIs(c.fen)) << c.fen;
    EXPECT_EQ(engine->game().resultLine(), c.result) << c.fen;
  }
}

TEST_F(EngineTest, EngineMoveTextIsCoordinatesInBothProtocols) {
  // The promotion is the only sensible move; both protocols read it as a7a8q.
  const char* fen = "8/P7/8/8/8/8/8/4K2k w - - 0 1";
  ASSERT_TRUE(engine->setPosition(fen));
  std::optional<std::string> text;
  quietly([&] { text = engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(text, "a7a8q");
  EXPECT_TRUE(boardIs("Q7/8/8/8/8/8/8/4K2k b - - 0 1"));

  ASSERT_TRUE(engine->setPosition(fen));
  quietly([&] { engine->protocol().enterUciMode(engine->settings()); });
  quietly([&] { text = engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(text, "a7a8q");
}

TEST_F(EngineTest, PostSwitchesThinkingLines) {
  ASSERT_TRUE(engine->setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  engine->setPost(false);
  const std::string quiet = quietly([&] { engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(quiet.rfind("Analysed:", 0), 0u) << quiet;
  ASSERT_TRUE(engine->setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  engine->setPost(true);
  const std::string loud = quietly([&] { engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(loud.rfind("1 ", 0), 0u) << loud;
}

TEST_F(EngineTest, ShowMovesListsOnlyLegalMoves) {
  const std::string initial = quietly([&] { engine->showMoves(); });
  EXPECT_EQ(initial.rfind("Legal moves:\n", 0), 0u);
  EXPECT_EQ(std::count(initial.begin(), initial.end(), '\n'), 21);
  // In check from the rook on e8: the king steps aside or the bishop blocks.
  ASSERT_TRUE(engine->setPosition("4r1k1/8/8/8/8/8/3B4/4K3 w - - 0 1"));
  const Board before = engine->game().board();
  EXPECT_EQ(quietly([&] { engine->showMoves(); }), "Legal moves:\ne1-d1\ne1-f1\ne1-f2\nd2-e3\n");
  EXPECT_TRUE(engine->game().board().equals(before));
  EXPECT_EQ(engine->game().board().ep_history, before.ep_history);
}

// A takeback leaves the game exactly where the same game without the moves
// taken back stands: side to move, castling rights, the en passant state.
TEST_F(EngineTest, TakebacksRestoreTheGameExactly) {
  const struct {
    const char* what;
    const char* fen;
    std::vector<const char*> moves;
  } games[] = {
      {"castling both ways",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       {"e1g1", "e8c8", "f1f8", "d8f8"}},
      {"en passant", kInitialPosition.data(), {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6", "c7d6"}},
      {"promotions", "4k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1", {"b7b8q", "g2h1n", "b8e5", "e8f7"}},
      {"rights lost by a rook capture", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"a8a1", "e1e2"}},
  };
  for (const auto& g : games) {
    for (std::size_t kept = 0; kept <= g.moves.size(); ++kept) {
      ASSERT_TRUE(engine->setPosition(g.fen));
      for (const char* m : g.moves) play({m});
      engine->takeBack(static_cast<int>(g.moves.size() - kept));

      Board expected(g.fen);
      for (std::size_t i = 0; i < kept; ++i)
        expected.doMove(testing::findMove(expected, g.moves[i]));
      const Board& board = engine->game().board();
      EXPECT_TRUE(board.equals(expected)) << g.what << ", " << kept << " kept";
      EXPECT_EQ(board.lastDoublePushFrom(), expected.lastDoublePushFrom()) << g.what;
      EXPECT_EQ(testing::generatedMoves(board), testing::generatedMoves(expected)) << g.what;
      EXPECT_TRUE(testing::consistent(board)) << g.what;
      EXPECT_EQ(engine->game().moves().size(), kept) << g.what;
    }
  }
}

TEST_F(EngineTest, TakebacksStopWhereThePositionWasSet) {
  play({"e2e4", "e7e5"});
  ASSERT_TRUE(engine->setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  play({"e2e4"});
  engine->takeBack(5);
  EXPECT_TRUE(boardIs("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  EXPECT_TRUE(engine->game().moves().empty());
  engine->takeBack(1);  // nothing left to take back
  EXPECT_TRUE(boardIs("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
}

// The book is consulted and told moves only while its board is the game's.
class EngineBookTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setBook(*engine, true);
  }
};

TEST_F(EngineBookTest, UserMovesReachTheBookFromTheInitialPosition) {
  play({"e2e4", "e7e5"});
  EXPECT_EQ(engine->book().plies(), 2);
  EXPECT_TRUE(engine->bookInStep());
}

TEST_F(EngineBookTest, SetUpPositionKeepsTheBookOutUntilReset) {
  play({"e2e4"});
  ASSERT_TRUE(engine->setPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  EXPECT_FALSE(engine->bookInStep());
  play({"e2e3"});
  EXPECT_EQ(engine->book().plies(), 1);  // the earlier record stays, nothing is added

  // White to move on the book's board, so a blind lookup would offer a first move.
  std::optional<std::string> text;
  quietly([&] { text = engine->playEngineMove(budgetOnly(0.0f)); });
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(engine->book().plies(), 1);
  EXPECT_TRUE(engine->game().board().isPlayable());

  engine->resetBook();
  ASSERT_TRUE(engine->setPosition(kInitialPosition));
  EXPECT_TRUE(engine->bookInStep());
  play({"d2d4"});
  EXPECT_EQ(engine->book().plies(), 1);
  EXPECT_TRUE(engine->bookInStep());
}

TEST_F(EngineBookTest, BookMoveFromTheInitialPositionIsRecorded) {
  const std::string out = quietly([&] { engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(out, "");  // xboard mode: a book move prints nothing
  EXPECT_EQ(engine->book().plies(), 1);
  EXPECT_TRUE(engine->bookInStep());
  EXPECT_FALSE(engine->game().board().whiteToMove());
}

TEST_F(EngineBookTest, SearchedMovesAreRecordedToo) {
  // 1. a3 h6 is in no book line: the engine searches, and the record follows.
  play({"a2a3", "h7h6"});
  quietly([&] { engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(engine->book().plies(), 3);
  EXPECT_TRUE(engine->bookInStep());
}

// After a takeback the book's record is the game's moves again, so it
// answers from the earlier position; moves it was never told leave it be.
TEST_F(EngineBookTest, TakebacksTakeTheBookBackToo) {
  play({"e2e4", "e7e5", "g1f3"});
  engine->takeBack(2);
  EXPECT_EQ(engine->book().plies(), 1);
  EXPECT_EQ(engine->book().historyText(), "e4");
  EXPECT_TRUE(engine->bookInStep());
  std::optional<std::string> text;
  const std::string out = quietly([&] { text = engine->playEngineMove(budgetOnly(0.0f)); });
  EXPECT_EQ(out, "");  // a book move: no search lines
  EXPECT_EQ(engine->book().plies(), 2);

  // Moves played with the book off were not told; taking them back brings
  // the game back to where the book stands.
  setBook(*engine, false);
  play({"a2a3", "h7h6"});
  setBook(*engine, true);
  EXPECT_FALSE(engine->bookInStep());
  engine->takeBack(2);
  EXPECT_TRUE(engine->bookInStep());
  EXPECT_EQ(engine->book().plies(), 2);
  engine->takeBack(3);
  EXPECT_EQ(engine->book().plies(), 0);
  EXPECT_TRUE(engine->bookInStep());
}

}  // namespace
}  // namespace tolvarine
