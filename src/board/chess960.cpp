#include "board/chess960.h"

namespace tolvarine {

std::string chess960StartPosition(int number) {
  if (number < 0 || number > 959) return {};
  // Files a to h of White's back rank.
  char rank[8] = {};
  auto placeOnFree = [&rank](int index, char piece) {
    for (char& cell : rank) {
      if (cell == 0 && index-- == 0) {
        cell = piece;
        return;
      }
    }
  };
  int n = number;
  rank[2 * (n % 4) + 1] = 'B';  // the light-squared bishop: b, d, f or h
  n /= 4;
  rank[2 * (n % 4)] = 'B';  // the dark-squared one: a, c, e or g
  n /= 4;
  placeOnFree(n % 6, 'Q');
  n /= 6;
  // The ten ways of two knights on the five free squares, in order.
  static constexpr int kKnights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                          {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The second knight's index counts the free squares left after the first.
  placeOnFree(kKnights[n][0], 'N');
  placeOnFree(kKnights[n][1] - 1, 'N');
  placeOnFree(0, 'R');
  placeOnFree(0, 'K');
  placeOnFree(0, 'R');

  std::string white(rank, 8), black;
  for (const char c : white) black += static_cast<char>(c - 'A' + 'a');
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}

}  // namespace tolvarine
