/*
 * Feeds command lines to a CommandLoop in-process and checks the text they print and the settings
 * or game they leave in the Engine. The first tests cover the two text helpers, TokenReader and
 * equalsIgnoringCase, without an engine. The others use a fixture whose loop and tests share one
 * engine: run() sends lines through the loop with stdout captured, and the test then reads the
 * engine directly. State lasts from one run() to the next within a test, so a protocol entered
 * with "uci" or "xboard" holds until another line changes it.
 */
#include "engine/commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace tolvarine {
namespace {

// The book switched as its option sets it.
void setBook(Engine& engine, bool on) {
  // Sets the option without going through the command parser, so a test can fix the book's state
  // in either protocol. The name must be one findXboardOption knows, since its result is
  // dereferenced.
  engine.setOption(*findXboardOption("Book"), on ? "1" : "0");
}

// An empty token marks the end of the line, so the loop needs no other end test. Tokens are copied
// into strings that no longer depend on the line's storage.
std::vector<std::string> tokensOf(std::string_view line) {
  TokenReader reader(line);
  std::vector<std::string> out;
  for (std::string_view t = reader.next(); !t.empty(); t = reader.next()) out.emplace_back(t);
  return out;
}

TEST(TokenReader, OnlySpacesSeparate) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokensOf("   go"), V{"go"});
  // The carriage return stays part of the token, which is why "quit\r" further down does not quit.
  EXPECT_EQ(tokensOf("go\r"), V{"go\r"});
  // A tab does not separate, so it sticks to the 5, and the trailing space adds no empty fifth
  // token.
  EXPECT_EQ(tokensOf("level  40 \t5  0 "), (V{"level", "40", "\t5", "0"}));
  EXPECT_EQ(tokensOf(""), V{});
  EXPECT_EQ(tokensOf("     "), V{});
}

TEST(TokenReader, RemainderKeepsInnerAndTrailingSpaces) {
  TokenReader reader("setboard   8/8/8/8/8/8/8/8  b - -  ");
  EXPECT_EQ(reader.next(), "setboard");
  // Spaces before the rest are dropped, while the double space before "b" and the two at the end
  // stay.
  EXPECT_EQ(reader.remainder(), "8/8/8/8/8/8/8/8  b - -  ");
  // remainder() uses up the line, so no token is left after it.
  EXPECT_EQ(reader.next(), "");
  TokenReader bare("setboard   ");
  bare.next();
  EXPECT_EQ(bare.remainder(), "");
}

TEST(EqualsIgnoringCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoringCase("useInternalOpeningBook", "USEINTERNALOPENINGBOOK"));
  EXPECT_TRUE(equalsIgnoringCase("FaLsE", "false"));
  EXPECT_TRUE(equalsIgnoringCase("", ""));
  // A prefix must not match in either order, hence the pair with the arguments swapped.
  EXPECT_FALSE(equalsIgnoringCase("false", "fals"));
  EXPECT_FALSE(equalsIgnoringCase("fals", "false"));
  EXPECT_FALSE(equalsIgnoringCase("[", "{"));  // 0x5B and 0x7B differ by 32 but are not letters
  EXPECT_FALSE(equalsIgnoringCase("false\r", "false"));
}

class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The Engine prints while it is being built, so the capture starts before it and the text is
    // thrown away.
    testing::internal::CaptureStdout();
    engine = std::make_unique<Engine>();
    commands = std::make_unique<CommandLoop>(*engine);
    testing::internal::GetCapturedStdout();
  }

  // Runs the lines and returns what they printed.
  std::string run(std::initializer_list<std::string_view> lines) {
    // GoogleTest allows one stdout capture at a time, so run() must not be called inside another.
    // The result of commands->run() is dropped here; tests that need it call the loop themselves.
    testing::internal::CaptureStdout();
    for (const auto line : lines) commands->run(line);
    return testing::internal::GetCapturedStdout();
  }

  // Declared before the loop built on it, so it is destroyed after that loop.
  std::unique_ptr<Engine> engine;
  std::unique_ptr<CommandLoop> commands;
};

TEST_F(CommandsTest, SetOptionSwitchesTheBook) {
  // setoption is read only under UCI, and the engine starts in xboard mode.
  run({"uci"});
  const struct {
    bool before;
    const char* line;
    bool after;
  } cases[] = {
      {false, "setoption name useInternalOpeningBook value true", true},
      {true, "setoption name useInternalOpeningBook value false", false},
      {true, "setoption name useInternalOpeningBook value FaLsE", false},
      {false, "setoption name useinternalopeningbook value true", true},
      {false, "setoption name useInternalOpeningBook value yes", true},
      {true, "setoption x useInternalOpeningBook y false", false},
      {false, "setoption   name   useInternalOpeningBook   value   true  extra", true},
      {true, "setoption name otherOption value false", true},
      {false, "setoption name useInternalOpeningBookX value true", false},
      {true, "setoption name useInternalOpeningBook value", true},
      {false, "setoption name useInternalOpeningBook", false},
      {false, "setoption", false},
      {true, "setoption name useInternalOpeningBook value false\r", true},
  };
  for (const auto& c : cases) {
    // Each row starts from its own state, so a row with equal before and after shows that the line
    // changed nothing, or set what was already there.
    setBook(*engine, c.before);
    EXPECT_EQ(run({c.line}), "") << c.line;
    EXPECT_EQ(engine->settings().book, c.after) << c.line;
  }
}

TEST_F(CommandsTest, BookVarietyInBothProtocols) {
  const struct {
    bool uci;
    const char* line;
    bool after;
  } cases[] = {
      {false, "option Book Variety=1", true},
      {false, "option Book Variety=0", false},
      {false, "option book variety=1", true},
      {false, "option Book Variety", true},  // no value: unchanged
      {false, "option Book Variety=true", true},
      {false, "option Book Variety=", true},  // an empty value: unchanged
      {true, "setoption name Book Variety value true", true},
      {true, "setoption name Book Variety value false", false},
      {true, "setoption name BOOK VARIETY value TRUE", true},
      {true, "setoption name Book value true", true},  // the xboard name: unchanged
      {true, "setoption name Book Variety", true},
      {true, "setoption name Book Variety value 0", false},
      {true, "setoption name Book Variety value true", true},
      {true, "setoption name Book Variety value", true},  // nothing after value: unchanged
  };
  // Rows run in order without a reset, so a row marked unchanged expects what the row before it
  // left. Switching protocol keeps the setting too.
  for (const auto& c : cases) {
    run({c.uci ? "uci" : "xboard"});
    EXPECT_EQ(run({c.line}), "") << c.line;
    EXPECT_EQ(engine->settings().bookVariety, c.after) << c.line;
  }
}

// Each protocol sets an option only by the name it announces: UCI's block
// names the book useInternalOpeningBook, and xboard announces neither Ponder
// nor UCI_Chess960 (a variant, there).
TEST_F(CommandsTest, EachProtocolTakesOnlyTheNamesItAnnounces) {
  // The member pointer names the field a row checks, so one loop can test different settings.
  const struct {
    bool uci;
    const char* line;
    bool Settings::*setting;
    bool after;
  } cases[] = {
      {true, "setoption name Book value true", &Settings::book, false},
      {true, "setoption name useInternalOpeningBook value true", &Settings::book, true},
      {true, "setoption name Ponder value true", &Settings::ponder, true},
      {true, "setoption name UCI_Chess960 value true", &Settings::chess960, true},
      {false, "option useInternalOpeningBook=1", &Settings::book, false},
      {false, "option Book=1", &Settings::book, true},
      {false, "option Ponder=1", &Settings::ponder, false},
      {false, "option UCI_Chess960=1", &Settings::chess960, false},
      {false, "option Full Rules=1", &Settings::fullRules, true},
  };
  for (const auto& c : cases) {
    // Back to the defaults before each row: the rows expecting false rely on book, ponder and
    // chess960 being off there.
    engine->configure(Settings{});
    run({c.uci ? "uci" : "xboard", c.line});
    EXPECT_EQ(engine->settings().*c.setting, c.after) << c.line;
  }
  // Without the option, a Chess960 position is set as a standard one.
  engine->configure(Settings{});
  // The king on g1 stands between rooks on f1 and h1, yet such a setup does not by itself switch
  // the board to Chess960.
  run({"xboard", "option UCI_Chess960=1",
       "setboard bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"});
  EXPECT_FALSE(engine->game().board().isChess960());
}

TEST_F(CommandsTest, SetOptionIsNoXboardCommand) {
  // The book is off first, so a line wrongly obeyed would show as on. No "xboard" line is needed,
  // as that is the starting mode.
  setBook(*engine, false);
  EXPECT_EQ(run({"setoption name useInternalOpeningBook value true"}), "");
  EXPECT_FALSE(engine->settings().book);
}

TEST_F(CommandsTest, OnlyTheFirstTokenQuits) {
  // The loop's run() returns false to end the session and true to go on. It only reports this, so
  // the same loop can take further lines.
  for (const char* line : {"quit", "quit now", "   quit"})
    EXPECT_FALSE(commands->run(line)) << line;
  // The whole first token must match, in lower case.
  for (const char* line : {"Quit", "quit\r", "quitx", ""}) EXPECT_TRUE(commands->run(line)) << line;
  run({"uci"});
  EXPECT_FALSE(commands->run("quit"));
}

TEST_F(CommandsTest, NulEndsTheLine) {
  run({"uci"});
  // The length is given because a string_view built from the literal alone would stop at the NUL:
  // 7 + 1 + 4 = 12 characters.
  EXPECT_EQ(run({std::string_view("isready\0junk", 12)}), "readyok\n");
  EXPECT_EQ(run({std::string_view("\0isready", 8)}), "");
}

TEST_F(CommandsTest, AnalysisNeverMovesAndLeavesTheBookAlone) {
  setBook(*engine, true);
  run({"st 0", "analyze"});
  EXPECT_TRUE(commands->xboard().analyzing);
  // A move received is played and not answered, also after "new".
  EXPECT_EQ(run({"usermove e2e4"}), "user has moved:e2e4\n");
  EXPECT_EQ(run({"new", "d2d4"}), "user has moved:d2d4\n");
  // One move, not two: "new" dropped e2e4 and left only d2d4.
  EXPECT_EQ(engine->game().moves().size(), 1u);
  // "exit" leaves analysis for force mode: the engine moves again on "go".
  run({"exit"});
  EXPECT_FALSE(commands->xboard().analyzing);
  EXPECT_TRUE(commands->xboard().force);
  // In force mode the move is recorded without a reply, which leaves White to move for "go".
  EXPECT_EQ(run({"usermove d7d5"}), "user has moved:d7d5\n");
  EXPECT_TRUE(engine->settings().book);
  // The leading newline means "move" must open a line that is not the first of the output.
  EXPECT_NE(run({"go"}).find("\nmove "), std::string::npos);
}
// Nothing after "value" sets nothing, whatever the option.
TEST_F(CommandsTest, SetOptionWithoutAValueChangesNothing) {
  // MultiPV is set to 3 so that an empty value read as 0 or 1 would show.
  run({"uci", "setoption name MultiPV value 3",
       "setoption name useInternalOpeningBook value true"});
  const Settings before = engine->settings();
  run({"setoption name MultiPV value", "setoption name Book value", "setoption name UCI_Elo value",
       "setoption name Full Rules value", "setoption name Move Overhead value   "});
  // Whole Settings are compared, so a change to a field no line named is caught as well.
  EXPECT_EQ(engine->settings(), before);
}

// An xboard option with an empty value is left as it is, as under UCI.
TEST_F(CommandsTest, OptionWithAnEmptyValueChangesNothing) {
  run({"xboard", "option MultiPV=3", "option Full Rules=1", "option Move Overhead=100"});
  const Settings before = engine->settings();
  // Spaces alone after "=" count as empty, as they do after "value".
  run({"option MultiPV=", "option Full Rules=", "option Move Overhead=  ", "option UCI_Elo="});
  EXPECT_EQ(engine->settings(), before);
}

// Under UCI every line of a session is one its interfaces read: the book's
// line, searches, a side with no move, the thinking's counts.
TEST_F(CommandsTest, UciSessionPrintsOnlyUciLines) {
  const std::string out =
      run({"uci", "setoption name useInternalOpeningBook value true", "isready",
           "position startpos", "go depth 2", "position startpos moves a2a3 h7h6 a3a4 h6h5",
           "go depth 3", "setoption name MultiPV value 2", "go depth 2",
           "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 2",
           "position fen 7k/8/5K2/6Q1/8/8/8/8 w - - 0 1", "setoption name Full Rules value true",
           "go wtime 1000 btime 1000"});
  std::istringstream lines(out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Without a space, find() gives npos and the word is the whole line, as for "uciok". A blank
    // line gives an empty word and fails.
    const std::string word = line.substr(0, line.find(' '));
    EXPECT_TRUE(word == "id" || word == "option" || word == "uciok" || word == "readyok" ||
                word == "info" || word == "bestmove")
        << line;
  }
  // Keeps the loop above from passing on a session that printed next to nothing.
  EXPECT_GT(count, 20);
  EXPECT_NE(out.find("info string **tolvarine mated**\n"), std::string::npos);
  // The queen on g7, guarded by the king on f6, mates the king on h8.
  EXPECT_NE(out.find("bestmove g5g7\n"), std::string::npos);
}

// Under UCI a rejected move and what the board finds impossible are free
// text; the board shown on request is not.
TEST_F(CommandsTest, UciBadInputIsReportedAsInfoStrings) {
  // The report gives the move code in hex. The low twelve bits of 10000cdb are cdb = 3291 = 51 *
  // 64 + 27, from e2 (51) to e5 (27), counting from h8 as 0. Text that is no move gives 0.
  const struct {
    const char* line;
    const char* shows;  // a line of the report
  } cases[] = {
      {"position startpos moves e2e5", "info string usermove:10000cdb"},
      {"position startpos moves e2e4 zz", "info string usermove:0"},
      {"position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "info string ERROR : Unknown value in setPositionWithString"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves a1a2", "info string possiblemoves:"},
  };
  run({"uci"});
  for (const auto& c : cases) {
    const std::string out = run({c.line});
    std::istringstream lines(out);
    bool shown = false;
    for (std::string line; std::getline(lines, line);) {
      // Holds for each line of the report, the board diagram included; one line must also equal
      // the expected text exactly.
      EXPECT_TRUE(line.starts_with("info string ")) << c.line << ": " << line;
      shown = shown || line == c.shows;
    }
    EXPECT_TRUE(shown) << c.line << "\n" << out;
  }
  EXPECT_TRUE(run({"show"}).starts_with("\n   +---+"));
}

}  // namespace
}  // namespace tolvarine
