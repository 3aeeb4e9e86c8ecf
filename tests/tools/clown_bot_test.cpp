// The bot against the clown in the real level: careless, it walks into the
// clown's sight at objective 9 and is caught (exit code 4) and the failure
// screen shows; wary, the same road is cleared. (The ten objectives with the
// clown active run as the bot_beats_the_clown_N ctests.)
#include <gtest/gtest.h>

#include "game/level/gameplay.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"
#include "tools/autoplay/bot.hpp"

using namespace engine;
using gametest::GameWorld;
using tools::Bot;

namespace {

struct Level : GameWorld {
  explicit Level(int objective) {
    storeValue(std::string(game::progress::kInit), 1);
    storeValue(std::string(game::progress::kLevelNo), objective);
    EXPECT_TRUE(load(1));
  }
  void play(Bot& bot, double seconds) {
    stepUntil(
        [&] {
          bot.afterFrame(rt);
          return bot.finished();
        },
        static_cast<int>(seconds * 60));
  }
};

// Objective number 8: from the back door through the hall to the gates, the
// clown on the drive.
TEST(BotAndClown, ACarelessBotWalksIntoItsSightAndIsCaught) {
  Level w(8);
  Bot bot(Bot::Config{.wary = false});
  w.play(bot, 120);
  ASSERT_TRUE(bot.finished());
  EXPECT_EQ(bot.outcome(), Bot::Outcome::Caught) << bot.reason();
  EXPECT_EQ(bot.exitCode(), 4);
  // The player's capture runs on to the level's failure screen.
  auto* level = w.find<game::gameplay>();
  ASSERT_TRUE(w.stepUntil([&] { return level->failedScreen->activeInHierarchy(); }, 60 * 6) <
              60 * 6)
      << "no failure screen";
}

TEST(BotAndClown, AWaryBotClearsTheSameRoad) {
  Level w(8);
  Bot bot;
  w.play(bot, 200);
  EXPECT_EQ(bot.outcome(), Bot::Outcome::Cleared) << bot.reason();
  EXPECT_FALSE(w.find<game::c>()->failed);
}

}  // namespace
