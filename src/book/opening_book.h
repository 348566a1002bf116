#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "book/book_report.h"

namespace tolvarine {

class SANMoveParser;

// The game so far in SAN, and a random choice among the book lines that
// continue it.
class OpeningBook {
 public:
  static constexpr int BOOK_PLY_LIMIT = 14;

  // Tells `report` (not owned; none for a silent book) the lines it draws.
  explicit OpeningBook(BookReport* report);
  ~OpeningBook();

  bool findBookMove();
  // The moves the book's lines play next in the recorded game, in SAN, with
  // how many lines play each; most played first. Draws nothing.
  struct Choice {
    std::string san;
    int lines;
  };
  std::vector<Choice> nextMoves() const;
  // The move most of those lines play next; none out of the book. Draws
  // nothing: it is the reply the book expects, and its hint.
  Move mostPlayedNext() const;
  Move bookMove();
  void recordMove(Move move);
  // The last move recorded (none when the record is empty), and its removal.
  Move lastMove() const { return moves_.empty() ? kNoMove : moves_.back(); }
  void takeBackLastMove();
  void reset();

  // The book's own board: the initial position after the recorded moves.
  const Board& board() const { return *bookBoard; }
  const std::string& historyText() const { return history; }
  int plies() const { return pliesRecorded; }

 private:
  int pliesRecorded = 0;
  std::string history;
  std::string nextMove;
  std::vector<int> matches;
  std::unique_ptr<SANMoveParser> sanParser;
  std::unique_ptr<Board> bookBoard;
  std::vector<Move> moves_;  // the record's moves, for a takeback
  BookReport* report_;
};

// A book line (SAN moves from the initial position, each followed by a space
// or the last one by the end) written in UCI notation from its ply `fromPly`
// on, each move followed by one space; reading stops at the first move that
// is not legal. UCI interfaces replay a pv from the position searched, so the
// plies already played are left out.
std::string uciTextOfBookLine(std::string_view sanLine, SANMoveParser& parser, int fromPly = 0);

}  // namespace tolvarine
