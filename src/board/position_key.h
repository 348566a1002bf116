#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"

namespace tolvarine {

// A position's key, for telling repetitions: the men on their squares, the
// side to move, the castling rights held and the file of an en passant
// capture the side to move has a pawn for. Two positions with the same key
// are the same position as the repetition rule has it.
//
// The keys are BitTables' piece keys and extra key (White to move); pawns
// never stand on the first or last rank, so the pawn keys of those squares
// are free to stand for the castling rights and the en passant files. No
// further number is drawn from the process's sequence, whose next values
// are the book's.
std::uint64_t positionKey(const Board& board);

// The key after the generated move `m`, from the board before it and that
// board's key: what positionKey gives once `m` is made, without making it.
std::uint64_t keyAfterMove(const Board& board, Move m, std::uint64_t key);

// Whether `m` resets the fifty-move count: a capture or a pawn's move.
constexpr bool isIrreversible(Move m) {
  const int mover = getMovingPiece(m);
  return isCapture(m) || mover == kWhitePawn || mover == kBlackPawn;
}

}  // namespace tolvarine
