// A real window and GL renderer for the tests that draw, on whatever this
// machine offers: the X display when there is one (xvfb-run gives one), else
// SDL's offscreen driver (EGL, no X at all). Where neither gives a GL context
// the tests skip, saying why.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform_sdl.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace rendertest {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
// Reads a PNG; empty on failure.
Image readPng(const std::string& path);

class GlWindow {
 public:
  // Opens 1280 x 720 without vsync; `reason` says why not when it cannot,
  // `broken` tells a renderer defect (fail) from a machine without GL (skip).
  bool open(std::string& reason, bool& broken);
  // Loads a scene file (relative to assets/) into the runtime.
  bool loadScene(const std::string& file, std::string& error);
  // Draws and presents `frames` frames of 1/60 s.
  void step(int frames = 1);
  // Draws one more frame and returns its picture, also kept at `path`.
  Image shoot(const std::string& path);

  engine::Runtime rt;
  std::shared_ptr<engine::Platform> platform;
  std::shared_ptr<engine::render::GlRenderer> renderer;
  std::shared_ptr<engine::scene::SceneManager> scenes;
};

}  // namespace rendertest

// Opens `window` and loads `scene` (relative to assets/) into it, or ends the
// calling test: a failure for a renderer defect or a scene that does not
// load, a skip on a machine without GL. For a test body or a fixture's SetUp.
#define OPEN_WINDOW_WITH_SCENE(window, scene)                         \
  do {                                                                \
    std::string openWhy;                                              \
    bool openBroken = false;                                          \
    if (!(window).open(openWhy, openBroken)) {                        \
      if (openBroken) FAIL() << openWhy;                              \
      GTEST_SKIP() << openWhy;                                        \
    }                                                                 \
    std::string loadError;                                            \
    ASSERT_TRUE((window).loadScene((scene), loadError)) << loadError; \
  } while (false)
