// The clown drawn for real (GL ES 3 under Xvfb or SDL's offscreen driver), at
// the fixed frame delta: patrolling the ward corridor in the player's torch
// light, the alarm cinematic, the catch, and the F3 overlay. Each picture must
// be readable (neither black nor blown out). With CLOWN_SHOTS set to a
// folder the pictures are kept there as clown-<name>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/platform_sdl.hpp"
#include "engine/core/debug_draw.hpp"
#include "engine/render/render_service.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/game/clown/clown_world.hpp"
#include "tests/game/support/game_window.hpp"

using namespace engine;
using clowntest::ClownWorld;
using game::aiBehaviour;

namespace {

double meanLuma(const rendertest::Image& img) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  return img.width > 0 ? sum / (static_cast<double>(img.width) * img.height) : 0;
}

using gametest::openGameWindow;

class Pictures {
 public:
  Pictures(ClownWorld& w, std::shared_ptr<Platform> window) : w(w), window(std::move(window)) {
    const char* keep = std::getenv("CLOWN_SHOTS");
    dir = keep ? keep : tmp.path();
    std::filesystem::create_directories(dir);
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) {
      w.step();
      window->present();
    }
  }
  template <class F>
  bool stepUntil(double seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      step(1);
    }
    return done();
  }
  // One more frame, kept as clown-<name>.png; its mean luma.
  double shoot(const std::string& name) {
    const std::string path = dir + "/clown-" + name + ".png";
    w.rt.services().require<render::RenderService>().requestScreenshot(path);
    step(1);
    const double luma = meanLuma(rendertest::readPng(path));
    std::printf("%-10s mean luma %5.1f  %s\n", name.c_str(), luma, path.c_str());
    return luma;
  }

 private:
  ClownWorld& w;
  std::shared_ptr<Platform> window;
  testsupport::TempDir tmp;
  std::string dir;
};

TEST(ClownPictures, PatrolAlarmCatchAndTheOverlay) {
  std::string why;
  bool broken = false;
  auto window = openGameWindow(why, broken);
  if (!window) {
    if (broken) FAIL() << why;
    GTEST_SKIP() << why;
  }
  ClownWorld w(2, window, 3);  // the torch in hand
  Pictures shots(w, window);
  w.clown->audioRange = 0;

  // The patrol: the clown walks west down the ward corridor, the player
  // follows it at a distance with the torch (behind it: not seen).
  w.putClown({-10, 0, 1.3f}, -90);
  w.putPlayer({-8.6f, 0, 1.6f}, -90);
  w.clown->state = aiBehaviour::Patrol;
  ASSERT_TRUE(shots.stepUntil(6, [&] { return w.clown->transform().position().x < -14; }));
  EXPECT_GT(shots.shoot("patrol"), 4.0);
  // The clown's part of F3: cone, hearing circle, eye ray, its path and its
  // line of text (colliders and the mesh left out of the picture).
  w.clown->audioRange = 7;
  DebugDraw& dd = w.rt.services().require<DebugDraw>();
  for (DebugCategory c : {DebugCategory::Sight, DebugCategory::Paths, DebugCategory::Game})
    dd.setEnabled(c, true);
  shots.step(31);  // a check with the ray drawn
  EXPECT_GT(shots.shoot("overlay"), 4.0);
  dd.setAll(false);
  w.clown->audioRange = 0;

  // The alarm: the clown turns back at the corridor's end and sees the player.
  w.putPlayer({-12, 0, 1.3f}, -90);
  w.clown->state = aiBehaviour::standingIdle;
  w.putClown({-21, 0, 1.3f}, 90);
  ASSERT_TRUE(shots.stepUntil(2, [&] { return w.clown->cinematicRunning(); }));
  shots.step(90);
  EXPECT_GT(shots.shoot("alarm"), 6.0) << "the cinematic is too dark to read";

  // The catch: the yell and its light, the player's view turned to the clown.
  ASSERT_TRUE(shots.stepUntil(10, [&] { return w.clown->state == aiBehaviour::Yelling; }));
  shots.step(80);
  EXPECT_GT(shots.shoot("catch"), 6.0);
}

}  // namespace
