#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/random_sequence.h"
#include "book/opening_book.h"
#include "engine/output.h"
#include "engine/protocol.h"
#include "engine/report.h"
#include "engine/time_control.h"
#include "notation/can_move_parser.h"
#include "search/search_limits.h"
#include "search/strength.h"

namespace tolvarine {

class AlphaBetaNegamaxSearcher;
class Searcher;

// What the engine prints when it starts, after "feature done=0".
inline constexpr std::string_view kBanner =
    "Tolvarine Chess Engine, V0.26 KX\n"
    "Copyright (C) the Tolvarine developers\n"
    "Written and maintained by the Tolvarine developers\n"
    "Provided as is, without warranty of any kind\n"
    "Speaks the xboard protocol from the start; send \"uci\" for UCI\n"
    "Start it with -book to play from its internal opening book\n";

// The game as the front end sees it: the position, the book, the searcher and
// the clock settings. Built once; the handlers act on the game only through it.
class Engine {
 public:
  // Every line goes to `output`: standard output unless told otherwise.
  explicit Engine(Output output = Output());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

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
  // A move for the side to move: the expected reply, else that of a short
  // search nobody hears; none when there is no legal move.
  std::optional<std::string> hint();
  // What the book plays next here: none when it is out of step with the game.
  std::vector<OpeningBook::Choice> bookChoices() const;
  bool hasLegalMove();
  // The move `text` stands for in the game's position, if it is a generated
  // move there.
  Move moveFromText(std::string_view text);
  Searcher& searcher();
  // Plays a move received from the interface when its code is one of the
  // generated moves; otherwise prints the rejection report and returns false.
  bool playUserMove(std::string_view text);
  // Replaces the game board. A position the move generator cannot be given
  // (a pawn on rank 1 or 8) is refused: false, and the board stays.
  bool setPosition(std::string_view fen);
  // Takes back the last `plies` moves played since the position was set, or
  // as many as there are. The book takes back those it was told.
  void takeBack(int plies);
  // Moves played since the position was set, oldest first.
  const std::vector<Move>& moves() const { return moves_; }
  // The full rules (Searcher::fullRules) in the engine's searches.
  void setFullRules(bool on);
  bool fullRules() const;
  // The xboard claim of a draw the game has reached, when it has: the
  // position's third occurrence since the position was set, or the hundredth
  // ply without a capture or pawn move (a mate on it stands).
  std::optional<std::string> drawClaim() const;
  // Asked during a search whether the interface wants the move now; an empty
  // function makes searches uninterruptible again.
  void listenDuringSearch(std::function<bool()> stopRequested);
  void resetBook();
  // On: the book's choices are drawn from a sequence seeded from the clock,
  // so that fresh processes open differently. Off: from the fixed sequence,
  // restarted where a fresh process's book begins.
  void setBookVariety(bool on);
  bool bookVariety() const { return bookVariety_; }
  // UCI "Move Overhead": milliseconds the hard limits of the interface's
  // clock keep for writing the move and for the interface's own latency.
  std::int32_t moveOverheadMs = kDefaultMoveOverheadMs;
  // MultiPV: the best root moves each iteration reports.
  std::int32_t multiPv = 1;
  // UCI_LimitStrength and UCI_Elo: the engine plays at level `elo`
  // (search/strength.h) instead of its own strength.
  bool limitStrength = false;
  std::int32_t elo = kDefaultElo;
  // The limits of a search for a move to play: `limits`, narrowed to the
  // level's when the strength is limited.
  SearchLimits forPlay(SearchLimits limits);
  // UCI "Ponder": the interface may ask for ponder searches, and "bestmove"
  // names the reply the engine expects.
  bool ponderOption = false;
  bool isInitialPosition() const;
  void setPost(bool on);
  void showMoves();
  void benchmark();
  void showBoard();

  // The xboard result line for a side to move that has no legal move.
  std::string resultLine() const;

  Protocol& protocol() { return *protocol_; }
  Output& output() { return output_; }
  const Board& board() const { return *board_; }
  const OpeningBook& book() const { return *book_; }
  // The book's own board is the game position: only then may it be consulted
  // or told a move.
  bool bookInStep() const;

  TimeControl timeControl;

 private:
  // A book move is played only when it is a legal move of the game position.
  bool isLegalMove(Move move);
  // Writes what the game board reported of impossible values.
  void writeDiagnostics();
  // Under the full rules: the game's positions the search may repeat.
  void giveGameToSearch();
  // Notes the line the search found for the move just played.
  void noteExpectedReply(Move played);
  // The move to play after a search for a move found `best`: that move, or
  // the level's own choice when the strength is limited.
  Move levelChoice(Move best);

  // Built in declaration order: clock defaults, output, board, parser,
  // protocol (which prints "feature done=0"), the reports that write in its
  // form, book, searcher.
  // Plays `move` on the game board and notes it for a takeback.
  void play(Move move);

  Output output_;
  std::unique_ptr<Board> board_;
  // The fixed sequence as the book finds it, once the board has drawn its keys.
  RandomSequence fixedBookSequence_;
  bool bookVariety_ = false;
  // The limited strength's draws: a fixed sequence, from the clock with the
  // book's variety, apart from the book's so that neither shifts the other.
  RandomSequence strengthRandom_;
  std::vector<Move> moves_;
  // The reply the last engine move expects, and the game after that move.
  Move expectedReply_ = kNoMove;
  std::unique_ptr<Board> afterEngineMove_;
  // For each position since the last one set, the current one last: its
  // key and its count of plies since a capture or pawn move.
  std::vector<std::uint64_t> keys_;
  std::vector<int> halfmoveClocks_;
  CANMoveParser moveParser_;
  std::unique_ptr<Protocol> protocol_;
  std::unique_ptr<ProtocolReport> searchReport_;
  std::unique_ptr<ProtocolBookReport> bookReport_;
  std::unique_ptr<OpeningBook> book_;
  std::unique_ptr<AlphaBetaNegamaxSearcher> searcher_;
};

// The command line's switches: -book, -variety, -rules, and -elo N (the
// strength limited to level N); every other argument is ignored.
void applyCommandLine(Engine& engine, int argc, const char* const* argv);

}  // namespace tolvarine
