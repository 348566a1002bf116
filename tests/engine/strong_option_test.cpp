/*
 * Drives an Engine in process to check which searcher its settings select, how Hash sizes the
 * strong searcher's table and what Clear Hash does to the next search. The tests change options by
 * name, then inspect the engine's current searcher by its dynamic type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "search/alpha_beta_negamax_searcher.h"
#include "search/strong_searcher.h"

namespace tolvarine {
namespace {

class StrongOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::internal::CaptureStdout();
    engine = std::make_unique<Engine>();
    ::testing::internal::GetCapturedStdout();
  }
  // The lookup is dereferenced at once, so `name` must be an option findUciOption knows.
  void set(const char* name, const char* value) { engine->setOption(*findUciOption(name), value); }
  // Null while another searcher is in use. Ask again after each option change, since a change can
  // replace the searcher.
  StrongSearcher* strong() { return dynamic_cast<StrongSearcher*>(&engine->searcher()); }

  std::unique_ptr<Engine> engine;
};

TEST_F(StrongOptionTest, ChoosesTheSearcherTheSettingsAsk) {
  EXPECT_NE(dynamic_cast<AlphaBetaNegamaxSearcher*>(&engine->searcher()), nullptr);
  set("Strong Search", "true");
  ASSERT_NE(strong(), nullptr);
  EXPECT_TRUE(engine->searcher().fullRules);
  // A level's limits are calibrated on the described search, which then
  // plays by the full rules.
  set("UCI_LimitStrength", "true");
  EXPECT_EQ(strong(), nullptr);
  EXPECT_TRUE(engine->fullRulesInForce());
  set("UCI_LimitStrength", "false");
  EXPECT_NE(strong(), nullptr);
  set("Strong Search", "false");
  EXPECT_EQ(strong(), nullptr);

  const char* argv[] = {"tolvarine", "-strong"};
  Engine switched;
  switched.configure(settingsFromCommandLine(2, argv));
  EXPECT_TRUE(switched.settings().strongSearch);
  EXPECT_NE(dynamic_cast<StrongSearcher*>(&switched.searcher()), nullptr);
}

TEST_F(StrongOptionTest, HashSizesTheTableBeforeAndAfterTheSearchIsBuilt) {
  set("Hash", "2");
  set("Strong Search", "true");
  ASSERT_NE(strong(), nullptr);
  EXPECT_EQ(strong()->table().megabytes(), 2);
  set("Hash", "1");
  EXPECT_EQ(strong()->table().megabytes(), 1);
  // 65536 entries in one megabyte: 16 bytes to an entry.
  EXPECT_EQ(strong()->table().entryCount(), std::size_t{1} << 16);
  set("Hash", "0");
  // Zero leaves the size at 1, never an empty table.
  EXPECT_EQ(engine->settings().hashMegabytes, 1);
}

// Clear Hash between games: the next game's search is a fresh process's.
TEST_F(StrongOptionTest, ClearHashMakesTheNextSearchAsAFreshOne) {
  set("Strong Search", "true");
  SearchLimits limits;
  limits.infinite = true;
  // With no clock to end it, the depth does, so node counts can be compared between runs.
  limits.maxDepth = 8;
  auto search = [&] {
    Board position(engine->game().board());
    ::testing::internal::CaptureStdout();
    engine->searchOnly(position, limits);
    ::testing::internal::GetCapturedStdout();
    return strong()->searchNodes();
  };
  const std::uint64_t fresh = search();
  // The table the first search filled saves nodes, which shows there is something to clear.
  EXPECT_LT(search(), fresh);
  engine->setOption(*findUciOption("Clear Hash"), "");
  EXPECT_EQ(search(), fresh);

  Settings settings = engine->settings();
  // Clear Hash is an action: parsing returns the option but leaves the settings as they were.
  EXPECT_EQ(readSetOption(settings, "name Clear Hash"), findUciOption("Clear Hash"));
  EXPECT_EQ(settings, engine->settings());
}

}  // namespace
}  // namespace tolvarine
