#pragma once

#include <cstdint>
#include <span>

#include "board/move.h"
#include "board/random_sequence.h"
#include "search/search_limits.h"
#include "search/searcher.h"

namespace tolvarine {

// The levels a limited strength offers, on stockfish's Elo scale as the
// matches of tools/strength measured them. Up to kDefaultSearchMaxElo a
// level plays the default search; above it the strong search, which at
// kMaxElo plays without a cap of its own.
inline constexpr int kMinElo = 460;
inline constexpr int kDefaultSearchMaxElo = 1570;
inline constexpr int kMaxElo = 2200;
inline constexpr int kDefaultElo = 1200;

// How a level plays below the engine's own strength: a shallower, smaller
// search, and now and then a move that is not its best but near it.
struct StrengthSettings {
  int maxDepth = 0;           // the deepest iteration; 0: no cap
  int deeperPercent = 0;      // the share of moves searched a ply deeper than that
  std::uint64_t nodes = 0;    // the nodes after which the search stops
  int candidates = 1;         // the best moves scored exactly
  int imperfectPercent = 0;   // the share of moves that are not the best
  std::int32_t marginCp = 0;  // how much worse than the best such a move may be
  bool strong = false;        // played by the strong search
  friend bool operator==(const StrengthSettings&, const StrengthSettings&) = default;
};

// The settings of level `elo`, clamped to [kMinElo, kMaxElo], for a game
// played by the default rules or by the full rules (Searcher::fullRules),
// which were measured apart. The strong search's levels always play by the
// full rules, so theirs are the same either way.
StrengthSettings strengthSettings(int elo, bool fullRules = false);

// Narrows `limits` to what the level searches for one move, drawing from
// `random` whether it goes a ply deeper; limits already narrower stay.
void narrowLimits(SearchLimits& limits, const StrengthSettings& settings, RandomSequence& random);

// The move a level plays, given the search's choice `best` with its score
// and the legal root moves the last completed iteration scored exactly
// (`ranked`, best first): `best`, or with the level's share, drawn from
// `random`, another one within its margin. A decisive score (a mate or a
// king's capture either way) is always played as found.
Move chooseMove(Move best, std::int32_t bestScore, std::span<const RootMove> ranked,
                const StrengthSettings& settings, RandomSequence& random);

}  // namespace tolvarine
