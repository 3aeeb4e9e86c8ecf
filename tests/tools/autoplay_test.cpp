// The bot in the real game scene, through the same touch inputs a player
// has; and the map drawn from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/ui/input.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"
#include "tests/support/test_world.hpp"
#include "tools/autoplay/bot.hpp"
#include "tools/autoplay/map.hpp"

using namespace engine;
using gametest::GameWorld;
using tools::Bot;

namespace {

int runBot(GameWorld& w, Bot& bot, int maxFrames) {
  return w.stepUntil(
      [&] {
        bot.afterFrame(w.rt);
        return bot.finished();
      },
      maxFrames);
}

}  // namespace

TEST(Autoplay, TapsFromAFreshMenuIntoObjectiveOne) {
  GameWorld w;
  ASSERT_TRUE(w.load(0));
  Bot bot;
  w.stepUntil(
      [&] {
        bot.afterFrame(w.rt);
        return bot.playing();
      },
      60 * 30);
  ASSERT_TRUE(bot.playing()) << "the bot never got past the menu and the objective panel";
  auto* level = w.find<game::gameplay>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->level, 0);
  EXPECT_FALSE(level->objectivesPanel->activeInHierarchy());
  auto* player = w.find<game::c>();
  EXPECT_TRUE(player->GameplayPanel->activeInHierarchy());
  // Playing: the captured mouse may turn the view now.
  EXPECT_TRUE(w.input().mouseLookAllowed());
}

TEST(Autoplay, WalksFromTheCafeteriaToTheBackDoorAndOpensIt) {
  GameWorld w;
  w.storeValue(std::string(game::progress::kInit), 1);
  w.storeValue(std::string(game::progress::kLevelNo), 4);
  ASSERT_TRUE(w.load(1));
  // The walk is what this shows: the clown stands aside.
  w.find<game::aiBehaviour>()->setEnabled(false);
  Bot bot(Bot::Config{.timeLimit = 60, .tourWhenBlocked = true});
  runBot(w, bot, 60 * 70);
  ASSERT_TRUE(bot.finished());
  EXPECT_EQ(bot.outcome(), Bot::Outcome::Cleared) << bot.reason();
  EXPECT_GT(bot.distanceWalked(), 8.0f);
}

TEST(Autoplay, MapOfTheGameSceneIsWrittenAndAnEmptySceneIsRefused) {
  testsupport::TempDir dir;
  GameWorld w;
  ASSERT_TRUE(w.load(1));
  w.step(2);
  const std::string file = dir.path() + "/map.png";
  ASSERT_TRUE(tools::writeMap(w.scene(), file, {{0, 0, 0}, {2, 0, 0}}));
  EXPECT_GT(std::filesystem::file_size(file), 10000u);

  LogCapture log;
  Scene empty(w.rt.ctx(), "empty");
  EXPECT_FALSE(tools::writeMap(empty, dir.path() + "/none.png"));
  EXPECT_TRUE(log.containsSubstring("no geometry"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/none.png"));
}
