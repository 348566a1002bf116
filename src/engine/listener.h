#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/command_input.h"

namespace tolvarine {

class Engine;

// How a search hears the interface.
enum class Listening : std::uint8_t {
  Move,      // a search for a move: "stop" (UCI) or "?" (xboard) ends it
  Infinite,  // UCI "go infinite": quit and the end of input end it too
  Ponder,    // on the opponent's time: UCI "ponderhit", xboard the expected move
  Analysis,  // xboard analysis: ".", "hint" and "bk" are answered; any other line ends it
};

// What a listening search makes of one waiting line.
enum class Heard : std::uint8_t {
  Nothing,     // an empty line: no command, nothing waits on it
  Waiting,     // for after the move; the lines behind it are still heard
  NextSearch,  // starts another search or switches protocol: it and all behind it wait
  Stop,        // ends the search, and is done with
  StopBefore,  // ends the search, and waits with all behind it
  Ready,       // UCI "isready", with nothing waiting before it: answered now
  Progress,    // xboard "." in analysis
  Hint,        // xboard "hint" in analysis
  BookMoves,   // xboard "bk" in analysis
  Clock,       // xboard "time", "otim" or "ping" while pondering: run now
  Hit,         // UCI "ponderhit", or in xboard the move pondered on
};

// The line `line` heard by a search listening `how` in a protocol (UCI or
// xboard), when a line before it already waits for the move or not.
// `isExpected` tells whether a move's text is the one an xboard ponder
// search ponders on.
Heard hear(Listening how, bool uci, bool waiting, std::string_view line,
           const std::function<bool(std::string_view)>& isExpected = {});

// What the input does with a line so heard.
CommandInput::Verdict verdictOf(Heard heard, bool uci);

// The move text of a line that may carry one: "usermove MOVE" or MOVE bare.
std::string_view moveTextOf(std::string_view line);

// Hears the interface while the engine searches: it looks only at the lines
// ahead of the first that starts another search, and hands what it takes to
// the protocol's `serve` after each look, outside the input's lock. A hit
// turns a ponder search into a search for a move; `serve` returning false
// for it ends the search instead.
class SearchListener {
 public:
  using Serve = std::function<bool(Heard, std::string_view line)>;

  SearchListener(Engine& engine, CommandInput* input, Listening how, Serve serve,
                 std::function<bool(std::string_view)> isExpected = {});
  ~SearchListener();
  SearchListener(const SearchListener&) = delete;
  SearchListener& operator=(const SearchListener&) = delete;

  bool hit() const { return hit_; }
  // Asked by the search: true when it is to stop.
  bool stopRequested();
  // A search that may not end before it is told (infinite, pondering,
  // analysing) and ended by itself keeps its result until then.
  void waitForStop();

 private:
  Engine& engine_;
  CommandInput* input_;
  Listening how_;
  Serve serve_;
  std::function<bool(std::string_view)> isExpected_;
  bool stopped_ = false;
  bool hit_ = false;
  // What came before this search may be meant for it: its first look reads
  // the waiting lines whether or not any arrived since the last look.
  bool firstLook_ = true;
};

}  // namespace tolvarine
