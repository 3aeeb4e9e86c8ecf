// The bot in the real game scene, through the same touch inputs a player
// has; and the map drawn from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/input.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"
#include "tests/support/test_world.hpp"
#include "tools/autoplay/bot.hpp"
#include "tools/autoplay/map.hpp"
#include "tools/autoplay/walker.hpp"

using namespace engine;
using gametest::GameWorld;
using tools::Bot;
using tools::Walker;

namespace {

// The bot acts inside the stop condition, so it runs once before the first frame and again after
// each one. The result is the number of frames stepped, and reaching maxFrames is not reported as
// a failure.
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
  // Stops as soon as play begins instead of letting the bot finish its run. The limit of 1800
  // frames is 30 s of game time.
  w.stepUntil(
      [&] {
        bot.afterFrame(w.rt);
        return bot.playing();
      },
      60 * 30);
  ASSERT_TRUE(bot.playing()) << "the bot never got past the menu and the objective panel";
  auto* level = w.find<game::gameplay>();
  ASSERT_NE(level, nullptr);
  // Levels count from 0, so the first objective is level 0.
  EXPECT_EQ(level->level, 0);
  EXPECT_FALSE(level->objectivesPanel->activeInHierarchy());
  auto* player = w.find<game::c>();
  EXPECT_TRUE(player->GameplayPanel->activeInHierarchy());
  // Playing: the captured mouse may turn the view now.
  EXPECT_TRUE(w.input().mouseLookAllowed());
}

TEST(Autoplay, WalksFromTheCafeteriaToTheBackDoorAndOpensIt) {
  GameWorld w;
  // Set after the world is built, because its constructor resets this flag, and before the load.
  game::gameplay::withoutClown = true;
  w.storeValue(std::string(game::progress::kInit), 1);
  w.storeValue(std::string(game::progress::kLevelNo), 4);
  ASSERT_TRUE(w.load(1));
  Bot bot(Bot::Config{.timeLimit = 60});
  // 4200 frames are 70 s of game time, more than the bot's timeLimit of 60. A bot that gets
  // nowhere can thus end by itself and give its reason, instead of being cut off by the frame
  // count.
  runBot(w, bot, 60 * 70);
  ASSERT_TRUE(bot.finished());
  EXPECT_EQ(bot.outcome(), Bot::Outcome::Cleared) << bot.reason();
  EXPECT_EQ(bot.progress().step, 1u) << "the road's one step, done";
  // Makes sure that the step was cleared by really walking there.
  EXPECT_GT(bot.distanceWalked(), 8.0f);
}

// A road whose target the level does not hold stops at once, saying which.
TEST(Autoplay, ARoadStopsWithItsReasonWhenTheTargetIsMissing) {
  GameWorld w;
  // Swaps in the small level, which has no Door_L1, while the stored objective still sends the bot
  // to that door.
  w.useSlice();
  game::gameplay::withoutClown = true;
  w.storeValue(std::string(game::progress::kInit), 1);
  w.storeValue(std::string(game::progress::kLevelNo), 4);
  ASSERT_TRUE(w.load(1));
  Bot bot;
  runBot(w, bot, 60 * 20);
  ASSERT_TRUE(bot.finished());
  EXPECT_EQ(bot.outcome(), Bot::Outcome::Blocked);
  EXPECT_EQ(bot.reason(), "no Door_L1 in the level");
  EXPECT_EQ(bot.progress().failure, bot.reason());
  EXPECT_EQ(bot.exitCode(), 3);
}

namespace {

// The walker on the test level: the slice's open floor, the player's own body.
struct WalkWorld : GameWorld {
  // Follows the order a level needs: scene list, flag and objective before the load, then a frame,
  // startGame() and another frame. The clown is left out so that it cannot disturb a walk.
  WalkWorld() {
    useSlice();
    game::gameplay::withoutClown = true;
    storeValue("LevelNo", 4);
    EXPECT_TRUE(load(1));
    step();
    find<game::gameplay>()->startGame();
    step();
  }
  // Each round steps the world first and then lets the walker react to the new position, so its
  // input counts from the next frame. If the time runs out, the state returned is still Walking;
  // 10 s allows 600 rounds.
  Walker::State walk(Walker& walker, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      step();
      if (walker.update(rt, scene(), static_cast<float>(kDelta)) != Walker::State::Walking) break;
    }
    return walker.state();
  }
  Vec3 at() { return find<game::c>()->object().transform().position(); }
};

}  // namespace

TEST(Walker, ArrivesWithTheJoystickAndTurnsItsEyesOntoAPoint) {
  WalkWorld w;
  Walker walker;
  // About 5.8 m away on the floor, on a slant, so the walker has to steer along both axes.
  const Vec3 goal = w.at() + Vec3(3, 0, 5);
  ASSERT_TRUE(walker.walkTo(w.scene(), goal));
  EXPECT_EQ(w.walk(walker, 10), Walker::State::Arrived);
  // Height is left out; only the distance along the floor counts.
  EXPECT_LT(glm::length(Vec2(w.at().x - goal.x, w.at().z - goal.z)), 0.3f);
  // The point is taken from where the walker now stands, not from the start. It lies at foot
  // level, so both yaw and pitch have to move, within 180 frames or 3 s.
  walker.lookAt(w.at() + Vec3(-2, 0, 0.5f));  // down at the floor, to the left
  for (int i = 0; i < 180 && !walker.aimed(); ++i) {
    w.step();
    walker.update(w.rt, w.scene(), static_cast<float>(GameWorld::kDelta));
  }
  EXPECT_TRUE(walker.aimed());
}

TEST(Walker, NoWayToAPlatformItCannotReach) {
  WalkWorld w;
  Walker walker;
  // The refusal comes from the planning itself: no frame is stepped between this call and the
  // check of the state.
  EXPECT_FALSE(walker.walkTo(w.scene(), {20, 4, 20}));  // the slice's separate platform
  EXPECT_EQ(walker.state(), Walker::State::Stuck);
}

// Something the mesh does not know stands in the way: the walker plans again
// and again, then says it is stuck, and where.
TEST(Walker, HeldBackItPlansAgainThenIsStuck) {
  WalkWorld w;
  Walker walker;
  const Vec3 from = w.at();
  SceneObject& wall = w.scene().createObject("Wall");
  wall.transform().setPosition(from + Vec3(0, 1, 1.2f));
  // The wall reaches 6 m to either side and 2 m up from the player's feet. Its near face is 1.05 m
  // ahead, between the start and the goal at 4 m.
  wall.addComponent<physics::BoxCollider>().setSize({12, 2, 0.3f});
  w.step();
  // Planning still succeeds with the wall standing there; only the walk itself runs into it.
  ASSERT_TRUE(walker.walkTo(w.scene(), from + Vec3(0, 0, 4)));
  EXPECT_EQ(w.walk(walker, 30), Walker::State::Stuck);
  EXPECT_GT(walker.replans(), 3);
  // The reported place must be short of the wall's middle, which shows that the body did not get
  // through.
  EXPECT_LT(walker.stuckAt().z, from.z + 1.2f);
}

TEST(Autoplay, MapOfTheGameSceneIsWrittenAndAnEmptySceneIsRefused) {
  testsupport::TempDir dir;
  GameWorld w;
  ASSERT_TRUE(w.load(1));
  w.step(2);
  const std::string file = dir.path() + "/map.png";
  // The last argument is a short path of two points, 2 m long. The refused call below leaves it
  // out.
  ASSERT_TRUE(tools::writeMap(w.scene(), file, {{0, 0, 0}, {2, 0, 0}}));
  EXPECT_GT(std::filesystem::file_size(file), 10000u);

  // Created after the first map, so only messages from the refused call can satisfy the check.
  LogCapture log;
  // Shares the running world's context but is a separate scene, so the loaded level does not count
  // as its geometry.
  Scene empty(w.rt.ctx(), "empty");
  EXPECT_FALSE(tools::writeMap(empty, dir.path() + "/none.png"));
  EXPECT_TRUE(log.containsSubstring("no geometry"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/none.png"));
}
