// The game scene drawn for real (GL ES 3 under Xvfb, else SDL's offscreen
// driver; skipped without GL): a trail of footprints to the fuel can, the
// glowing can, the path line, the yard's pier lamp blacking out while the
// figure moves, the failure screen with its countdown and the cleared screen.
// Each picture is checked against the same view without what it shows. With
// OUTCOME_SHOTS set to a folder the pictures are kept there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/app/engine_setup.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/store/settings_store.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/game/support/game_window.hpp"

using namespace engine;
using rendertest::Image;

namespace {

using gametest::difference;
using gametest::GameWindow;
using gametest::mean;

TEST(OutcomePictures, GuidesEffectsAndScreensDrawnInTheWard) {
  GameWindow w;
  std::string why;
  bool broken = false;
  if (!w.open(why, broken, "OUTCOME_SHOTS")) {
    if (broken) FAIL() << why;
    GTEST_SKIP() << "no GL context on this machine: " << why;
  }
  w.rt.services().get<store::SettingsStore>()->setInt("LevelNo", 5);
  w.rt.services().get<store::SettingsStore>()->setInt("diamonds", 100);
  auto load = w.rt.services().get<scene::SceneManager>()->loadScene(1);
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  w.step(1);
  w.level().startGame();
  w.step(2);
  Scene& scene = *w.rt.world().activeScene();

  // The trail, from the upper corridor into the store room.
  SceneObject* fuelCan = scene.findObject("fuelCan");  // objective 6's, in the store room
  ASSERT_NE(fuelCan, nullptr);
  SceneObject& can = *fuelCan;
  w.pose({-12, 4, 1.3f}, -90, 28);
  const Image before = w.shoot("corridor-before-trail");
  game::mark(can);
  w.level().EnableFootSteps();
  w.step(20);
  const Image trail = w.shoot("trail-to-fuel-can");
  EXPECT_GT(difference(before, trail, 0.1f, 0.45f, 0.9f, 1.0f), 1.0)
      << "footprints on the corridor floor";

  // The can, glowing: its pulse from bright to dim, 0.9 s apart.
  w.pose({-17, 4, -2.6f}, 218, 22);
  w.step(2);
  const Image glow1 = w.shoot("glowing-can");
  w.step(9);
  const Image glow2 = w.shoot("glowing-can-dim");
  EXPECT_GT(difference(glow1, glow2), 0.05) << "the can's glow changes";

  // The path line of objective 4's second guide, in the balcony room.
  w.pose({13, 4, 4}, 27, 18);
  const Image room = w.shoot("balcony-room");
  w.level().NewFootStepsBtnEnable();
  w.step(13);
  const Image line = w.shoot("path-line");
  EXPECT_GT(difference(room, line, 0.2f, 0.3f, 0.8f, 1.0f), 0.3) << "the line on the floor";

  // The yard's pier lamp, lit with the figure by the gates, then dark.
  SceneObject* lampLight = scene.findObject("/Yard/Lamps/PierLamp_East/Light");
  ASSERT_NE(lampLight, nullptr);
  auto* light = lampLight->getComponent<render::Light>();
  w.pose({-3.2f, 0.1f, -19.5f}, 160, 5);
  for (int i = 0; i < 120 && light->intensity != 1.0f; ++i) w.step(1);
  const Image lit = w.shoot("yard-lamp-lit");
  for (int i = 0; i < 120 && light->intensity != 0.0f; ++i) w.step(1);
  const Image dark = w.shoot("yard-lamp-blacked-out");
  EXPECT_GT(difference(lit, dark), 0.3) << "the lamp's light and the figure";

  // Caught: the failure screen, 1.5 s into its countdown.
  w.player().failed = true;
  w.step(42);
  w.step(15);
  const Image failed = w.shoot("failure-screen");
  EXPECT_GT(mean(failed, 0), mean(failed, 2) * 1.2) << "a red screen";
  w.level().secondChanceDiamonds();
  w.step(3);

  // Cleared, after the counters and the gems' flight.
  w.level().cleared();
  w.step(31);
  const Image cleared = w.shoot("cleared-screen");
  const double card = (mean(cleared, 0, 0.35f, 0.35f, 0.65f, 0.65f) +
                       mean(cleared, 1, 0.35f, 0.35f, 0.65f, 0.65f)) /
                      2;
  const double edge = (mean(cleared, 0, 0, 0, 0.1f, 1) + mean(cleared, 1, 0, 0, 0.1f, 1)) / 2;
  EXPECT_GT(card, edge) << "the card stands out of the dimmed view";
}

}  // namespace
