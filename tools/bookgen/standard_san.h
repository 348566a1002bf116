#pragma once

// SAN as a person writes it, which is the form of the book lines: rivals are
// only the legal moves of the same kind of man to the same square, and they
// are told apart by file, else by rank, else by the whole square. The engine's
// own SANMoveParser::toString counts pseudo-legal rivals instead, so the two
// differ where the other man is pinned or shares the file.

#include <string>

#include "board/board.h"
#include "board/move.h"
#include "movegen/move_generator.h"

namespace tolvarine::bookgen {

// Whether the side to move of `board` stands in check.
inline bool sideToMoveInCheck(const MoveGenerator& generator, const Board& board) {
  const bool white = board.whiteToMove();
  const std::uint64_t king = white ? board.whiteKings() : board.blackKings();
  return king != 0 && generator.isSquareAttacked(board, highestSquare(king), !white);
}

// `move` must be legal on `board`; the board is left as it was.
inline std::string standardSan(const MoveGenerator& generator, Board& board, Move move) {
  static constexpr char kLetters[] = " PNBRQKPNBRQK";
  const int from = fromSquare(move), to = toSquare(move);
  const int piece = getMovingPiece(move);
  const bool pawn = piece == kWhitePawn || piece == kBlackPawn;
  std::string text;

  if (isCastling(move)) {
    text = (to == kSquareG1 || to == kSquareG8) ? "O-O" : "O-O-O";
  } else {
    if (!pawn) {
      text += kLetters[piece];
      MoveList list;
      generator.generateMoves(board, list);
      bool rival = false, rivalOnFile = false, rivalOnRank = false;
      for (const Move m : list) {
        const int f = fromSquare(m);
        if (f == from || toSquare(m) != to || getMovingPiece(m) != piece || isCastling(m)) continue;
        if (!generator.isLegal(board, m)) continue;
        rival = true;
        if (squareCol(f) == squareCol(from)) rivalOnFile = true;
        if (squareRow(f) == squareRow(from)) rivalOnRank = true;
      }
      if (rival) {
        if (!rivalOnFile) {
          text += square_name[from][0];
        } else if (!rivalOnRank) {
          text += square_name[from][1];
        } else {
          text += square_name[from];
        }
      }
    }
    if (isCapture(move)) {
      if (pawn) text += square_name[from][0];
      text += 'x';
    }
    text += square_name[to];
    if (isPromotion(move)) {
      text += '=';
      text += kLetters[getPromotionPiece(move)];
    }
  }

  board.doMove(move);
  if (sideToMoveInCheck(generator, board)) text += '+';
  board.undoMove(move);
  return text;
}

}  // namespace tolvarine::bookgen
