/*
 * Checks the evaluator by three routes: fixed positions with known scores, pairs of positions that
 * differ only in the side to move, and random games. Throughout, evaluate, which reads the score
 * the board carries, is held against evaluateByScan, which counts the men afresh. The random games
 * add evaluateAfter, which foretells the score of a move not yet made, so it has to be asked
 * before doMove. Failures in the games point at the board's make and unmake as much as at the
 * evaluator.
 */
#include "eval/alf_evaluator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"
#include "notation/can_move_parser.h"

namespace tolvarine {
namespace {

// The expected score is from White's side whoever is to move: after 1.e4 it is Black's turn and
// the row still wants +13. The rows also fit one another: a white pawn on e2 scores 95, so the
// same pawn on e4 counts 95 + 13 = 108 while the other men cancel out.
struct EvalCase {
  const char* name;
  const char* fen;
  int expected;
};

// Kings on e1 and e8 score 0 against each other, so a lone man next to them
// shows its own value and the orientation of its table.
const EvalCase kEvalCases[] = {
    {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"mirrored opening", "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4", 0},
    {"mirrored middle game", "2r2rk1/1p1q1ppp/p1n1bn2/3p4/3P4/P1N1BN2/1P1Q1PPP/2R2RK1 b - - 0 1",
     0},
    {"after 1.e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 13},
    {"after 1.e4 e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 0},
    {"kings on e1 and e8", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    {"white king on g1", "4k3/8/8/8/8/8/8/6K1 w - - 0 1", 10},
    {"white king on e4", "4k3/8/8/8/4K3/8/8/8 w - - 0 1", -13},
    {"white king on a1", "4k3/8/8/8/8/8/8/K7 w - - 0 1", 2},
    {"white king on a8", "K3k3/8/8/8/8/8/8/8 w - - 0 1", -55},
    {"black king on g8", "6k1/8/8/8/8/8/8/4K3 w - - 0 1", -10},
    {"black king on c8", "2k5/8/8/8/8/8/8/4K3 w - - 0 1", -4},
    {"black king on e5", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", 13},
    {"extra white rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 500},
    {"extra black queen", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", -1000},
    {"white pawn on c2", "4k3/8/8/8/8/8/2P5/4K3 w - - 0 1", 110},
    {"white pawn on e2", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 95},
    {"white pawn on g6", "4k3/8/6P1/8/8/8/8/4K3 w - - 0 1", 108},
    {"black pawn on b7", "4k3/1p6/8/8/8/8/8/4K3 w - - 0 1", -110},
    {"black pawn on d7", "4k3/3p4/8/8/8/8/8/4K3 w - - 0 1", -95},
    {"black pawn on e2", "4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", -120},
    {"white knight on a1", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", 290},
    {"white knight on e4", "4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", 310},
    {"black knight on d7", "4k3/3n4/8/8/8/8/8/4K3 w - - 0 1", -303},
    {"white bishop on c4", "4k3/8/8/8/2B5/8/8/4K3 w - - 0 1", 312},
    {"white bishop on b2", "4k3/8/8/8/8/8/1B6/4K3 w - - 0 1", 310},
    {"black bishop on e6", "4k3/8/4b3/8/8/8/8/4K3 w - - 0 1", -312},
};

TEST(AlfEvaluator, ScoresTheExamplePositions) {
  const AlfEvaluator evaluator;
  for (const EvalCase& c : kEvalCases) {
    const Board board(c.fen);
    // Both routes are compared with the written number, not just with each other, so an error they
    // share still shows. EXPECT lets the remaining rows run after a wrong one.
    EXPECT_EQ(evaluator.evaluate(board), c.expected) << c.name;
    EXPECT_EQ(evaluator.evaluateByScan(board), c.expected) << c.name;
  }
}

// Each pair holds the same men with only the side to move changed, so a score told from the
// mover's side would change sign between the two.
TEST(AlfEvaluator, SideToMoveDoesNotMatter) {
  const AlfEvaluator evaluator;
  const char* pairs[][2] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 w - - 0 1",
       "r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 b - - 0 1"},
  };
  for (const auto& p : pairs) {
    const Board white(p[0]), black(p[1]);
    EXPECT_EQ(evaluator.evaluate(white), evaluator.evaluate(black)) << p[0];
    // A score of 0 would hide a changed sign, since 0 equals -0, so the positions must be
    // unbalanced for the comparison above to mean anything.
    EXPECT_NE(evaluator.evaluate(white), 0) << p[0];
  }
}

// The score the board keeps up to date through make and unmake must equal a
// fresh scan, whatever was played: captures, promotions, en passant, castling;
// and the score told before a move must be the one made.
TEST(AlfEvaluator, IncrementalScoreMatchesScanUnderRandomPlay) {
  const AlfEvaluator evaluator;
  const MoveGenerator generator;
  // The second start offers the rare moves at once: pawns on b7 and g7 ready to promote, d5 taking
  // c6 en passant, and castling open to both sides.
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  // A fixed seed makes every run play the same games, so a failure can be repeated.
  std::mt19937 random(20240611u);
  int checked = 0, told_count = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 6; ++game) {
      Board board(fen);
      const std::int32_t startScore = evaluator.evaluate(board);
      std::vector<Move> played;
      for (int plies = 0; plies < 160; ++plies) {
        MoveList moves;
        // The list may hold moves that leave the mover's king attacked. They are made, compared
        // and unmade like the others, and only the legal ones can be chosen to continue the game.
        generator.generateMoves(board, moves);
        std::vector<Move> legal;
        for (const Move m : moves) {
          // Told without the move for all but king moves, king captures,
          // en passant and promotions.
          std::int32_t told = 0;
          const bool tells = evaluator.evaluateAfter(board, m, told);
          const int mover = getMovingPiece(m), victim = getCapturedPiece(m);
          // Castling needs no term of its own, as its mover is a king. The answer is checked in
          // both directions: refusing an ordinary move fails the test just as answering an
          // excluded one does.
          EXPECT_EQ(tells, !isEnPassant(m) && !isPromotion(m) && mover != kWhiteKing &&
                               mover != kBlackKing && victim != kWhiteKing && victim != kBlackKing)
              << fen << " " << uciMoveText(m);
          board.doMove(m);
          ASSERT_EQ(evaluator.evaluate(board), evaluator.evaluateByScan(board))
              << fen << " after " << uciMoveText(m);
          if (tells) {
            ASSERT_EQ(told, evaluator.evaluate(board)) << fen << " after " << uciMoveText(m);
            ++told_count;
          }
          ++checked;
          // This asks about the position after the move, so it has to stand between doMove and
          // undoMove.
          if (generator.isLegalAfterMove(board)) legal.push_back(m);
          board.undoMove(m);
          ASSERT_EQ(evaluator.evaluate(board), evaluator.evaluateByScan(board)) << fen;
        }
        // Mate or stalemate ends the game here, which also keeps the remainder below from dividing
        // by zero.
        if (legal.empty()) break;
        const Move m = legal[random() % legal.size()];
        board.doMove(m);
        played.push_back(m);
        // Two bare kings or fewer men than that: nothing more to learn.
        if (__builtin_popcountll(board.occupied()) <= 2) break;
      }
      // A copied board must carry the running score with it.
      const Board copy(board);
      EXPECT_EQ(evaluator.evaluate(copy), evaluator.evaluateByScan(board));
      // Moves are taken back last first, since each undo expects the position its own move
      // produced. A small drift over up to 160 plies would show against the starting score.
      for (auto it = played.rbegin(); it != played.rend(); ++it) board.undoMove(*it);
      EXPECT_EQ(evaluator.evaluate(board), startScore) << fen;
    }
  }
  // These floors stop the test from passing on games that ended early or on an evaluateAfter that
  // seldom answers. The count is of generated moves tried, not of plies played.
  EXPECT_GT(checked, 10000);
  EXPECT_GT(told_count, checked / 2);
}

}  // namespace
}  // namespace tolvarine
