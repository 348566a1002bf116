/*
 * Keeps one game and turns it into moves. A move comes from the book, a search or the interface,
 * is told to the book if that is enabled and in step, and then goes through play(), which advances
 * the board and its history. keys_ and halfmoveClocks_ hold one entry per position, so they stay
 * one longer than moves_; play(), takeBack() and setPosition() change them together. Searches use
 * that history under the full rules, and drawClaim() reads it directly. The reply expected after a
 * searched move is kept with a copy of the board, which tells whether it still applies.
 */
#include "engine/engine.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "board/position_key.h"
#include "book/opening_book.h"
#include "engine/benchmark.h"
#include "movegen/move_list.h"
#include "search/alpha_beta_negamax_searcher.h"

namespace tolvarine {

namespace {

// Lower-case hexadecimal without prefix, as the rejection report shows codes.
std::string hexText(Move m) {
  // Eight digits hold a 32-bit value. to_chars writes no terminator, so the string is built from
  // the two ends.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, m, 16).ptr;
  return std::string(digits, end);
}

}  // namespace

Engine::Engine(Output output)
    : output_(std::move(output)),
      board_(std::make_unique<Board>(kInitialPosition)),
      fixedBookSequence_(processRandom()),
      protocol_(std::make_unique<Protocol>(this, output_)),
      searchReport_(std::make_unique<ProtocolReport>(*protocol_)),
      bookReport_(std::make_unique<ProtocolBookReport>(*protocol_)),
      book_(std::make_unique<OpeningBook>(bookReport_.get())),
      searcher_(std::make_unique<AlphaBetaNegamaxSearcher>(searchReport_.get())) {
  // The starting position gets its own entry, so back() on either history is valid before a move
  // is played.
  keys_.push_back(positionKey(*board_));
  halfmoveClocks_.push_back(0);
}

// Defined here because destroying searcher_ needs the complete searcher type, which the header
// only declares.
Engine::~Engine() = default;

void applyCommandLine(Engine& engine, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "-book") bookEnabled = true;
    if (arg == "-variety") engine.setBookVariety(true);
    if (arg == "-rules") engine.setFullRules(true);
    // A level is a number: "-elo -book" leaves -book to be read as a switch.
    if (arg == "-elo" && i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
      engine.limitStrength = true;
      // The increment consumes the number: after "-elo 1800 -book" the loop goes on at "-book". A
      // level out of range is moved to the nearer bound, not refused.
      engine.elo = std::clamp(readInteger(argv[++i]), kMinElo, kMaxElo);
    }
  }
}

bool Engine::bookInStep() const { return book_->board().equals(*board_); }

bool Engine::isLegalMove(Move move) {
  return searcher_->moveGenerator->isGeneratedLegalMove(*board_, move);
}

void Engine::play(Move move) {
  board_->doMove(move);
  moves_.push_back(move);
  // The key must be taken after doMove, since it describes the position the move leads to.
  keys_.push_back(positionKey(*board_));
  halfmoveClocks_.push_back(isIrreversible(move) ? 0 : halfmoveClocks_.back() + 1);
  writeDiagnostics();
}

// Output::lines drops empty text, so this can follow a board change without printing when there is
// nothing to report.
void Engine::writeDiagnostics() { output_.lines(board_->takeDiagnostics()); }

std::optional<std::string> Engine::playEngineMove(const SearchLimits& limits) {
  // Decided before the move is played: play() moves only the game board, after which the book's
  // board no longer equals it.
  const bool useBook = bookEnabled && bookInStep();
  Move move = kNoMove;
  // A "go searchmoves" is the interface's own choice of moves: the search
  // answers it, not the book (which is still told the move).
  if (useBook && limits.searchMoves.empty() && book_->findBookMove()) {
    const Move candidate = book_->bookMove();
    if (candidate != kNoMove && isLegalMove(candidate)) move = candidate;
  }
  // Also true when the book offered a move that is not legal here, so the search is the fallback
  // for that case too.
  const bool searched = move == kNoMove;
  if (searched) {
    giveGameToSearch();
    move = levelChoice(searcher_->findBestMove(*board_, limits));
    writeDiagnostics();
  }
  if (move == kNoMove) return std::nullopt;

  // Both protocols want the move in coordinate form; e2-e4 or O-O is read
  // by xboard only, not by stricter interfaces.
  std::string text = uciMoveText(move);
  if (useBook) book_->recordMove(move);
  play(move);
  // The searcher's best line belongs to this move only if a search was just run; after a book move
  // it would be left from an earlier one.
  if (searched) noteExpectedReply(move);
  return text;
}

void Engine::giveGameToSearch() {
  if (!searcher_->fullRules) return;
  // Positions before the last capture or pawn move cannot come again.
  const std::size_t reach = std::min<std::size_t>(keys_.size() - 1, halfmoveClocks_.back());
  // Copies the positions before the current one, which is itself left out. With 10 keys and a
  // clock of 4, reach is 4 and the keys at indexes 5 to 8 are taken. A position set with a clock
  // of 30 and followed by 2 moves has only 3 keys, so reach is 2, not 32.
  searcher_->game.keys.assign(keys_.end() - 1 - reach, keys_.end() - 1);
  searcher_->game.halfmoveClock = halfmoveClocks_.back();
}

Move Engine::searchOnly(Board& position, const SearchLimits& limits) {
  // An analysis searches the game's position; a ponder search one ply on,
  // whose repetitions of the game it does not see.
  if (position.equals(*board_)) giveGameToSearch();
  const Move move = searcher_->findBestMove(position, limits);
  output_.lines(position.takeDiagnostics());
  return move;
}

SearchLimits Engine::forPlay(SearchLimits limits) {
  if (limitStrength) narrowLimits(limits, strengthSettings(elo, fullRules()), strengthRandom_);
  return limits;
}

Move Engine::levelChoice(Move best) {
  if (!limitStrength || best == kNoMove) return best;
  // The ranked root moves may include illegal ones, so the level chooses among those that pass the
  // legality test on the game board.
  RootMoveList legal;
  for (const RootMove& r : searcher_->rankedMoves()) {
    if (isLegalMove(r.move)) legal.push_back(r);
  }
  return chooseMove(best, searcher_->bestScore(), legal, strengthSettings(elo, fullRules()),
                    strengthRandom_);
}

std::string Engine::playSearchedMove(Move move) {
  move = levelChoice(move);
  std::string text = uciMoveText(move);
  // The book has to be told before play(), while its board still equals the game's.
  if (bookEnabled && bookInStep()) book_->recordMove(move);
  play(move);
  noteExpectedReply(move);
  return text;
}

// Must run after play(): the reply is tested for legality, and the board copied, in the position
// the engine's move left.
void Engine::noteExpectedReply(Move played) {
  const auto& line = searcher_->bestLine();
  expectedReply_ = kNoMove;
  afterEngineMove_.reset();
  // The front of the line differs from the played move when levelChoice() picked another one; the
  // line's reply then answers a move that was not made.
  if (line.size() < 2 || line.front() != played || !isLegalMove(line[1])) return;
  expectedReply_ = line[1];
  afterEngineMove_ = std::make_unique<Board>(*board_);
}

Move Engine::expectedReply() const {
  // Comparing boards replaces explicit invalidation: a further move, a takeback or a new position
  // makes the copy differ, and the reply is withheld.
  return afterEngineMove_ && afterEngineMove_->equals(*board_) ? expectedReply_ : kNoMove;
}

std::optional<std::string> Engine::hint() {
  if (const Move reply = expectedReply()) return uciMoveText(reply);
  if (!hasLegalMove()) return std::nullopt;
  // A short search, silent: its lines would read as the engine's thinking.
  SearchReport* const report = searcher_->report;
  searcher_->report = nullptr;
  SearchLimits limits = budgetOnly(0.0f);
  limits.maxDepth = 3;
  Board position(*board_);
  const Move move = searcher_->findBestMove(position, limits);
  // The report pointer is put back before either return, so later searches are heard again.
  searcher_->report = report;
  if (move == kNoMove) return std::nullopt;
  return uciMoveText(move);
}

std::vector<OpeningBook::Choice> Engine::bookChoices() const {
  if (!bookInStep()) return {};
  return book_->nextMoves();
}

bool Engine::hasLegalMove() {
  MoveList list;
  searcher_->moveGenerator->generateMoves(*board_, list);
  // Generated moves still need the legality test; any_of stops at the first that passes.
  return std::any_of(list.begin(), list.end(),
                     [&](Move m) { return searcher_->moveGenerator->isLegalMove(*board_, m); });
}

Move Engine::moveFromText(std::string_view text) {
  const Move move = moveParser_.parse(text, *board_);
  MoveList list;
  searcher_->moveGenerator->generateMoves(*board_, list);
  return std::find(list.begin(), list.end(), move) == list.end() ? kNoMove : move;
}

Searcher& Engine::searcher() { return *searcher_; }

bool Engine::playUserMove(std::string_view text) {
  const Move move = moveParser_.parse(text, *board_);
  MoveList list;
  searcher_->moveGenerator->generateMoves(*board_, list);
  if (std::find(list.begin(), list.end(), move) == list.end()) {
    // The report gives the code the text was parsed to, then the codes of the generated moves, one
    // per line, so the two can be compared.
    std::string report = board_->printBoard() + "usermove:" + hexText(move) + "\npossiblemoves:\n";
    for (const Move m : list) report += hexText(m) + "\n";
    output_.lines(report);
    return false;
  }
  if (bookEnabled && bookInStep()) book_->recordMove(move);
  play(move);
  return true;
}

bool Engine::setPosition(std::string_view fen) {
  // The text is read into a separate board, so a refusal leaves the game, its history and the
  // clock untouched, though the diagnostics are still written.
  auto fresh = std::make_unique<Board>(fen);
  output_.lines(fresh->takeDiagnostics());
  if (!fresh->isPlayable()) return false;
  board_ = std::move(fresh);
  moves_.clear();
  keys_.assign(1, positionKey(*board_));
  // The history restarts with one entry, but the clock keeps the count from the position text, so
  // it can exceed the number of known positions.
  halfmoveClocks_.assign(1, Board::halfmoveClockOf(fen));
  timeControl.startGame();
  return true;
}

void Engine::takeBack(int plies) {
  for (; plies > 0 && !moves_.empty(); --plies) {
    const Move move = moves_.back();
    moves_.pop_back();
    keys_.pop_back();
    halfmoveClocks_.pop_back();
    // The book was told this move if its record ends with it where the game
    // stands; a move it was not told leaves its record as it is.
    const bool bookTold = bookInStep() && book_->lastMove() == move;
    // The book test above has to come before this undo, because it compares the book's board with
    // the position the move led to.
    board_->undoMove(move);
    writeDiagnostics();
    if (bookTold) book_->takeBackLastMove();
    // After the undo the side to move is the one whose move was taken back, so the -1 is passed
    // for that side.
    timeControl.noteUncountedMove(board_->whiteToMove(), -1);
  }
}

void Engine::listenDuringSearch(std::function<bool()> stopRequested) {
  searcher_->stopRequested = std::move(stopRequested);
}

void Engine::setFullRules(bool on) { searcher_->fullRules = on; }

bool Engine::fullRules() const { return searcher_->fullRules; }

std::optional<std::string> Engine::drawClaim() const {
  const int plies = halfmoveClocks_.back();
  const std::size_t last = keys_.size() - 1;
  const std::size_t reach = std::min<std::size_t>(last, plies);
  int seen = 1;
  // Only even distances have the same side to move, and one move by each side cannot restore a
  // position, so the count starts 4 plies back. Knights going out and back twice give a clock of 8
  // and matches at 4 and 8, so seen reaches 3.
  for (std::size_t back = 4; back <= reach; back += 2) seen += keys_[last - back] == keys_[last];
  if (seen >= 3) return "1/2-1/2 {Draw by repetition}";
  // 100 plies are fifty moves by each side. Requiring a legal move leaves mate and stalemate to
  // resultLine().
  if (plies >= 100 && searcher_->moveGenerator->countLegalMoves(*board_) > 0) {
    return "1/2-1/2 {Draw by fifty-move rule}";
  }
  return std::nullopt;
}

void Engine::resetBook() { book_->reset(); }

void Engine::setBookVariety(bool on) {
  bookVariety_ = on;
  processRandom() = on ? RandomSequence(clockSeed()) : fixedBookSequence_;
  // The xor gives this sequence a different seed from the book's even when both calls read the
  // same clock value.
  strengthRandom_ = on ? RandomSequence(clockSeed() ^ 0x5bd1e995u) : RandomSequence();
}

bool Engine::isInitialPosition() const { return Board(kInitialPosition).equals(*board_); }

void Engine::setPost(bool on) { searcher_->showThinking = on; }

void Engine::showMoves() {
  std::string text = "Legal moves:\n";
  MoveList list;
  searcher_->moveGenerator->generateMoves(*board_, list);
  for (const Move m : list) {
    if (searcher_->moveGenerator->isLegalMove(*board_, m)) {
      text += CANMoveParser::text(m, *board_) + "\n";
    }
  }
  writeDiagnostics();
  output_.lines(text);
}

// The benchmark's node counts are the default search's signature, whatever
// the rules of the game.
void Engine::benchmark() {
  const bool rules = std::exchange(searcher_->fullRules, false);
  runBenchmark(*searcher_, output_);
  searcher_->fullRules = rules;
}

void Engine::showBoard() { output_.lines(board_->printBoard()); }

std::string Engine::resultLine() const {
  // A position text may give a side several kings: any of them in check is mate.
  if (!searcher_->moveGenerator->inCheck(*board_)) return "1/2-1/2 {Stalemate}";
  // The side to move is the one in check, so the other side is named as winner.
  return board_->whiteToMove() ? "0-1 {Black mates}" : "1-0 {White mates}";
}

}  // namespace tolvarine
