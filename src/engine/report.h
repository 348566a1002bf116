#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/book_report.h"
#include "book/opening_book.h"
#include "engine/output.h"
#include "engine/protocol.h"
#include "movegen/move_generator.h"
#include "notation/san_move_parser.h"
#include "search/search_report.h"

namespace tolvarine {

// The lines both protocols write alike: "**tolvarine mated**" and "resign",
// after `prefix` (UCI's "info string ", which keeps its stream to lines its
// interfaces read).
class CommonReport : public SearchReport {
 public:
  explicit CommonReport(Output& output, std::string_view prefix = {})
      : output_(output), prefix_(prefix) {}
  void noLegalMove() override;
  void resign() override;

 protected:
  Output& output_;
  std::string_view prefix_;
};

// The search's lines as xboard reads them: thinking lines
// "depth score centiseconds nodes pv" in the engine's own move text.
class XboardReport final : public CommonReport {
 public:
  using CommonReport::CommonReport;
  void newBestLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                   double seconds, std::uint64_t nodes) override;
  // Each line as a thinking line of its own, written worst first when the
  // iteration ends: xboard shows the last one as the engine's choice.
  void rankedLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                  double seconds, std::uint64_t nodes, int) override;
  void iterationDone(std::uint64_t nodes, double seconds) override;

 private:
  static std::string thinkingLine(const Board& root, std::span<const Move> line, int depth,
                                  std::int32_t score, double seconds, std::uint64_t nodes);

  std::vector<std::string> ranked_;
};

// The search's lines as a UCI interface reads them: "info" lines whose pv
// replays legally from the position searched.
class UciReport final : public CommonReport {
 public:
  explicit UciReport(Output& output) : CommonReport(output, "info string ") {}
  void newBestLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                   double seconds, std::uint64_t nodes) override {
    write(root, line, depth, score, seconds, nodes, 0);
  }
  // "info depth D multipv RANK score ...".
  void rankedLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                  double seconds, std::uint64_t nodes, int rank) override {
    write(root, line, depth, score, seconds, nodes, rank);
  }
  void iterationDone(std::uint64_t nodes, double seconds) override;

 private:
  void write(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
             double seconds, std::uint64_t nodes, int rank);

  MoveGenerator generator_;
};

// What the search reports, written in the form of the protocol in force when
// it reports it.
class ProtocolReport final : public SearchReport {
 public:
  explicit ProtocolReport(const Protocol& protocol)
      : protocol_(protocol), xboard_(protocol.output), uci_(protocol.output) {}

  void newBestLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                   double seconds, std::uint64_t nodes) override {
    current().newBestLine(root, line, depth, score, seconds, nodes);
  }
  void rankedLine(const Board& root, std::span<const Move> line, int depth, std::int32_t score,
                  double seconds, std::uint64_t nodes, int rank) override {
    current().rankedLine(root, line, depth, score, seconds, nodes, rank);
  }
  void iterationDone(std::uint64_t nodes, double seconds) override {
    current().iterationDone(nodes, seconds);
  }
  void noLegalMove() override { current().noLegalMove(); }
  void resign() override { current().resign(); }

 private:
  SearchReport& current() {
    return protocol_.mode == ProtocolMode::Uci ? static_cast<SearchReport&>(uci_) : xboard_;
  }

  const Protocol& protocol_;
  XboardReport xboard_;
  UciReport uci_;
};

// What the book reports, in the form of the protocol in force: under UCI the
// chosen line as a pv, under both the line of hyphens on leaving the book.
class ProtocolBookReport final : public BookReport {
 public:
  explicit ProtocolBookReport(const Protocol& protocol) : protocol_(protocol) {}

  void chosenLine(std::string_view sanLine, int pliesPlayed) override;
  void outOfBook() override;

 private:
  const Protocol& protocol_;
  SANMoveParser sanParser_;
};

// The book's next moves as xboard's "bk" lists them: indented, each with its
// lines and share, then an empty line.
std::string bookChoicesText(const std::vector<OpeningBook::Choice>& choices);

}  // namespace tolvarine
