#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

// The slice at objective 4, the objective panel closed, the clown far away.
struct Walker : GameWorld {
  Walker() {
    useSlice();
    storeValue("LevelNo", 4);
    EXPECT_TRUE(load(1));
    step();
    find<game::gameplay>()->startGame();
    player = find<game::c>();
    object("/Clown")->transform().setPosition({25, 0, 25});
    step();
  }
  void hold(Vec2 v) { holdStick(v); }
  void release() { releaseStick(); }
  game::c* player = nullptr;
};

}  // namespace

TEST(Walking, SpeedsFollowTheStickAndSprintMode) {
  struct Case {
    Vec2 stick;
    bool sprint;
    float expectedSpeed;  // in moveSpeed units
  };
  // Full ahead in sprint: x = 2 and speedBoost 1.2, so 2.4; just under half ahead in
  // sprint: x = 0.98, no boost (the boost needs x above 1).
  for (Case k : {Case{{0, 1}, false, 1.0f}, Case{{0, 1}, true, 2.4f}, Case{{0, 0.49f}, true, 0.98f},
                 Case{{0, -1}, false, 0.5f}, Case{{0, -1}, true, 0.5f}, Case{{1, 0}, true, 1.0f}}) {
    Walker w;
    if (k.sprint) w.player->toggleSprint();
    w.hold(k.stick);
    Vec3 from = w.object("/Player")->transform().position();
    w.stepSeconds(1.0);
    Vec3 to = w.object("/Player")->transform().position();
    float speed = glm::length(Vec2(to.x - from.x, to.z - from.z)) / w.player->moveSpeed;
    EXPECT_NEAR(speed, k.expectedSpeed, 0.08f)
        << "stick " << k.stick.x << "," << k.stick.y << (k.sprint ? " sprint" : "");
  }
}

TEST(Walking, SprintDrainsStaminaThenRefillsThreeSecondsAfterStopping) {
  Walker w;
  w.player->toggleSprint();
  EXPECT_TRUE(w.object("/HUD/GameplayPanel/StaminaBar")->activeSelf());
  w.hold({0, 1});
  w.stepSeconds(2.0);
  // 0.1 every 0.1 s while moving with boost 2: about 20 steps down from 10.
  EXPECT_NEAR(w.player->stamina(), 8.0f, 0.25f);
  auto* fill = w.object("/HUD/GameplayPanel/StaminaBar/Fill")->getComponent<ui::Image>();
  EXPECT_NEAR(fill->fillAmount, w.player->stamina() / w.player->maxStamina, 1e-5);
  w.release();
  float still = w.player->stamina();
  w.stepSeconds(2.9);
  EXPECT_NEAR(w.player->stamina(), still, 0.01f) << "nothing for the first 3 s";
  w.stepSeconds(0.6);
  // then 0.1 every 0.05 s: 2 units a second.
  EXPECT_GT(w.player->stamina(), still + 0.6f);
  w.stepSeconds(3);
  EXPECT_NEAR(w.player->stamina(), 10.0f, 0.11f);
}

// Mends: the bar shows stamina against the ceiling (it divided by 10), and
// switching sprint off stops the drain at once (it ran on until a still moment).
TEST(Walking, TheBarFollowsTheCeilingAndSprintOffStopsTheDrain) {
  Walker w;
  w.player->maxStamina = 20;
  w.player->toggleSprint();
  w.hold({0, 1});
  w.stepSeconds(1.0);
  auto* fill = w.object("/HUD/GameplayPanel/StaminaBar/Fill")->getComponent<ui::Image>();
  EXPECT_NEAR(fill->fillAmount, w.player->stamina() / 20, 1e-5);
  w.player->toggleSprint();
  EXPECT_FALSE(w.player->drainScheduled());
  const float left = w.player->stamina();
  w.stepSeconds(1.0);
  EXPECT_NEAR(w.player->stamina(), left, 1e-4f) << "walking on, nothing drains";
}

TEST(Walking, RunningOutOfStaminaDropsToWalkingPace) {
  Walker w;
  w.player->toggleSprint();
  w.hold({0, 1});
  w.stepSeconds(10.5);
  EXPECT_LE(w.player->stamina(), 0.0f + 1e-4f);
  w.step();
  EXPECT_EQ(w.player->sprintBoostNow(), 1.0f) << "sprint mode stays on, the boost does not";
  EXPECT_TRUE(w.player->sprinting);
  EXPECT_NEAR(w.player->forwardInput(), 1.0f, 1e-3);
}

TEST(Walking, FootstepsFollowThePace) {
  struct Case {
    Vec2 stick;
    bool sprint;
    // Seconds between steps: 1 / r, r the length of (x, y), 1.1 times when
    // running (mend: the signed sum |x + y| slowed a diagonal run to 1 s).
    double interval;
  };
  // Forward-left in sprint: x = 2 * 0.7, y = -0.7, r = 1.1 * 1.565 = 1.72.
  for (Case k : {Case{{0, 1}, false, 1.0}, Case{{0, 1}, true, 1.0 / 2.2},
                 Case{{0.5f, -0.5f}, false, 1.0}, Case{{-0.7f, 0.7f}, true, 1.0 / 1.722}}) {
    Walker w;
    if (k.sprint) w.player->toggleSprint();
    auto* feet = w.object("/Player/FootSteps")->getComponent<audio::AudioSource>();
    w.hold(k.stick);
    int plays = 0;
    double last = -1;
    for (int f = 0; f < 240; ++f) {
      double t = feet->time();
      if (feet->isPlaying() && (last < 0 || t < last)) ++plays;
      last = feet->isPlaying() ? t : -1;
      w.step();
    }
    // 4 s of walking: one step at once, then one per interval.
    EXPECT_NEAR(plays, 1 + static_cast<int>(4.0 / k.interval), 1) << k.stick.x << "," << k.stick.y;
  }
}

TEST(Walking, CrouchingSilencesTheFootsteps) {
  Walker w;
  w.player->crouching = true;
  w.hold({0, 1});
  w.step();
  EXPECT_EQ(w.object("/Player/FootSteps")->getComponent<audio::AudioSource>()->volume, 0.0f);
}

TEST(ClownNearness, DarkensTheViewOnTheSameFloorOnly) {
  struct Case {
    Vec3 clown;
    float alpha;
    bool screech;
  };
  // 7.5 m away on the same floor: (15 - 7.5) / 15 = 0.5. Two metres away but three up: nothing.
  for (Case k : {Case{{7.5f, 0, 0}, 0.5f, true}, Case{{2, 3, 0}, 0.0f, false},
                 Case{{16, 0, 0}, 0.0f, false}}) {
    Walker w;
    Vec3 me = w.object("/Player")->transform().position();
    w.object("/Clown")->transform().setPosition(me + k.clown);
    w.step(2);
    EXPECT_NEAR(w.object("/HUD/GameplayPanel/Threat")->getComponent<ui::Image>()->color.a, k.alpha,
                0.02f);
    EXPECT_EQ(w.object("/Player/Screech")->getComponent<audio::AudioSource>()->enabled(),
              k.screech);
  }
}

TEST(Walking, DesktopKeysWalkSprintWhileShiftIsHeldAndPause) {
  Walker w;
  auto key = [&](ui::Key k, bool down) {
    w.input().post(ui::InputEvent::keyEvent(k, down));
    w.step();
  };
  auto speedOverASecond = [&] {
    Vec3 from = w.object("/Player")->transform().position();
    w.stepSeconds(1.0);
    Vec3 to = w.object("/Player")->transform().position();
    return glm::length(Vec2(to.x - from.x, to.z - from.z)) / w.player->moveSpeed;
  };
  key(ui::Key::W, true);
  EXPECT_NEAR(speedOverASecond(), 1.0f, 0.08f) << "W walks as a full stick ahead";
  key(ui::Key::LeftShift, true);
  EXPECT_TRUE(w.player->sprinting);
  EXPECT_NEAR(speedOverASecond(), 2.4f, 0.1f);
  key(ui::Key::LeftShift, false);
  EXPECT_FALSE(w.player->sprinting) << "letting go of Shift ends the sprint";
  key(ui::Key::W, false);

  key(ui::Key::Escape, true);
  key(ui::Key::Escape, false);
  EXPECT_TRUE(w.object("/HUD/PauseScreen")->activeSelf());
  EXPECT_EQ(w.rt.clock().timeScale(), 0.0f);
  EXPECT_FALSE(w.input().mouseLookAllowed()) << "a paused game frees the mouse";
  key(ui::Key::Escape, true);
  key(ui::Key::Escape, false);
  EXPECT_FALSE(w.object("/HUD/PauseScreen")->activeSelf());
  EXPECT_EQ(w.rt.clock().timeScale(), 1.0f);
}
