#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "engine/protocol.h"
#include "engine/report.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"
#include "notation/can_move_parser.h"
#include "search/alpha_beta_negamax_searcher.h"

namespace tolvarine::testing_support {

// Collects what the engine writes to std::cout while it lives.
class CoutCapture {
 public:
  CoutCapture() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(previous_); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;

  std::string text() const { return buffer_.str(); }
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(buffer_.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

// A searcher reporting through its own protocol object, as the engine does.
class SearchFixture : public ::testing::Test {
 protected:
  SearchFixture() {
    CoutCapture quiet;  // the protocol announces itself
    protocol = std::make_unique<Protocol>(output);
    report = std::make_unique<ProtocolReport>(*protocol);
    searcher = std::make_unique<AlphaBetaNegamaxSearcher>(report.get());
  }

  // The root moves in generation order, all scored 0.
  RootMoveList rootList(const Board& board, std::int32_t score = 0) const {
    MoveList moves;
    searcher->moveGenerator->generateMoves(board, moves);
    RootMoveList list;
    for (const Move m : moves) list.push_back({m, score});
    return list;
  }

  bool isLegal(Board& board, Move m) const {
    board.doMove(m);
    const bool legal = searcher->moveGenerator->isLegalAfterMove(board);
    board.undoMove(m);
    return legal;
  }

  // The generated move whose UCI text is `text`; 0 when there is none.
  Move findMove(const Board& board, std::string_view text) const {
    MoveList moves;
    searcher->moveGenerator->generateMoves(board, moves);
    for (const Move m : moves) {
      if (uciMoveText(m) == text) return m;
    }
    return kNoMove;
  }

  Output output;
  std::unique_ptr<Protocol> protocol;  // its mode picks the form of the lines
  std::unique_ptr<ProtocolReport> report;
  std::unique_ptr<AlphaBetaNegamaxSearcher> searcher;
};

// Every field, the derived ones included.
inline void expectSameBoard(const Board& actual, const Board& expected) {
  EXPECT_TRUE(actual.equals(expected));
  EXPECT_EQ(actual.ep_history, expected.ep_history);
  EXPECT_EQ(actual.flags, expected.flags);
  EXPECT_EQ(actual.materialSum(), expected.materialSum());
  for (int s = 0; s < 64; ++s) EXPECT_EQ(actual.pieceAt(s), expected.pieceAt(s)) << "square " << s;
}

// The iteration's time line in the given mode; `nodes` (when known) lets the
// speed be checked against the printed time.
inline void expectTimeLine(const std::string& line, ProtocolMode mode, long long nodes = -1) {
  std::smatch m;
  if (mode == ProtocolMode::Uci) {
    ASSERT_TRUE(std::regex_match(line, m, std::regex("info time ([0-9]+) nps ([0-9]+)"))) << line;
    if (nodes == 0) {
      EXPECT_EQ(m[2].str(), "0") << line;
    }
    return;
  }
  static const std::regex form("Search time: (\\S+) Speed: ([0-9]+) nodes/s\\.");
  ASSERT_TRUE(std::regex_match(line, m, form)) << line;
  // The seconds are written as a stream writes a double by default.
  const double seconds = std::stod(m[1].str());
  std::ostringstream again;
  again << seconds;
  EXPECT_EQ(again.str(), m[1].str()) << line;
  if (nodes < 0) return;
  const double speed = std::stod(m[2].str());
  if (seconds == 0 || nodes == 0) {
    EXPECT_EQ(speed, 0) << line;
  } else {
    const double expected = static_cast<double>(nodes) / seconds;
    EXPECT_NEAR(speed, expected, expected * 1e-5 + 1) << line;
  }
}

}  // namespace tolvarine::testing_support
