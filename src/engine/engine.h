#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/random_sequence.h"
#include "book/opening_book.h"
#include "engine/game.h"
#include "engine/options.h"
#include "engine/output.h"
#include "engine/protocol.h"
#include "engine/report.h"
#include "search/search_limits.h"

namespace tolvarine {

class AlphaBetaNegamaxSearcher;
class Searcher;
class StrongSearcher;

// What the engine prints when it starts, after "feature done=0".
inline constexpr std::string_view kBanner =
    "Tolvarine Chess Engine, V0.26 KX\n"
    "Copyright (C) the Tolvarine developers\n"
    "Written and maintained by the Tolvarine developers\n"
    "Provided as is, without warranty of any kind\n"
    "Speaks the xboard protocol from the start; send \"uci\" for UCI\n"
    "Start it with -book to play from its internal opening book\n";

// The front end's engine: the game with the book that follows it, the
// searcher, the settings and the clock. Built once; the handlers act on the
// game only through it.
class Engine {
 public:
  // Every line goes to `output`: standard output unless told otherwise.
  explicit Engine(Output output = Output());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const Settings& settings() const { return settings_; }
  // Sets one option from its text (option NAME=VALUE, or setoption's value).
  void setOption(const Option& option, std::string_view value);
  // After `option` has been set in a copy of the settings given here.
  void setOption(const Option& option, const Settings& changed);
  // Every setting at once, as a fresh process has them when `settings` is
  // default-constructed.
  void configure(const Settings& settings);
  // xboard "variant": whether the positions set from now on are Chess960.
  void setChess960(bool on) { settings_.chess960 = on; }

  // Chooses (book, else search), writes and plays the engine's move, in
  // coordinate form (e2e4, e7e8q, castling as the king's move e1g1) for both
  // protocols. Empty when the side to move has no legal move; nothing is
  // played and the book is not told then.
  // A search keeps to `limits` (see findBestMove).
  std::optional<std::string> playEngineMove(const SearchLimits& limits);
  // Searches `position` (the game's, or one derived from it) without playing
  // or consulting the book: analysis and pondering. 0 when it has no move.
  Move searchOnly(Board& position, const SearchLimits& limits);
  // Plays `move`, found by searchOnly on the game's position, and writes it
  // as playEngineMove does.
  std::string playSearchedMove(Move move);
  // The reply the engine's last move expects, while the game stands where
  // that move left it; none otherwise.
  Move expectedReply() const;
  // A move for the side to move: the expected reply, else the book's most
  // played move, else that of a short search nobody hears; none when there
  // is no legal move.
  std::optional<std::string> hint();
  // What the book plays next here: none when it is out of step with the game.
  std::vector<OpeningBook::Choice> bookChoices() const;
  // The book is on, in step with the game, and has a move to play here.
  bool bookHasMove() const;
  // A move of the game's position as the protocol in force writes it.
  std::string moveText(Move move) const;
  // Plays a move received from the interface when its code is one of the
  // generated moves; otherwise prints the rejection report and returns false.
  bool playUserMove(std::string_view text);
  // Replaces the game's position (see Game::set).
  bool setPosition(std::string_view fen);
  // How many positions have been set: a new game for whoever counts its moves.
  std::uint64_t positionsSet() const { return positionsSet_; }
  // Takes back the last `plies` moves played since the position was set, or
  // as many as there are. The book takes back those it was told.
  void takeBack(int plies);
  // Asked during a search whether the interface wants the move now; an empty
  // function makes searches uninterruptible again.
  void listenDuringSearch(std::function<bool()> stopRequested);
  void resetBook();
  // The limits of a search for a move to play: `limits`, narrowed to the
  // level's when the strength is limited.
  SearchLimits forPlay(SearchLimits limits);
  void setPost(bool on);
  void showMoves();
  void benchmark();
  void showBoard();

  Game& game() { return game_; }
  const Game& game() const { return game_; }
  // The searcher the settings choose: when the strength is limited, the one
  // the level plays (the strong one above kDefaultSearchMaxElo, whatever its
  // option says); else the strong one when its option is on, else the
  // described one.
  Searcher& searcher();
  bool strongInUse() const;
  // The searches play by the full rules: Full Rules asks so, and so does the
  // strong search, also of a level that plays the described search, and a
  // level that plays the strong one.
  bool fullRulesInForce() const {
    return settings_.fullRules || settings_.strongSearch || strongInUse();
  }
  Protocol& protocol() { return protocol_; }
  Output& output() { return output_; }
  const OpeningBook& book() const { return *book_; }
  // The book's own board is the game position: only then may it be consulted
  // or told a move.
  bool bookInStep() const;

 private:
  // The settings a search reads, and under the full rules the game's
  // positions it may repeat.
  void prepareSearch(bool giveGame);
  // Notes the line the search found for the move just played.
  void noteExpectedReply(Move played);
  // Builds or resizes the strong searcher as the settings ask.
  void applySearchSettings();
  // The reply the engine expects from now on, if it is a legal move here.
  void expectReply(Move reply);
  // With the book on and in step: the move its lines play most here.
  Move bookReply() const;
  // The move of a short silent search of the game's position; none when it
  // has no legal move.
  Move quietSearch();
  // The move to play after a search for a move found `best`: that move, or
  // the level's own choice when the strength is limited, which is one of
  // `searchMoves` when the search kept to them.
  Move levelChoice(Move best, std::span<const Move> searchMoves = {});
  // The book's and the level's random sequences, as the variety asks.
  void reseed();

  // Built in declaration order: output, protocol (which prints
  // "feature done=0"), the notes and reports that write in its form,
  // searcher (whose move generator the game asks), game, book.
  Output output_;
  Protocol protocol_;
  // Where the game's and the move rejection's free text goes: through the
  // protocol, in the form it wants.
  Output notes_;
  ProtocolReport searchReport_;
  ProtocolBookReport bookReport_;
  std::unique_ptr<AlphaBetaNegamaxSearcher> searcher_;
  // Built when first chosen: its tables are large.
  std::unique_ptr<StrongSearcher> strong_;
  Game game_;
  // The fixed sequence as the book finds it, once the board has drawn its keys.
  RandomSequence fixedBookSequence_;
  std::unique_ptr<OpeningBook> book_;
  Settings settings_;
  // The limited strength's draws: a fixed sequence, from the clock with the
  // book's variety, apart from the book's so that neither shifts the other.
  RandomSequence strengthRandom_;
  // The reply the last engine move expects, and the game after that move.
  Move expectedReply_ = kNoMove;
  std::unique_ptr<Board> afterEngineMove_;
  std::uint64_t positionsSet_ = 0;
};

}  // namespace tolvarine
