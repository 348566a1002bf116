#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "search/strength.h"

namespace tolvarine {

// What an interface allows for writing the move and for its own latency
// when it gives no "Move Overhead".
inline constexpr std::int32_t kDefaultMoveOverheadMs = 30;
inline constexpr std::int32_t kMaxMoveOverheadMs = 5000;
// The most best lines a search reports at once (MultiPV).
inline constexpr std::int32_t kMaxMultiPv = 64;
// The strong search's table, in megabytes.
inline constexpr std::int32_t kMinHashMegabytes = 1;
inline constexpr std::int32_t kMaxHashMegabytes = 1024;
inline constexpr std::int32_t kDefaultHashMegabytes = 16;
// The one button: empties the strong search's table.
inline constexpr std::string_view kClearHash = "Clear Hash";

// Everything an interface or the command line can set; a default-constructed
// one is a fresh process's.
struct Settings {
  // The engine plays from its opening book and tells it every move.
  bool book = false;
  // The book's choices are drawn from a sequence seeded from the clock, so
  // that fresh processes open differently.
  bool bookVariety = false;
  // Milliseconds the hard limits of the interface's clock keep for writing
  // the move and for the interface's own latency.
  std::int32_t moveOverheadMs = kDefaultMoveOverheadMs;
  // The best root moves each iteration reports.
  std::int32_t multiPv = 1;
  // UCI: the interface may ask for ponder searches, and "bestmove" names the
  // reply the engine expects.
  bool ponder = false;
  // The full rules (Searcher::fullRules) in the engine's searches.
  bool fullRules = false;
  // The engine plays at level `elo` (search/strength.h) instead of its own
  // strength.
  bool limitStrength = false;
  std::int32_t elo = kDefaultElo;
  // Positions set from now on are Chess960 (Fischer random) games: UCI's
  // option, xboard's "variant fischerandom" until the next "new".
  bool chess960 = false;
  // The engine's searches are the strong search's (search/strong_searcher.h)
  // instead of the described one.
  bool strongSearch = false;
  // Megabytes of the strong search's transposition table: UCI's Hash,
  // xboard's "memory".
  std::int32_t hashMegabytes = kDefaultHashMegabytes;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// One option as the interfaces and the command line see it.
struct Option {
  enum class Type : std::uint8_t { Check, Spin, Button };
  // How a value is read: a check is on for "1" or "true" (any case), a spin
  // takes the leading integer, clamped to its bounds; a button takes none
  // and sets nothing, the engine acts on it.
  Type type;
  // The name xboard's "feature option" line announces.
  std::string_view name;
  // The name the UCI block announces (every option is in it).
  std::string_view uciName;
  // Its place among xboard's "feature option" lines; 0: xboard does not
  // announce it. Each protocol sets an option only by the name it announces.
  int xboardOrder;
  bool Settings::*check;
  std::int32_t Settings::*spin;
  std::int32_t min;
  std::int32_t max;
  // The command-line switch; a spin's takes the number after it.
  std::string_view commandLine;
  // Also switched on by the command-line switch.
  bool Settings::*alsoSwitches;
  // UCI's name is read by the book's old rule: four tokens, of which the
  // first and third are not examined, the value on unless "false".
  bool oldUciReading;
};

// Every option, in the order of the UCI block.
std::span<const Option> options();

// The option xboard announces as `name` (any case), which "option NAME=VALUE"
// sets; none for any other name.
const Option* findXboardOption(std::string_view name);
// The option the UCI block announces as `name` (any case), which "setoption"
// sets; none for any other name.
const Option* findUciOption(std::string_view name);

// The option lines of the UCI block, showing `defaults` (the values in force,
// as the command line left them) as the defaults.
std::string uciOptionLines(const Settings& defaults);
// The "feature option" lines of xboard's protover, with the current values.
std::string xboardOptionFeatures(const Settings& settings);

// Sets `option` in `settings` from a value's text.
void setFromText(Settings& settings, const Option& option, std::string_view value);
// Sets `option` from its command-line switch: a check on; a spin to `value`
// and its alsoSwitches on.
void setFromSwitch(Settings& settings, const Option& option, std::string_view value);

// UCI "setoption" (the text after the word): the option it names by its UCI
// name, with the value it gives, read into `settings`; none when it names no
// option or sets nothing. A button is named without a value.
const Option* readSetOption(Settings& settings, std::string_view text);

// A fresh process's settings with the command line's switches, as the
// options table names them (-book, -variety, -rules, -strong, and -elo N:
// the strength limited to level N); every other argument is ignored.
Settings settingsFromCommandLine(int argc, const char* const* argv);

}  // namespace tolvarine
