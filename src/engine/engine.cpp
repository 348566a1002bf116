#include "engine/engine.h"

#include <algorithm>
#include <utility>

#include "book/opening_book.h"
#include "engine/benchmark.h"
#include "engine/limits.h"
#include "search/alpha_beta_negamax_searcher.h"
#include "search/strong_searcher.h"

namespace tolvarine {

Engine::Engine(Output output)
    : output_(std::move(output)),
      protocol_(output_),
      notes_([this](std::string_view text) { protocol_.writeNotes(text); }),
      searchReport_(protocol_),
      bookReport_(protocol_),
      searcher_(std::make_unique<AlphaBetaNegamaxSearcher>(&searchReport_)),
      game_(*searcher_->moveGenerator, notes_),
      fixedBookSequence_(processRandom()),
      book_(std::make_unique<OpeningBook>(&bookReport_)) {}

// Defined here because destroying searcher_ needs the complete searcher type, which the header
// only declares.
Engine::~Engine() = default;

void Engine::setOption(const Option& option, std::string_view value) {
  Settings changed = settings_;
  setFromText(changed, option, value);
  setOption(option, changed);
}

void Engine::setOption(const Option& option, const Settings& changed) {
  settings_ = changed;
  // Setting the variety, on or off, restarts the sequences.
  if (option.check == &Settings::bookVariety) reseed();
  if (option.type == Option::Type::Button && option.name == kClearHash && strong_) {
    strong_->clearHash();
  }
  applySearchSettings();
}

void Engine::configure(const Settings& settings) {
  settings_ = settings;
  reseed();
  applySearchSettings();
}

void Engine::applySearchSettings() {
  if (strong_) {
    if (strong_->table().megabytes() != settings_.hashMegabytes) {
      strong_->setHashMegabytes(settings_.hashMegabytes);
    }
    return;
  }
  // Built for a level that plays it, and with the option on also when a
  // level plays the described search: the benchmark then runs it.
  if (!settings_.strongSearch && !strongInUse()) return;
  strong_ = std::make_unique<StrongSearcher>(&searchReport_);
  strong_->setHashMegabytes(settings_.hashMegabytes);
  strong_->showThinking = searcher_->showThinking;
  strong_->stopRequested = searcher_->stopRequested;
  strong_->wallClock = searcher_->wallClock;
}

void Engine::reseed() {
  const bool on = settings_.bookVariety;
  processRandom() = on ? RandomSequence(clockSeed()) : fixedBookSequence_;
  strengthRandom_ = on ? RandomSequence(clockSeed() ^ 0x5bd1e995u) : RandomSequence();
}

bool Engine::bookInStep() const { return book_->board().equals(game_.board()); }

std::optional<std::string> Engine::playEngineMove(const SearchLimits& limits) {
  const bool useBook = settings_.book && bookInStep();
  Move move = kNoMove;
  // A "go searchmoves" is the interface's own choice of moves: the search
  // answers it, not the book (which is still told the move).
  if (useBook && limits.searchMoves.empty() && book_->findBookMove()) {
    const Move candidate = book_->bookMove();
    if (candidate != kNoMove && game_.isLegal(candidate)) move = candidate;
  }
  const bool searched = move == kNoMove;
  if (searched) {
    prepareSearch(true);
    move = levelChoice(searcher().findBestMove(game_.boardForSearch(), limits), limits.searchMoves);
    game_.writeDiagnostics();
  }
  if (move == kNoMove) return std::nullopt;

  std::string text = moveText(move);
  if (useBook) book_->recordMove(move);
  game_.play(move);
  if (searched) {
    noteExpectedReply(move);
  } else {
    // After a line's last move the book expects nothing: a short search
    // finds the reply to ponder on.
    const Move reply = bookReply();
    expectReply(reply != kNoMove ? reply : quietSearch());
  }
  return text;
}

Move Engine::bookReply() const {
  return settings_.book && bookInStep() ? book_->mostPlayedNext() : kNoMove;
}

bool Engine::bookHasMove() const { return bookReply() != kNoMove; }

void Engine::expectReply(Move reply) {
  expectedReply_ = kNoMove;
  afterEngineMove_.reset();
  if (reply == kNoMove || !game_.isLegal(reply)) return;
  expectedReply_ = reply;
  afterEngineMove_ = std::make_unique<Board>(game_.board());
}

void Engine::prepareSearch(bool giveGame) {
  if (strongInUse()) {
    // The strong search always plays by the full rules.
    if (giveGame) strong_->game = game_.history();
    return;
  }
  searcher_->fullRules = fullRulesInForce();
  if (giveGame && fullRulesInForce()) searcher_->game = game_.history();
}

Move Engine::searchOnly(Board& position, const SearchLimits& limits) {
  // An analysis searches the game's position; a ponder search one ply on,
  // whose repetitions of the game it does not see.
  prepareSearch(position.equals(game_.board()));
  const Move move = searcher().findBestMove(position, limits);
  notes_.lines(position.takeDiagnostics());
  return move;
}

SearchLimits Engine::forPlay(SearchLimits limits) {
  if (settings_.limitStrength) {
    narrowLimits(limits, strengthSettings(settings_.elo, fullRulesInForce()), strengthRandom_);
  }
  return limits;
}

Move Engine::levelChoice(Move best, std::span<const Move> searchMoves) {
  if (!settings_.limitStrength || best == kNoMove) return best;
  RootMoveList legal;
  for (const RootMove& r : searcher().rankedMoves()) {
    if (game_.isLegal(r.move)) legal.push_back(r);
  }
  const Move chosen =
      chooseMove(best, searcher().bestScore(), legal,
                 strengthSettings(settings_.elo, fullRulesInForce()), strengthRandom_);
  // A level's shallow search may not see a mate in one (the default rules
  // see a mate only when the king is taken a ply later): it is always played.
  if (game_.isLegal(chosen) && game_.mates(chosen)) return chosen;
  const Move mate = game_.mateInOne(searchMoves);
  return mate != kNoMove ? mate : chosen;
}

std::string Engine::playSearchedMove(Move move) {
  move = levelChoice(move);
  std::string text = moveText(move);
  if (settings_.book && bookInStep()) book_->recordMove(move);
  game_.play(move);
  noteExpectedReply(move);
  return text;
}

void Engine::noteExpectedReply(Move played) {
  const auto& line = searcher().bestLine();
  expectReply(line.size() >= 2 && line.front() == played ? line[1] : kNoMove);
}

Move Engine::expectedReply() const {
  return afterEngineMove_ && afterEngineMove_->equals(game_.board()) ? expectedReply_ : kNoMove;
}

std::optional<std::string> Engine::hint() {
  if (const Move reply = expectedReply()) return moveText(reply);
  if (const Move move = bookReply(); move != kNoMove && game_.isLegal(move)) {
    return moveText(move);
  }
  const Move move = quietSearch();
  if (move == kNoMove) return std::nullopt;
  return moveText(move);
}

Move Engine::quietSearch() {
  if (!game_.hasLegalMove()) return kNoMove;
  // Silent: its lines would read as the engine's thinking. Three plies, a
  // few milliseconds, the same answer every time.
  Searcher& chosen = searcher();
  SearchReport* const report = chosen.report;
  chosen.report = nullptr;
  const SearchLimits limits = hintLimits();
  Board position(game_.board());
  // The game as it stands now, not as the last search had it.
  prepareSearch(true);
  const Move move = chosen.findBestMove(position, limits);
  chosen.report = report;
  return move;
}

std::vector<OpeningBook::Choice> Engine::bookChoices() const {
  if (!bookInStep()) return {};
  return book_->nextMoves();
}

bool Engine::strongInUse() const {
  if (settings_.limitStrength) return strengthSettings(settings_.elo).strong;
  return settings_.strongSearch;
}

Searcher& Engine::searcher() {
  if (strongInUse()) return *strong_;
  return *searcher_;
}

std::string Engine::moveText(Move move) const {
  // Both protocols want the move in coordinate form; e2-e4 or O-O is read
  // by xboard only, not by stricter interfaces. Chess960 castling is the
  // exception: xboard wants O-O or O-O-O, UCI the king onto its rook.
  if (protocol_.mode == ProtocolMode::Xboard && isChess960Castling(move)) {
    return CANMoveParser::text(move, game_.board());
  }
  return uciMoveText(move);
}

bool Engine::playUserMove(std::string_view text) {
  const Move move = game_.generatedMove(text);
  if (move == kNoMove) {
    notes_.lines(game_.rejection(text));
    return false;
  }
  if (settings_.book && bookInStep()) book_->recordMove(move);
  game_.play(move);
  return true;
}

bool Engine::setPosition(std::string_view fen) {
  if (!game_.set(fen, settings_.chess960)) return false;
  ++positionsSet_;
  return true;
}

void Engine::takeBack(int plies) {
  for (; plies > 0 && !game_.moves().empty(); --plies) {
    const Move move = game_.moves().back();
    // The book was told this move if its record ends with it where the game
    // stands; a move it was not told leaves its record as it is.
    const bool bookTold = bookInStep() && book_->lastMove() == move;
    game_.takeBack();
    if (bookTold) book_->takeBackLastMove();
  }
}

void Engine::listenDuringSearch(std::function<bool()> stopRequested) {
  if (strong_) strong_->stopRequested = stopRequested;
  searcher_->stopRequested = std::move(stopRequested);
}

void Engine::resetBook() { book_->reset(); }

void Engine::setPost(bool on) {
  searcher_->showThinking = on;
  if (strong_) strong_->showThinking = on;
}

void Engine::showMoves() {
  const std::string text = "Legal moves:\n" + game_.legalMovesText();
  game_.writeDiagnostics();
  output_.lines(text);
}

// The benchmark's node counts are the default search's signature, whatever
// the rules of the game; the strong search's, when it is on, are its own.
void Engine::benchmark() {
  if (settings_.strongSearch) {
    runStrongBenchmark(*strong_, output_);
    return;
  }
  searcher_->fullRules = false;
  runBenchmark(*searcher_, output_);
}

void Engine::showBoard() { output_.lines(game_.board().printBoard()); }

}  // namespace tolvarine
