/*
 * Drives the engine's options from one table, whose rows give an option's names, type, bounds,
 * switch and the Settings member it writes through a member pointer. Lookups, the announcements
 * for both protocols and the command line all walk that table, so a new row reaches each of them
 * without further code. Values received as text are converted and clamped in setFromText, while a
 * check option's switch simply turns it on. Buttons have no member and change no setting; their
 * row is only returned to the caller.
 */
#include "engine/options.h"

#include <algorithm>
#include <vector>

#include "engine/tokens.h"

namespace tolvarine {

namespace {

using T = Option::Type;
using S = Settings;

// xboard name, UCI name, xboard place (0: UCI only), check or spin member,
// bounds, switch, what the switch also turns on, the book's old reading.
constexpr Option kOptions[] = {
    {T::Check, "Book", "useInternalOpeningBook", 1, &S::book, nullptr, 0, 1, "-book", nullptr,
     true},
    {T::Check, "Book Variety", "Book Variety", 2, &S::bookVariety, nullptr, 0, 1, "-variety",
     nullptr, false},
    {T::Spin, "Move Overhead", "Move Overhead", 5, nullptr, &S::moveOverheadMs, 0,
     kMaxMoveOverheadMs, "", nullptr, false},
    {T::Spin, "MultiPV", "MultiPV", 4, nullptr, &S::multiPv, 1, kMaxMultiPv, "", nullptr, false},
    {T::Check, "Ponder", "Ponder", 0, &S::ponder, nullptr, 0, 1, "", nullptr, false},
    {T::Check, "Full Rules", "Full Rules", 3, &S::fullRules, nullptr, 0, 1, "-rules", nullptr,
     false},
    {T::Check, "UCI_LimitStrength", "UCI_LimitStrength", 6, &S::limitStrength, nullptr, 0, 1, "",
     nullptr, false},
    {T::Spin, "UCI_Elo", "UCI_Elo", 7, nullptr, &S::elo, kMinElo, kMaxElo, "-elo",
     &S::limitStrength, false},
    // xboard plays Chess960 as a variant.
    {T::Check, "UCI_Chess960", "UCI_Chess960", 0, &S::chess960, nullptr, 0, 1, "", nullptr, false},
    {T::Check, "Strong Search", "Strong Search", 8, &S::strongSearch, nullptr, 0, 1, "-strong",
     nullptr, false},
    // xboard sets the table's size with its own "memory" command.
    {T::Spin, "Hash", "Hash", 0, nullptr, &S::hashMegabytes, kMinHashMegabytes, kMaxHashMegabytes,
     "", nullptr, false},
    {T::Button, kClearHash, kClearHash, 9, nullptr, nullptr, 0, 0, "", nullptr, false},
};

// A check option's value as both protocols write it: xboard's 1 or 0, UCI's
// true or false.
bool isOn(std::string_view value) { return value == "1" || equalsIgnoringCase(value, "true"); }

}  // namespace

std::span<const Option> options() { return kOptions; }

// Matches the xboard name, which can differ from the UCI one ("Book" against
// "useInternalOpeningBook"). Rows with place 0, such as Ponder and Hash, are not found here. The
// pointer refers to the static table and stays valid.
const Option* findXboardOption(std::string_view name) {
  for (const Option& o : kOptions) {
    if (o.xboardOrder > 0 && equalsIgnoringCase(name, o.name)) return &o;
  }
  return nullptr;
}

const Option* findUciOption(std::string_view name) {
  for (const Option& o : kOptions) {
    if (equalsIgnoringCase(name, o.uciName)) return &o;
  }
  return nullptr;
}

std::string uciOptionLines(const Settings& defaults) {
  std::string text;
  for (const Option& o : kOptions) {
    text += "option name " + std::string(o.uciName);
    if (o.type == T::Check) {
      // Only the member pointer that fits the row's type is set and the other is null, so the type
      // must be tested before either is used.
      text += std::string(" type check default ") + (defaults.*o.check ? "true" : "false");
    } else if (o.type == T::Button) {
      text += " type button";
    } else {
      text += " type spin default " + std::to_string(defaults.*o.spin) + " min " +
              std::to_string(o.min) + " max " + std::to_string(o.max);
    }
    text += '\n';
  }
  return text;
}

std::string xboardOptionFeatures(const Settings& settings) {
  std::vector<const Option*> announced;
  for (const Option& o : kOptions) {
    if (o.xboardOrder > 0) announced.push_back(&o);
  }
  // The table is not in xboard order: Move Overhead has place 5 but stands before MultiPV with 4.
  // Places must stay distinct, since std::sort does not keep the order of equal ones.
  std::sort(announced.begin(), announced.end(),
            [](const Option* a, const Option* b) { return a->xboardOrder < b->xboardOrder; });
  std::string text;
  for (const Option* o : announced) {
    text += "feature option=\"" + std::string(o->name);
    if (o->type == T::Check) {
      text += std::string(" -check ") + (settings.*o->check ? "1" : "0");
    } else if (o->type == T::Button) {
      text += " -button";
    } else {
      text += " -spin " + std::to_string(settings.*o->spin) + " " + std::to_string(o->min) + " " +
              std::to_string(o->max);
    }
    text += "\"\n";
  }
  return text;
}

void setFromText(Settings& settings, const Option& option, std::string_view value) {
  // Both member pointers of a button are null, so it must leave before either is used.
  if (option.type == T::Button) return;
  if (option.type == T::Check) {
    // Any text but "1" or "true" turns the option off.
    settings.*option.check = isOn(value);
  } else {
    // Out-of-range numbers are pulled to the nearest bound rather than refused: a MultiPV of 0
    // becomes 1.
    settings.*option.spin = std::clamp(readInteger(value), option.min, option.max);
  }
}

void setFromSwitch(Settings& settings, const Option& option, std::string_view value) {
  if (option.type == T::Button) return;
  if (option.type == T::Check) {
    settings.*option.check = true;
    return;
  }
  setFromText(settings, option, value);
  // Only a switch does this: -elo also turns on the limited strength, while UCI_Elo set through
  // setFromText leaves that option as it was.
  if (option.alsoSwitches) settings.*option.alsoSwitches = true;
}

const Option* readSetOption(Settings& settings, std::string_view text) {
  // The book's option keeps its old reading.
  TokenReader words(text);
  // This reading goes by position: in "name useInternalOpeningBook value false" the second word is
  // the name and the fourth the value, and the first and third are skipped unchecked.
  words.next();
  const std::string_view firstName = words.next();
  words.next();
  const std::string_view firstValue = words.next();
  for (const Option& o : kOptions) {
    if (!o.oldUciReading || !equalsIgnoringCase(firstName, o.uciName)) continue;
    if (firstValue.empty()) return nullptr;
    // Anything but "false" turns the option on, even "0", which isOn would read as off.
    settings.*o.check = !equalsIgnoringCase(firstValue, "false");
    return &o;
  }
  // Other names may be several words: "name" WORDS... "value" VALUE.
  TokenReader parts(text);
  if (parts.next() != "name") return nullptr;
  std::string name;
  // An empty token marks the end of the text. Words are joined by single spaces until "value", so
  // "name Move Overhead value 50" looks up "Move Overhead" and sets 50.
  for (std::string_view t = parts.next(); !t.empty(); t = parts.next()) {
    if (t == "value") {
      // Nothing after "value" sets nothing, whatever the option.
      const Option* option = findUciOption(name);
      const std::string_view value = parts.next();
      if (!option || value.empty()) return nullptr;
      setFromText(settings, *option, value);
      return option;
    }
    if (!name.empty()) name += ' ';
    name += t;
  }
  // The text ended without "value", which is complete only for a button such as Clear Hash. A
  // check or spin gives nullptr and stays unchanged.
  const Option* button = findUciOption(name);
  return button && button->type == T::Button ? button : nullptr;
}

// Starts from the default settings and ignores arguments that match no switch. When a spin's
// switch is repeated, the last number wins.
Settings settingsFromCommandLine(int argc, const char* const* argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    // Keeps the switch's own text while the inner loop may advance i past its number: in "-elo
    // 1500 -book" the outer loop goes on at -book.
    const std::string_view arg(argv[i]);
    for (const Option& o : options()) {
      // Options without a switch have an empty text here, which an empty argument would otherwise
      // match.
      if (o.commandLine.empty() || arg != o.commandLine) continue;
      if (o.type == Option::Type::Check) {
        setFromSwitch(settings, o, {});
      } else if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
        // A spin's value is a number: "-elo -book" leaves -book to be read
        // as a switch.
        setFromSwitch(settings, o, argv[++i]);
      }
    }
  }
  return settings;
}

}  // namespace tolvarine
