// Any bytes as a position text: the board must come out consistent, print,
// and, when it is a position the engine plays, give back exactly what every
// generated move (and every reply to it) changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "eval/alf_evaluator.h"
#include "fuzz_support.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"

using namespace tolvarine;
using namespace tolvarine::fuzz;

namespace {

const MoveGenerator& generator() {
  static const auto gen = std::make_unique<MoveGenerator>();
  return *gen;
}

const AlfEvaluator& evaluator() {
  static const auto eval = std::make_unique<AlfEvaluator>();
  return *eval;
}

void requirePrintable(const Board& board) {
  const std::string text = board.printBoard();
  // Every diagram has the same cells and borders; only the rights letters vary.
  static const std::size_t bare =
      Board(std::string_view("8/8/8/8/8/8/8/8 w - - 0 1")).printBoard().size();
  const std::uint32_t rights =
      board.flags & (kWhiteKingside | kWhiteQueenside | kBlackKingside | kBlackQueenside);
  require(text.size() == bare + static_cast<std::size_t>(__builtin_popcount(rights)),
          "diagram of unexpected size");
  require(text.find("Roques:") != std::string::npos, "diagram without its rights line");
}

void requireEvaluationAgrees(const Board& board) {
  require(evaluator().evaluate(board) == evaluator().evaluateByScan(board),
          "incremental material differs from a fresh scan");
}

// Makes and unmakes every move of `board`, `depth` plies deep; the board is
// checked after each. The evaluator's fresh scan is dear, so below the first
// ply it is kept for the moves that take the special paths of make and unmake.
void walk(Board& board, int depth, bool top) {
  MoveList list;
  generator().generateMoves(board, list);
  const LegalMoves prepared(generator(), board);
  for (const Move m : list) {
    // Told without making the move, then made: the answers must agree.
    const bool legalUnmade = generator().isLegal(board, m);
    const bool legalPrepared = prepared.isLegal(m);
    require(getMovingPiece(m) >= kWhitePawn && getMovingPiece(m) <= kBlackKing,
            "generated move without a moving piece");
    require(board.pieceAt(fromSquare(m)) == getMovingPiece(m), "mover not on its square");
    const BoardState before(board);
    board.doMove(m);
    requireConsistent(board);
    if (top || (m & (kCaptureBit | kPromotionBit | kEnPassantBit | kCastlingRightBits))) {
      requireEvaluationAgrees(board);
    }
    require(board.whiteToMove() != ((before.flags & kWhiteToMove) != 0), "side did not change");
    const bool legal = generator().isLegalAfterMove(board);
    require(legalUnmade == legal, "isLegal disagrees with making the move");
    require(legalPrepared == legal, "LegalMoves disagrees with making the move");
    if (depth > 1) walk(board, depth - 1, false);
    board.undoMove(m);
    requireConsistent(board);
    require(BoardState(board) == before, "undoMove did not restore the board");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceStandardOutput();
  generator();
  evaluator();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Board board(text);
  requireConsistent(board);
  requireEvaluationAgrees(board);
  requirePrintable(board);

  // The same text set again on a used board gives the same men and flags.
  Board again(std::string_view("8/8/8/8/8/8/8/8 w - - 0 1"));
  again.setPositionWithString(text);
  requireConsistent(again);
  require(again.equals(board), "setting the text twice gives two boards");

  // The front end refuses the others; the generators are never given them.
  if (!board.isPlayable()) return 0;
  generator().attackedSquares(board, true);
  generator().attackedSquares(board, false);
  walk(board, 2, true);

  // The same text as a Chess960 position: either castling form, any rook.
  Board random(text, true);
  requireConsistent(random);
  require(random.isPlayable(), "a Chess960 reading of a playable text is not playable");
  walk(random, 2, true);
  return 0;
}
