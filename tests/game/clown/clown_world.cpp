/*
 * Loads the level and places its actors directly, so a case starts from a known position. The
 * constructor looks up the clown, player and agent, and the other helpers work through those
 * pointers.
 */
#include "tests/game/clown/clown_world.hpp"

#include <gtest/gtest.h>

#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"

namespace clowntest {

using namespace engine;

ClownWorld::ClownWorld(int objective, std::shared_ptr<Platform> window, int light)
    : GameWorld({}, std::move(window)) {
  // The light and objective are set before load(1), so they are already in place while the level
  // starts.
  game::SceneLoadewr::lightEquipped = light;
  storeValue("LevelNo", objective);
  EXPECT_TRUE(load(1));
  step();
  // Play as after the objective panel, but the cases set the clown's state
  // themselves: the level's own start of the patrol is called off.
  if (auto* level = find<game::gameplay>()) {
    level->startGame();
    level->cancelInvoke("begin");
  }
  clown = find<game::aiBehaviour>();
  player = find<game::c>();
  agent = clown ? clown->Nav.get() : nullptr;
  EXPECT_NE(clown, nullptr);
  EXPECT_NE(player, nullptr);
  step();
}

void ClownWorld::putPlayer(const Vec3& at, float yaw) {
  player->transform().setPositionAndRotation(at, quatFromEuler({0, yaw, 0}));
  step();
}

// Runs no frame, unlike putPlayer; dropping the old path keeps the agent from walking on to its
// former destination after the warp.
void ClownWorld::putClown(const Vec3& at, float yaw) {
  clown->state = game::aiBehaviour::standingIdle;
  agent->resetPath();
  agent->warp(at);
  clown->transform().setRotation(quatFromEuler({0, yaw, 0}));
}

void ClownWorld::deafAndBlind() {
  clown->visualRange = 0;
  clown->audioRange = 0;
}

bool ClownWorld::nextCheck() {
  // Only a strictly later time counts, so a check made before the call never satisfies the wait.
  const double before = clown->lastPerception().time;
  return stepFor(1.0, [&] { return clown->lastPerception().time > before; });
}

void ClownWorld::hideIn(const std::string& path) {
  player->otherObject = Ref<SceneObject>(object(path));
  player->hide();
  step(2);
}

}  // namespace clowntest
