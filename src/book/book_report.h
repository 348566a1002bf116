#pragma once

#include <string_view>

namespace tolvarine {

// What the book tells the front end about its choices.
class BookReport {
 public:
  virtual ~BookReport() = default;

  // The line drawn to continue the game: SAN moves from the initial
  // position, of which the first `pliesPlayed` are the game so far.
  virtual void chosenLine(std::string_view sanLine, int pliesPlayed) = 0;
  // No line continues the game (reported with White to move only).
  virtual void outOfBook() = 0;
};

}  // namespace tolvarine
