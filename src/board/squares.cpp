/*
 * Translates between square numbers and their algebraic names, in both directions.
 */
#include "board/squares.h"

namespace tolvarine {

const char square_name[64][3] = {
    "h8", "g8", "f8", "e8", "d8", "c8", "b8", "a8",  //
    "h7", "g7", "f7", "e7", "d7", "c7", "b7", "a7",  //
    "h6", "g6", "f6", "e6", "d6", "c6", "b6", "a6",  //
    "h5", "g5", "f5", "e5", "d5", "c5", "b5", "a5",  //
    "h4", "g4", "f4", "e4", "d4", "c4", "b4", "a4",  //
    "h3", "g3", "f3", "e3", "d3", "c3", "b3", "a3",  //
    "h2", "g2", "f2", "e2", "d2", "c2", "b2", "a2",  //
    "h1", "g1", "f1", "e1", "d1", "c1", "b1", "a1",  //
};

int squareFromName(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  // The range check above keeps this within 0 to 63, the indices of square_name: e4 gives 8 * (8 -
  // 4) + (7 - 4) = 35.
  return 8 * (8 - (rank - '0')) + (7 - (file - 'a'));
}

}  // namespace tolvarine
