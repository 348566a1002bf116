#include "engine/report.h"

#include <sstream>
#include <string>

#include "book/opening_book.h"
#include "notation/can_move_parser.h"

namespace tolvarine {

namespace {

std::int64_t centiseconds(double seconds) { return static_cast<std::int64_t>(seconds * 100.0); }

std::int64_t speed(std::uint64_t nodes, double seconds) {
  return seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(nodes) / seconds) : 0;
}

// xboard's form of a mate in N moves: 100000 + N, and -100000 - N for the
// side mated.
std::int32_t xboardScore(std::int32_t score) {
  const int moves = mateInMoves(score);
  if (moves == 0) return score;
  return moves > 0 ? 100000 + moves : -100000 + moves;
}

}  // namespace

void XboardReport::newBestLine(const Board& root, std::span<const Move> line, int depth,
                               std::int32_t score, double seconds, std::uint64_t nodes) {
  output_.lines(thinkingLine(root, line, depth, score, seconds, nodes));
}

void XboardReport::rankedLine(const Board& root, std::span<const Move> line, int depth,
                              std::int32_t score, double seconds, std::uint64_t nodes, int) {
  ranked_.push_back(thinkingLine(root, line, depth, score, seconds, nodes));
}

std::string XboardReport::thinkingLine(const Board& root, std::span<const Move> line, int depth,
                                       std::int32_t score, double seconds, std::uint64_t nodes) {
  // Each move is written in the position it is played from, each followed by
  // a space: e2-e4 d7xe6 O-O e7-e8q.
  std::string pvText;
  Board position(root);
  for (const Move m : line) {
    pvText += CANMoveParser::text(m, position);
    pvText += ' ';
    position.doMove(m);
  }
  std::ostringstream out;
  out << depth << ' ' << xboardScore(score) << ' ' << centiseconds(seconds) << ' ' << nodes << ' '
      << pvText << '\n';
  return out.str();
}

void XboardReport::iterationDone(std::uint64_t nodes, double seconds) {
  std::string ranked;
  for (auto it = ranked_.rbegin(); it != ranked_.rend(); ++it) ranked += *it;
  ranked_.clear();
  output_.lines(ranked);
  std::ostringstream out;
  out << "Analysed:" << nodes << '\n'
      << "Search time: " << seconds << " Speed: " << speed(nodes, seconds) << " nodes/s.\n";
  output_.lines(out.str());
}

void UciReport::write(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                      double seconds, std::uint64_t nodes, int rank) {
  std::string pvText;
  Board position(root);
  for (const Move m : line) {
    // The search is pseudo-legal: near a mate its line walks into check and
    // ends with the king's capture. UCI interfaces replay the line, so it
    // stops before the first move that is not legal where it is played.
    if (!generator_.isGeneratedLegalMove(position, m)) break;
    pvText += uciMoveText(m);
    pvText += ' ';
    position.doMove(m);
  }
  std::ostringstream out;
  out << "info depth " << depth;
  if (rank > 0) out << " multipv " << rank;
  if (const int moves = mateInMoves(score)) {
    out << " score mate " << moves;
  } else {
    out << " score cp " << score;
  }
  out << " time " << centiseconds(seconds) * 10 << " nodes " << nodes << " pv " << pvText << '\n';
  output_.lines(out.str());
}

void UciReport::iterationDone(std::uint64_t nodes, double seconds) {
  std::ostringstream out;
  out << "info string Analysed:" << nodes << '\n'
      << "info time " << static_cast<std::int64_t>(seconds * 1000.0) << " nps "
      << speed(nodes, seconds) << '\n';
  output_.lines(out.str());
}

void CommonReport::noLegalMove() { output_.line(std::string(prefix_) + "**tolvarine mated**"); }

void CommonReport::resign() { output_.line(std::string(prefix_) + "resign"); }

void ProtocolBookReport::chosenLine(std::string_view sanLine, int pliesPlayed) {
  // UCI clients read pv moves only in their own notation, from the position
  // to be played.
  if (protocol_.mode == ProtocolMode::Uci) {
    protocol_.showBookLine(uciTextOfBookLine(sanLine, sanParser_, pliesPlayed));
  }
}

void ProtocolBookReport::outOfBook() {
  const bool uci = protocol_.mode == ProtocolMode::Uci;
  protocol_.output.line(std::string(uci ? "info string " : "") + "--------------------");
}

std::string bookChoicesText(const std::vector<OpeningBook::Choice>& choices) {
  int total = 0;
  for (const auto& c : choices) total += c.lines;
  std::string text;
  for (const auto& c : choices) {
    text += " " + c.san + " " + std::to_string(c.lines) + (c.lines == 1 ? " line, " : " lines, ") +
            std::to_string((c.lines * 100 + total / 2) / total) + "%\n";
  }
  if (choices.empty()) text = " no book moves\n";
  return text + "\n";
}

}  // namespace tolvarine
