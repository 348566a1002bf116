/*
 * Holds a game as a board plus three stacks kept in step: the moves, and a key and halfmove clock
 * for each position. The last two also have an entry for the position that was set, so they are
 * one longer than the moves. Setting a position restarts the stacks, playing pushes on each and
 * taking back pops each; draw claims and the history for a search read backwards from their ends.
 * Received text counts as a move only if the generator lists its code, and legality is a separate
 * question, since a generated move need not be legal.
 */
#include "engine/game.h"

#include <algorithm>
#include <charconv>

#include "board/position_key.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"

namespace tolvarine {

namespace {

// Lower-case hexadecimal without prefix, as the rejection report shows codes.
std::string hexText(Move m) {
  // Eight hexadecimal digits hold a 32-bit value. to_chars writes no terminating zero, so the
  // string is built from both ends.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, m, 16).ptr;
  return std::string(digits, end);
}

}  // namespace

Game::Game(const MoveGenerator& generator, Output& output)
    : generator_(generator), output_(output), board_(std::make_unique<Board>(kInitialPosition)) {
  keys_.push_back(positionKey(*board_));
  halfmoveClocks_.push_back(0);
}

bool Game::set(std::string_view fen, bool chess960) {
  // Built beside the current board, so a refusal leaves board, moves, keys and clocks untouched,
  // though the diagnostics of the refused text are still written.
  auto fresh = std::make_unique<Board>(fen, chess960);
  output_.lines(fresh->takeDiagnostics());
  if (!fresh->isPlayable()) return false;
  board_ = std::move(fresh);
  moves_.clear();
  keys_.assign(1, positionKey(*board_));
  // The clock comes from the text, so it can exceed the number of known positions: a FEN with
  // clock 30 starts with one key.
  halfmoveClocks_.assign(1, Board::halfmoveClockOf(fen));
  return true;
}

void Game::play(Move move) {
  board_->doMove(move);
  moves_.push_back(move);
  keys_.push_back(positionKey(*board_));
  halfmoveClocks_.push_back(isIrreversible(move) ? 0 : halfmoveClocks_.back() + 1);
  writeDiagnostics();
}

bool Game::takeBack() {
  if (moves_.empty()) return false;
  // Copied before the pop, because undoMove still needs it.
  const Move move = moves_.back();
  moves_.pop_back();
  keys_.pop_back();
  halfmoveClocks_.pop_back();
  board_->undoMove(move);
  writeDiagnostics();
  return true;
}

void Game::writeDiagnostics() { output_.lines(board_->takeDiagnostics()); }

Move Game::parse(std::string_view text) const { return parser_.parse(text, *board_); }

Move Game::generatedMove(std::string_view text) const {
  MoveList list;
  generator_.generateMoves(*board_, list);
  const auto generated = [&](Move m) {
    return m != kNoMove && std::find(list.begin(), list.end(), m) != list.end();
  };
  // The plain reading is tried first, so the castling reading below is reached only when that code
  // was not generated.
  const Move move = parse(text);
  if (generated(move)) return move;
  // Chess960 castling sent as the king's two-square move of standard chess:
  // the king's square and the one castling puts it on.
  if (board_->isChess960() && text.size() == 4 && isCastling(move)) {
    const Move castling =
        chess960CastlingFromText(isHSideCastling(move) ? "O-O" : "O-O-O", *board_);
    if (generated(castling) && fromSquare(castling) == fromSquare(move) &&
        castlingKingTo(castling) == toSquare(move)) {
      return castling;
    }
  }
  return kNoMove;
}

std::string Game::rejection(std::string_view text) const {
  MoveList list;
  generator_.generateMoves(*board_, list);
  std::string report =
      board_->printBoard() + "usermove:" + hexText(parse(text)) + "\npossiblemoves:\n";
  for (const Move m : list) report += hexText(m) + "\n";
  return report;
}

bool Game::isLegal(Move move) const { return generator_.isGeneratedLegalMove(*board_, move); }

bool Game::hasLegalMove() {
  MoveList list;
  generator_.generateMoves(*board_, list);
  return std::any_of(list.begin(), list.end(),
                     [&](Move m) { return generator_.isLegalMove(*board_, m); });
}

bool Game::mates(Move move) {
  board_->doMove(move);
  // After doMove the side to move is the opponent, so both questions are about the side being
  // mated. The stacks are not touched, so the move must be undone here.
  const bool mate = generator_.inCheck(*board_) && generator_.countLegalMoves(*board_) == 0;
  board_->undoMove(move);
  return mate;
}

Move Game::mateInOne(std::span<const Move> among) {
  const auto listed = [&](Move m) {
    return std::find(among.begin(), among.end(), m) != among.end();
  };
  // As for the search, moves none of which is legal restrict nothing.
  const bool restricted =
      std::any_of(among.begin(), among.end(), [&](Move m) { return isLegal(m); });
  MoveList list;
  generator_.generateMoves(*board_, list);
  for (const Move m : list) {
    // Legality is tested before mates, which expects a legal move. With an empty list nothing is
    // restricted and each generated move is considered.
    if ((!restricted || listed(m)) && isLegal(m) && mates(m)) return m;
  }
  return kNoMove;
}

bool Game::isInitialPosition() const { return Board(kInitialPosition).equals(*board_); }

std::string Game::legalMovesText() {
  std::string text;
  MoveList list;
  generator_.generateMoves(*board_, list);
  for (const Move m : list) {
    if (generator_.isLegalMove(*board_, m)) text += CANMoveParser::text(m, *board_) + "\n";
  }
  return text;
}

std::optional<std::string> Game::drawClaim() const {
  const int plies = halfmoveClocks_.back();
  const std::size_t last = keys_.size() - 1;
  const std::size_t reach = std::min<std::size_t>(last, plies);
  int seen = 1;
  // The same side is to move only every second ply, and two plies cannot restore a position, so
  // the look back starts at 4. Knights out and back twice from a fresh start give 8 plies: back 4
  // and 8 match, and seen reaches 3.
  for (std::size_t back = 4; back <= reach; back += 2) seen += keys_[last - back] == keys_[last];
  if (seen >= 3) return "1/2-1/2 {Draw by repetition}";
  // With no legal move left, mate or stalemate decides instead of the count.
  if (plies >= 100 && generator_.countLegalMoves(*board_) > 0) {
    return "1/2-1/2 {Draw by fifty-move rule}";
  }
  return std::nullopt;
}

std::string Game::resultLine() const {
  // A position text may give a side several kings: any of them in check is mate.
  if (!generator_.inCheck(*board_)) return "1/2-1/2 {Stalemate}";
  return board_->whiteToMove() ? "0-1 {Black mates}" : "1-0 {White mates}";
}

GameHistory Game::history() const {
  // Positions before the last capture or pawn move cannot come again.
  const std::size_t reach = std::min<std::size_t>(keys_.size() - 1, halfmoveClocks_.back());
  GameHistory h;
  // The current key is left out. With 11 keys and a clock of 4, reach is 4 and the keys at indexes
  // 6 to 9 are copied.
  h.keys.assign(keys_.end() - 1 - reach, keys_.end() - 1);
  h.halfmoveClock = halfmoveClocks_.back();
  return h;
}

}  // namespace tolvarine
