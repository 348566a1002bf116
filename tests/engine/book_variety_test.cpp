// Fresh processes, as an interface starts one for every game: with the book's
// variety on they open differently; off, as every run always has.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine_pipe.h"

namespace {

using tolvarine::testing::EnginePipe;

struct Opening {
  std::string bookLine;  // the "info pv" line the book drew
  std::string move;      // what "bestmove" played
};

// The first move of a fresh process, asked for under UCI after `setup`.
Opening firstMove(std::vector<std::string> args, const std::vector<std::string>& setup = {}) {
  EnginePipe engine(std::move(args));
  engine.send("uci");
  for (const auto& line : setup) engine.send(line);
  engine.send("position startpos");
  engine.send("go");
  Opening opening;
  if (const auto line = engine.until("info pv ")) opening.bookLine = *line;
  if (const auto best = engine.until("bestmove ")) opening.move = best->substr(9);
  engine.send("quit");
  EXPECT_EQ(engine.exitStatus(), 0);
  return opening;
}

// White's twenty first moves.
bool isFirstMove(const std::string& move) {
  static const std::set<std::string> moves = {
      "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
      "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  return moves.count(move) == 1;
}

TEST(BookVariety, OffEveryProcessDrawsTheSameLine) {
  const Opening a = firstMove({"-book"});
  const Opening b = firstMove({}, {"setoption name useInternalOpeningBook value true"});
  ASSERT_FALSE(a.bookLine.empty());
  EXPECT_EQ(a.bookLine, b.bookLine);
  EXPECT_EQ(a.move, b.move);
  // Switched on and off again, the book draws as a fresh process does.
  const Opening c = firstMove({"-book", "-variety"}, {"setoption name Book Variety value false"});
  EXPECT_EQ(a.bookLine, c.bookLine);
}

TEST(BookVariety, OnFreshProcessesDrawDifferentLegalLines) {
  std::set<std::string> lines;
  const std::vector<std::vector<std::string>> starts = {
      {"-book", "-variety"},
      {"-variety", "-book"},
      {"-book", "-variety"},
      {"-book", "-variety"},
  };
  for (const auto& args : starts) {
    const Opening o = firstMove(args);
    // The move played is the first of the line drawn, and legal.
    EXPECT_EQ(o.bookLine.substr(8, 4), o.move) << o.bookLine;
    EXPECT_TRUE(isFirstMove(o.move)) << o.move;
    lines.insert(o.bookLine);
  }
  // The book holds thousands of lines for White: four draws all alike would
  // mean the seed did not change.
  EXPECT_GT(lines.size(), 1u);
  // Set by the UCI option as well.
  const Opening o = firstMove({}, {"setoption name useInternalOpeningBook value true",
                                   "setoption name Book Variety value true"});
  EXPECT_TRUE(isFirstMove(o.move)) << o.move;
}

}  // namespace

#endif
