#include "book/opening_book.h"

#include <algorithm>

#include "board/random_sequence.h"
#include "book/book_lines.h"
#include "notation/can_move_parser.h"
#include "notation/san_move_parser.h"

namespace tolvarine {

namespace {

// The SAN move a book line plays after `history`, the game so far (which
// the line continues); empty when the line ends there.
std::string_view moveAfter(std::string_view line, std::string_view history) {
  const std::size_t start = history.empty() ? 0 : history.size() + 1;
  if (start >= line.size()) return {};
  const std::size_t end = std::min(line.find(' ', start), line.size());
  return line.substr(start, end - start);
}

}  // namespace

OpeningBook::OpeningBook(BookReport* report)
    : sanParser(std::make_unique<SANMoveParser>()),
      bookBoard(std::make_unique<Board>(kInitialPosition)),
      report_(report) {
  matches.reserve(kWhiteLineCount);
}

OpeningBook::~OpeningBook() = default;

bool OpeningBook::findBookMove() {
  if (pliesRecorded >= BOOK_PLY_LIMIT) return false;
  matches.clear();

  const bool white = bookBoard->whiteToMove();
  const char* const* lines = white ? whiteLines : blackLines;
  const int lineCount = white ? kWhiteLineCount : kBlackLineCount;

  int chosen = 0;
  if (white && history.empty()) {
    chosen = processRandom().next() % lineCount;
  } else {
    for (int i = 0; i < lineCount; ++i) {
      if (lineContinuesGame(lines[i], history)) matches.push_back(i);
    }
    if (matches.empty()) {
      // Only White's failed lookups print the line of hyphens, a marker for
      // a person watching that interfaces pass over; Black's print nothing.
      if (white && report_) report_->outOfBook();
      return false;
    }
    chosen = matches[processRandom().next() % static_cast<int>(matches.size())];
  }

  const std::string_view line = lines[chosen];
  if (report_) report_->chosenLine(line, pliesRecorded);

  nextMove = std::string(moveAfter(line, history));
  return !nextMove.empty();
}

std::vector<OpeningBook::Choice> OpeningBook::nextMoves() const {
  std::vector<Choice> choices;
  if (pliesRecorded >= BOOK_PLY_LIMIT) return choices;
  const bool white = bookBoard->whiteToMove();
  const char* const* lines = white ? whiteLines : blackLines;
  const int lineCount = white ? kWhiteLineCount : kBlackLineCount;
  for (int i = 0; i < lineCount; ++i) {
    const std::string_view line = lines[i];
    // An empty record is the initial position: every White line goes on from it.
    if (!history.empty() && !lineContinuesGame(line, history)) continue;
    const std::string_view san = moveAfter(line, history);
    if (san.empty()) continue;
    auto it =
        std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.san == san; });
    if (it == choices.end()) {
      choices.push_back({std::string(san), 1});
    } else {
      ++it->lines;
    }
  }
  std::stable_sort(choices.begin(), choices.end(),
                   [](const Choice& a, const Choice& b) { return a.lines > b.lines; });
  return choices;
}

Move OpeningBook::mostPlayedNext() const {
  const std::vector<Choice> choices = nextMoves();
  return choices.empty() ? kNoMove : sanParser->parse(choices.front().san, *bookBoard);
}

Move OpeningBook::bookMove() { return sanParser->parse(nextMove, *bookBoard); }

void OpeningBook::recordMove(Move move) {
  const std::string text = sanParser->toString(move, *bookBoard);
  if (!history.empty()) history += ' ';
  history += text;
  bookBoard->doMove(move);
  moves_.push_back(move);
  ++pliesRecorded;
}

void OpeningBook::takeBackLastMove() {
  if (moves_.empty()) return;
  bookBoard->undoMove(moves_.back());
  moves_.pop_back();
  const std::size_t space = history.rfind(' ');
  history.erase(space == std::string::npos ? 0 : space);
  nextMove.clear();
  --pliesRecorded;
}

void OpeningBook::reset() {
  // A fresh board rather than setPositionWithString: that keeps the old
  // double-push stack, whose top may still name the last game's pawn push.
  bookBoard = std::make_unique<Board>(kInitialPosition);
  history.clear();
  nextMove.clear();
  moves_.clear();
  pliesRecorded = 0;
}

std::string uciTextOfBookLine(std::string_view sanLine, SANMoveParser& parser, int fromPly) {
  Board board(kInitialPosition);
  std::string out;
  std::size_t pos = 0;
  for (int ply = 0; pos < sanLine.size();) {
    const std::size_t end = std::min(sanLine.find(' ', pos), sanLine.size());
    if (end > pos) {
      const Move move = parser.parse(sanLine.substr(pos, end - pos), board);
      if (move == kNoMove) break;
      if (ply++ >= fromPly) {
        out += uciMoveText(move);
        out += ' ';
      }
      board.doMove(move);
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace tolvarine
