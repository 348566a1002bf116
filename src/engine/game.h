#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "engine/output.h"
#include "notation/can_move_parser.h"
#include "search/searcher.h"

namespace tolvarine {

class MoveGenerator;

// The game being played: its position, the moves played since it was set,
// and what the full rules read of them (each position's key and count of
// plies since a capture or pawn move).
class Game {
 public:
  // Legality is asked of `generator` (not owned: the searcher's, whose
  // tables are costly to build); the board's reports of impossible values go
  // to `output`.
  Game(const MoveGenerator& generator, Output& output);

  const Board& board() const { return *board_; }
  // Moves played since the position was set, oldest first.
  const std::vector<Move>& moves() const { return moves_; }
  // The position for a search, which makes and takes back its moves on it
  // and leaves it as it was.
  Board& boardForSearch() { return *board_; }

  // Replaces the position. One the move generator cannot be given (a pawn
  // on rank 1 or 8) is refused: false, and the game stays.
  bool set(std::string_view fen, bool chess960 = false);
  // Plays `move`, a generated move of the position.
  void play(Move move);
  // Takes back the last move; false when none was played since the set.
  bool takeBack();

  // The move `text` stands for in the position, whatever it is; kNoMove
  // when it is not a generated move there (see generatedMove).
  Move parse(std::string_view text) const;
  // The move `text` stands for, if it is a generated move of the position.
  Move generatedMove(std::string_view text) const;
  // The rejection report of a received move that is no generated move.
  std::string rejection(std::string_view text) const;
  bool isLegal(Move move) const;
  // Both make and take back each move on the game board itself, whose
  // reports of impossible values wait for writeDiagnostics.
  bool hasLegalMove();
  bool isInitialPosition() const;
  // Whether `move`, a legal move, mates; and the first legal move that does,
  // among `among` when some of them are legal.
  bool mates(Move move);
  Move mateInOne(std::span<const Move> among = {});
  // The legal moves, one line each in the engine's own move text.
  std::string legalMovesText();

  // The xboard claim of a draw the game has reached, when it has: the
  // position's third occurrence since the position was set, or the hundredth
  // ply without a capture or pawn move (a mate on it stands).
  std::optional<std::string> drawClaim() const;
  // The xboard result line for a side to move that has no legal move.
  std::string resultLine() const;
  // The positions before the current one that it can still repeat, with its
  // halfmove count: what a full-rules search of it must know.
  GameHistory history() const;

  // Writes what the board reported of impossible values.
  void writeDiagnostics();

 private:
  const MoveGenerator& generator_;
  Output& output_;
  std::unique_ptr<Board> board_;
  mutable CANMoveParser parser_;
  std::vector<Move> moves_;
  // For each position since the last one set, the current one last.
  std::vector<std::uint64_t> keys_;
  std::vector<int> halfmoveClocks_;
};

}  // namespace tolvarine
