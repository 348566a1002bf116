// What a search hears of the lines waiting while it runs, in-process: each
// line kind in each way of listening, then whole queues through the real
// input and listener.

#include "engine/listener.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace tolvarine {
namespace {

// Names for the protocol flag, so that the tables below can be read without counting columns.
constexpr bool kUci = true;
constexpr bool kXboard = false;

// Plays the part of the check for the expected ponder move. It receives the move's text without
// "usermove", so both spellings hit, and the exact comparison makes "e7e5x" a miss.
bool expectsE7E5(std::string_view move) { return move == "e7e5"; }

// Calls hear() directly, with no engine or input, so the kind depends only on the arguments in the
// row.
TEST(Hear, EachLineInEachWayOfListening) {
  using L = Listening;
  using H = Heard;
  const struct {
    Listening how;
    bool uci;
    // True when an earlier line has been left in the queue. "isready" must then wait its turn,
    // which turns Ready into Waiting, while "stop" and an infinite search's "quit" still get
    // through.
    bool waiting;
    const char* line;
    Heard heard;
  } cases[] = {
      // A search for a move, UCI.
      {L::Move, kUci, false, "", H::Nothing},
      {L::Move, kUci, false, "   ", H::Nothing},
      {L::Move, kUci, false, "stop", H::Stop},
      {L::Move, kUci, true, "stop", H::Stop},
      {L::Move, kUci, false, "isready", H::Ready},
      {L::Move, kUci, true, "isready", H::Waiting},
      {L::Move, kUci, false, "quit", H::Waiting},
      {L::Move, kUci, false, "go depth 3", H::NextSearch},
      {L::Move, kUci, false, "xboard", H::NextSearch},
      {L::Move, kUci, false, "position startpos", H::Waiting},
      {L::Move, kUci, false, "ponderhit", H::Waiting},
      {L::Move, kUci, false, "?", H::Waiting},
      // An infinite search also ends at "quit".
      {L::Infinite, kUci, false, "quit", H::StopBefore},
      {L::Infinite, kUci, true, "quit", H::StopBefore},
      {L::Infinite, kUci, false, "stop", H::Stop},
      {L::Infinite, kUci, false, "go", H::NextSearch},
      {L::Infinite, kUci, false, "isready", H::Ready},
      // UCI pondering: the hit, and otherwise as an infinite search.
      {L::Ponder, kUci, false, "ponderhit", H::Hit},
      {L::Ponder, kUci, false, "stop", H::Stop},
      {L::Ponder, kUci, false, "quit", H::StopBefore},
      {L::Ponder, kUci, false, "isready", H::Ready},
      {L::Ponder, kUci, false, "setoption name MultiPV value 2", H::Waiting},
      // A search for a move, xboard.
      {L::Move, kXboard, false, "?", H::Stop},
      {L::Move, kXboard, false, "stop", H::Waiting},
      {L::Move, kXboard, false, "isready", H::Waiting},
      {L::Move, kXboard, false, "time 1000", H::Waiting},
      {L::Move, kXboard, false, "ping 7", H::Waiting},
      {L::Move, kXboard, false, "usermove e7e5", H::NextSearch},
      {L::Move, kXboard, false, "e7e5", H::NextSearch},
      {L::Move, kXboard, false, "analyze", H::NextSearch},
      {L::Move, kXboard, false, "go", H::NextSearch},
      {L::Move, kXboard, false, "uci", H::NextSearch},
      {L::Move, kXboard, false, "quit", H::Waiting},
      // xboard pondering: the clock and pings are run at once, the expected
      // move is the hit, anything else ends the ponder search.
      {L::Ponder, kXboard, false, "time 1000", H::Clock},
      {L::Ponder, kXboard, false, "otim 900", H::Clock},
      {L::Ponder, kXboard, false, "ping 3", H::Clock},
      {L::Ponder, kXboard, false, "usermove e7e5", H::Hit},
      {L::Ponder, kXboard, false, "e7e5", H::Hit},
      {L::Ponder, kXboard, false, "usermove d7d5", H::StopBefore},
      {L::Ponder, kXboard, false, "usermove e7e5x", H::StopBefore},
      {L::Ponder, kXboard, false, "?", H::StopBefore},
      {L::Ponder, kXboard, false, "quit", H::StopBefore},
      {L::Ponder, kXboard, false, "force", H::StopBefore},
      {L::Ponder, kXboard, false, "", H::Nothing},
      // xboard analysis answers ".", "hint" and "bk"; any other line ends it.
      {L::Analysis, kXboard, false, ".", H::Progress},
      {L::Analysis, kXboard, false, "hint", H::Hint},
      {L::Analysis, kXboard, false, "bk", H::BookMoves},
      {L::Analysis, kXboard, false, "", H::Nothing},
      {L::Analysis, kXboard, false, "exit", H::StopBefore},
      {L::Analysis, kXboard, false, "usermove e2e4", H::StopBefore},
      {L::Analysis, kXboard, false, "?", H::StopBefore},
  };
  for (const auto& c : cases) {
    const std::string_view line(c.line, std::strlen(c.line));
    EXPECT_EQ(hear(c.how, c.uci, c.waiting, line, expectsE7E5), c.heard)
        << c.line << " (" << static_cast<int>(c.how) << (c.uci ? ", uci" : ", xboard") << ")";
  }
  // A NUL ends the line's text.
  EXPECT_EQ(hear(L::Move, kUci, false, std::string_view("stop\0x", 6)), H::Stop);
  // The text before the NUL is empty, so this is heard as a blank line and the "stop" behind it is
  // not seen.
  EXPECT_EQ(hear(L::Move, kUci, false, std::string_view("\0stop", 5)), H::Nothing);
}

TEST(Hear, WhatTheInputDoesWithEachKind) {
  using V = CommandInput::Verdict;
  // Leave keeps the line queued and listening goes on past it, while End also keeps the line but
  // listens no further. Take and TakeAndEnd remove it.
  EXPECT_EQ(verdictOf(Heard::Waiting, kUci), V::Leave);
  EXPECT_EQ(verdictOf(Heard::NextSearch, kUci), V::End);
  EXPECT_EQ(verdictOf(Heard::StopBefore, kXboard), V::End);
  EXPECT_EQ(verdictOf(Heard::Stop, kUci), V::TakeAndEnd);
  // After a UCI hit listening goes on, so an "isready" behind "ponderhit" is still answered. An
  // xboard hit is a move, and the lines behind it belong to the time after the search, so
  // listening ends there.
  EXPECT_EQ(verdictOf(Heard::Hit, kUci), V::Take);
  EXPECT_EQ(verdictOf(Heard::Hit, kXboard), V::TakeAndEnd);
  for (const Heard h : {Heard::Nothing, Heard::Ready, Heard::Progress, Heard::Hint,
                        Heard::BookMoves, Heard::Clock}) {
    EXPECT_EQ(verdictOf(h, kXboard), V::Take);
  }
}

// An input that delivers `script` at once and then stays open until released.
class HeldInput {
 public:
  // The callback uses the other members, so input_ is declared last: they are built before it and
  // destroyed after it.
  explicit HeldInput(std::string script)
      : script_(std::move(script)),
        input_([this](char* buffer, std::size_t size) { return read(buffer, size); }) {
    // Waits for the script to arrive, so that a listener made next finds its lines queued and the
    // result does not depend on timing.
    input_.waitForNews();
  }
  // Runs before the members are destroyed, so a read still blocked can return before input_ goes.
  ~HeldInput() { release(); }

  CommandInput& input() { return input_; }
  // Ends the input and returns the lines still waiting.
  std::vector<std::string> rest() {
    // The input has to end first, or next() would wait for more once the queued lines run out.
    release();
    std::vector<std::string> lines;
    for (std::string line; input_.next(line);) lines.push_back(line);
    return lines;
  }

 private:
  // The first call hands over the script; later calls block until release() and then return 0, the
  // end of input. An open but silent input is what a listener meets while a search runs.
  std::ptrdiff_t read(char* buffer, std::size_t size) {
    if (!delivered_) {
      delivered_ = true;
      // Only one delivery is made, so a script has to fit in a single buffer.
      const std::size_t n = std::min(size, script_.size());
      std::memcpy(buffer, script_.data(), n);
      return static_cast<std::ptrdiff_t>(n);
    }
    std::unique_lock lock(mutex_);
    // The condition also covers a release() that came before this wait, and wakeups without cause.
    released_.wait(lock, [this] { return done_; });
    return 0;
  }
  // Called by rest() and again by the destructor; the second call changes nothing, as done_ stays
  // true.
  void release() {
    {
      // done_ changes under the mutex, so the reader cannot miss it between testing the flag and
      // going to sleep. The inner block unlocks before notifying.
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
  }

  std::string script_;
  // Touched only by read(), so it needs no lock, unlike done_, which release() sets.
  bool delivered_ = false;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  CommandInput input_;
};

// In the first row "isready" is served, "stop" is taken and ends the search, and the second
// "isready" is left for the command loop.
TEST(SearchListener, TakesWhatItServesAndLeavesTheRestInOrder) {
  const struct {
    bool uci;
    Listening how;
    const char* script;
    // Kinds passed to the callback. Blank lines and "stop" are taken without reaching it, so they
    // appear neither here nor in left.
    std::vector<Heard> served;
    // Not the same as listening having ended: a second "go" ends listening but lets the search run
    // on, so stops is false there.
    bool stops;
    std::vector<std::string> left;
  } cases[] = {
      {kUci, Listening::Move, "isready\nstop\nisready\n", {Heard::Ready}, true, {"isready"}},
      // isready behind a line that waits for the move is answered in its turn.
      {kUci,
       Listening::Move,
       "position startpos\nisready\nstop\n",
       {},
       true,
       {"position startpos", "isready"}},
      // stop or quit behind a second go are that search's.
      {kUci, Listening::Infinite, "go\nstop\n", {}, false, {"go", "stop"}},
      {kUci, Listening::Infinite, "go infinite\nquit\n", {}, false, {"go infinite", "quit"}},
      {kUci, Listening::Infinite, "\nquit\n", {}, true, {"quit"}},
      {kUci, Listening::Ponder, "ponderhit\nisready\n", {Heard::Hit, Heard::Ready}, false, {}},
      {kXboard, Listening::Move, "time 100\n?\notim 90\n", {}, true, {"time 100", "otim 90"}},
      {kXboard,
       Listening::Ponder,
       "time 500\notim 400\nusermove e7e5\ngo\n",
       {Heard::Clock, Heard::Clock, Heard::Hit},
       false,
       {"go"}},
      {kXboard,
       Listening::Ponder,
       "ping 1\nusermove d7d5\n",
       {Heard::Clock},
       true,
       {"usermove d7d5"}},
      {kXboard,
       Listening::Analysis,
       ".\n\nhint\nbk\nexit\n.\n",
       {Heard::Progress, Heard::Hint, Heard::BookMoves},
       true,
       {"exit", "."}},
  };
  // The output goes to an empty function, so protocol changes print nothing. One engine serves all
  // rows, and each row enters its own protocol first.
  Engine engine{Output([](std::string_view) {})};
  for (const auto& c : cases) {
    if (c.uci) {
      engine.protocol().enterUciMode(engine.settings());
    } else {
      engine.protocol().enterXboardMode();
    }
    HeldInput held(c.script);
    std::vector<Heard> served;
    bool stopped = false;
    {
      // The callback records the kind and returns true, which accepts it. The block ends the
      // listener before rest() reads the same queue.
      SearchListener listener(
          engine, &held.input(), c.how,
          [&](Heard heard, std::string_view) { return served.push_back(heard), true; },
          expectsE7E5);
      stopped = listener.stopRequested();
    }
    EXPECT_EQ(served, c.served) << c.script;
    EXPECT_EQ(stopped, c.stops) << c.script;
    EXPECT_EQ(held.rest(), c.left) << c.script;
  }
}

// A hit its protocol refuses (a draw to claim instead) ends the search.
TEST(SearchListener, ARefusedHitStops) {
  // The same move as in the xboard ponder row above, but the callback now returns false for it,
  // and that alone turns stopRequested() true.
  Engine engine{Output([](std::string_view) {})};
  HeldInput held("usermove e7e5\n");
  SearchListener listener(
      engine, &held.input(), Listening::Ponder,
      [](Heard heard, std::string_view) { return heard != Heard::Hit; }, expectsE7E5);
  EXPECT_TRUE(listener.stopRequested());
  // The hit is still reported, so a refused hit can be told apart from a stop for another reason.
  EXPECT_TRUE(listener.hit());
}

}  // namespace
}  // namespace tolvarine
