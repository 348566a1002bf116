#include "search/strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"
#include "search/alpha_beta_negamax_searcher.h"
#include "search/search_report.h"
#include "search/strong_searcher.h"

namespace tolvarine {
namespace {

// Weaker levels search less and slip more; the default search's top level
// never slips.
TEST(StrengthSettings, WeakenMonotonicallyDownTheScale) {
  for (const bool rules : {false, true}) {
    StrengthSettings above = strengthSettings(kDefaultSearchMaxElo, rules);
    for (int elo = kDefaultSearchMaxElo - 10; elo >= kMinElo; elo -= 10) {
      const StrengthSettings s = strengthSettings(elo, rules);
      EXPECT_LE(s.nodes, above.nodes) << elo << " " << rules;
      EXPECT_GE(s.imperfectPercent, above.imperfectPercent) << elo << " " << rules;
      EXPECT_GE(s.marginCp, above.marginCp) << elo << " " << rules;
      EXPECT_GT(s.nodes, 0u) << elo;
      above = s;
    }
    EXPECT_EQ(strengthSettings(kMinElo - 500, rules), strengthSettings(kMinElo, rules));
    EXPECT_EQ(strengthSettings(kMaxElo + 500, rules), strengthSettings(kMaxElo, rules));
  }
  // The top level by the default rules never slips; by the full rules, where
  // the same settings play stronger, it plays a weaker rung.
  EXPECT_EQ(strengthSettings(kDefaultSearchMaxElo).imperfectPercent, 0);
  EXPECT_LT(strengthSettings(kDefaultSearchMaxElo, true).nodes,
            strengthSettings(kDefaultSearchMaxElo).nodes);
}

// Above the default search's top the strong search plays, under a node cap
// alone, the same by either rules; the top level has none.
TEST(StrengthSettings, TheStrongLevelsCapOnlyTheirNodes) {
  const struct {
    int elo;
    std::uint64_t nodes;
  } cases[] = {
      // Halfway between two anchors, the nodes' geometric mean.
      {1670, 1'732},   {1770, 3'000}, {1870, 17'321},
      {1970, 100'000}, {kMaxElo, 0},  {kMaxElo + 500, 0},
  };
  for (const auto& c : cases) {
    for (const bool rules : {false, true}) {
      const StrengthSettings s = strengthSettings(c.elo, rules);
      EXPECT_TRUE(s.strong) << c.elo;
      EXPECT_EQ(s.nodes, c.nodes) << c.elo;
      EXPECT_EQ(s.maxDepth, 0) << c.elo;
      EXPECT_EQ(s.imperfectPercent, 0) << c.elo;
      EXPECT_EQ(s.candidates, 1) << c.elo;
    }
  }
  EXPECT_FALSE(strengthSettings(kDefaultSearchMaxElo).strong);
  std::uint64_t below = 0;
  for (int elo = kDefaultSearchMaxElo + 1; elo < kMaxElo; ++elo) {
    EXPECT_TRUE(strengthSettings(elo).strong) << elo;
    EXPECT_GE(strengthSettings(elo).nodes, below) << elo;
    below = strengthSettings(elo).nodes;
  }
}

TEST(StrengthSettings, NarrowLimitsKeepsTheNarrowerBound) {
  StrengthSettings s;
  s.maxDepth = 2;
  s.nodes = 1000;
  s.candidates = 6;
  RandomSequence random;
  SearchLimits wide;
  narrowLimits(wide, s, random);
  EXPECT_EQ(wide.maxDepth, 2);
  EXPECT_EQ(wide.nodes, 1000u);
  EXPECT_EQ(wide.choices, 6);
  SearchLimits narrow;
  narrow.maxDepth = 1;
  narrow.nodes = 10;
  narrowLimits(narrow, s, random);
  EXPECT_EQ(narrow.maxDepth, 1);
  EXPECT_EQ(narrow.nodes, 10u);
}

TEST(StrengthSettings, ADeeperShareSearchesOnePlyMoreAboutThatOften) {
  StrengthSettings s;
  s.maxDepth = 2;
  s.deeperPercent = 25;
  RandomSequence random(11);
  int deeper = 0;
  for (int i = 0; i < 2000; ++i) {
    SearchLimits limits;
    narrowLimits(limits, s, random);
    ASSERT_TRUE(limits.maxDepth == 2 || limits.maxDepth == 3) << limits.maxDepth;
    deeper += limits.maxDepth == 3;
  }
  EXPECT_GT(deeper, 2000 * 20 / 100);
  EXPECT_LT(deeper, 2000 * 30 / 100);
}

// Moves 1 to 5 as stand-ins; scores best first.
RootMoveList ranked(std::initializer_list<std::int32_t> scores) {
  RootMoveList list;
  Move m = 1;
  for (const std::int32_t s : scores) list.push_back({m++, s});
  return list;
}

TEST(ChooseMove, SlipsOnlyWithinTheMarginAndAboutAsOftenAsTheShare) {
  StrengthSettings s;
  s.imperfectPercent = 30;
  s.marginCp = 50;
  const RootMoveList list = ranked({40, 20, -10, -200, -900});
  RandomSequence random(7);
  int slips = 0;
  for (int i = 0; i < 2000; ++i) {
    const Move m = chooseMove(1, list.front().score, list, s, random);
    ASSERT_TRUE(m == 1 || m == 2 || m == 3) << m;
    slips += m != 1;
  }
  EXPECT_GT(slips, 2000 * 25 / 100);
  EXPECT_LT(slips, 2000 * 35 / 100);
}

TEST(ChooseMove, PlaysDecisiveScoresAsFound) {
  StrengthSettings s;
  s.imperfectPercent = 100;
  s.marginCp = 100000;
  RandomSequence random(3);
  const struct {
    RootMoveList list;
    const char* what;
  } cases[] = {
      {ranked({kMateScore - 1, kMateScore - 3, 0}), "a mate in one before a slower one"},
      {ranked({200000, 150, 100}), "the capture of a king"},
      {ranked({-(kMateScore - 2), -(kMateScore - 4)}), "the longest defence"},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(chooseMove(1, c.list.front().score, c.list, s, random), 1u) << c.what;
  }
  // A mate found by an iteration cut short, which the completed one's
  // ranking does not show, is played too.
  const RootMoveList shallow = ranked({30, 20, 10});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(chooseMove(1, kMateScore - 5, shallow, s, random), 1u);
  // Nor does a slip walk into a mate when the best move is quiet.
  const RootMoveList quiet = ranked({0, -(kMateScore - 2)});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(chooseMove(1, 0, quiet, s, random), 1u);
}

// The settings of level `elo`, by the full rules or the default ones.
Settings levelSettings(int elo, bool rules) {
  Settings level;
  level.fullRules = rules;
  level.limitStrength = true;
  level.elo = elo;
  return level;
}

// A game the engine plays against itself at a level, from a fresh engine.
std::vector<std::string> selfPlay(int elo, int plies, bool rules = false) {
  Engine engine{Output([](std::string_view) {})};
  engine.configure(levelSettings(elo, rules));
  std::vector<std::string> moves;
  for (int i = 0; i < plies; ++i) {
    MoveList legal;
    MoveGenerator generator;
    Board before(engine.game().board());
    generator.generateMoves(before, legal);
    SearchLimits limits = budgetOnly(100.0f);
    limits.maxDepth = 3;
    const auto text = engine.playEngineMove(engine.forPlay(limits));
    if (!text) break;
    const Move played = engine.game().moves().back();
    bool found = false;
    for (const Move m : legal) found = found || (m == played && generator.isLegalMove(before, m));
    EXPECT_TRUE(found) << "ply " << i << ": " << *text;
    moves.push_back(*text);
  }
  return moves;
}

TEST(StrengthLevel, ChoicesAreLegalAndTheSameForTheSameSeed) {
  for (const int elo : {kMinElo, 1000, kMaxElo}) {
    const auto first = selfPlay(elo, 40);
    EXPECT_EQ(first.size(), 40u) << elo;
    EXPECT_EQ(selfPlay(elo, 40), first) << elo;
  }
  // By the full rules a level draws its depth too.
  const auto ruled = selfPlay(kMinElo, 40, true);
  EXPECT_EQ(selfPlay(kMinElo, 40, true), ruled);
}

TEST(StrengthLevel, TheLowestLevelDepartsFromTheFullSearch) {
  // Both search alike; the full engine plays the search's best, so every
  // move of the weak one that differs is a slip.
  Engine full{Output([](std::string_view) {})};
  Engine weak{Output([](std::string_view) {})};
  weak.configure(levelSettings(kMinElo, false));
  int differ = 0;
  for (int i = 0; i < 30; ++i) {
    SearchLimits limits = budgetOnly(100.0f);
    limits.maxDepth = 1;
    limits = weak.forPlay(limits);
    const auto fromWeak = weak.playEngineMove(limits);
    ASSERT_TRUE(fromWeak);
    limits.choices = 1;
    // The full engine follows the weak one's game and says what it would play.
    const auto fromFull = full.playEngineMove(limits);
    ASSERT_TRUE(fromFull);
    differ += *fromFull != *fromWeak;
    full.takeBack(1);
    ASSERT_TRUE(full.playUserMove(*fromWeak));
  }
  EXPECT_GT(differ, 3);
}

// A level above the default search's top plays the strong search whether
// its option is on or not, and only the move searched for play is capped.
TEST(StrengthLevel, TheStrongLevelsPlayTheStrongSearch) {
  for (const bool option : {false, true}) {
    Engine engine{Output([](std::string_view) {})};
    Settings settings = levelSettings(1970, false);
    settings.strongSearch = option;
    engine.configure(settings);
    EXPECT_NE(dynamic_cast<StrongSearcher*>(&engine.searcher()), nullptr) << option;
    EXPECT_EQ(engine.forPlay(SearchLimits{}).nodes, strengthSettings(1970).nodes);
    settings.elo = kDefaultSearchMaxElo;
    engine.configure(settings);
    EXPECT_NE(dynamic_cast<AlphaBetaNegamaxSearcher*>(&engine.searcher()), nullptr) << option;
    settings.elo = kMaxElo;
    engine.configure(settings);
    EXPECT_NE(dynamic_cast<StrongSearcher*>(&engine.searcher()), nullptr) << option;
    EXPECT_EQ(engine.forPlay(SearchLimits{}), SearchLimits{});
  }
}

// However shallow it searches, a level plays a mate in one, by either rules.
TEST(StrengthLevel, AMateInOneIsAlwaysPlayed) {
  const struct {
    const char* fen;
    const char* mate;
  } cases[] = {
      {"r1bq1knr/2ppb1pp/p1p2p2/4N2Q/4P3/2N5/PPPP1PPP/R1B1K2R w KQ - 2 8", "h5f7"},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4"},
      {"7k/8/5K2/6Q1/8/8/8/8 w - - 0 1", "g5g7"},
  };
  for (const int elo : {kMinElo, 600, 700, kDefaultSearchMaxElo + 1, 1770, 1970, kMaxElo}) {
    for (const bool rules : {false, true}) {
      for (const auto& c : cases) {
        Engine engine{Output([](std::string_view) {})};
        engine.configure(levelSettings(elo, rules));
        ASSERT_TRUE(engine.setPosition(c.fen));
        SearchLimits limits = budgetOnly(100.0f);
        limits.maxDepth = 3;
        // Several draws of the level's slips, one after the other.
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(engine.playEngineMove(engine.forPlay(limits)), c.mate)
              << c.fen << " at " << elo << (rules ? " by the full rules" : "");
          engine.takeBack(1);
        }
      }
    }
  }
}

// The mate in one a level always plays is one of the moves the search may
// play.
TEST(StrengthLevel, TheMateInOneIsAmongTheSearchMoves) {
  const char* fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  const struct {
    std::vector<const char*> searchMoves;
    std::vector<const char*> played;  // any of these
  } cases[] = {
      {{"d1d7", "g2g3"}, {"d1d7", "g2g3"}},
      {{"g2g3"}, {"g2g3"}},
      {{"g2g3", "d1d8"}, {"d1d8"}},
      {{}, {"d1d8"}},
  };
  for (const bool rules : {false, true}) {
    for (const auto& c : cases) {
      Engine engine{Output([](std::string_view) {})};
      engine.configure(levelSettings(kMinElo, rules));
      ASSERT_TRUE(engine.setPosition(fen));
      SearchLimits limits = budgetOnly(100.0f);
      limits.maxDepth = 1;
      for (const char* text : c.searchMoves) {
        limits.searchMoves.push_back(engine.game().generatedMove(text));
      }
      for (int i = 0; i < 4; ++i) {
        const auto move = engine.playEngineMove(engine.forPlay(limits));
        ASSERT_TRUE(move);
        EXPECT_NE(std::find(c.played.begin(), c.played.end(), *move), c.played.end())
            << *move << (rules ? " by the full rules" : "");
        engine.takeBack(1);
      }
    }
  }
}

}  // namespace
}  // namespace tolvarine
