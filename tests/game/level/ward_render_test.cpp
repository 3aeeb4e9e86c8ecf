// The Ward drawn for real (GL ES 3 on llvmpipe, under Xvfb or SDL's offscreen
// driver) from each camera spot of its anchors: the picture is neither black
// nor blown out, and the frame stays within the level's draw budget. With
// WARD_SHOTS set to a folder, the pictures are kept there as ward-<spot>.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_object.hpp"
#include "engine/render/gl_renderer.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/game/level/ward_fixture.hpp"

using namespace engine;
using rendertest::GlWindow;
using rendertest::Image;
using wardtest::json;

namespace {

double meanLuma(const Image& img) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  return sum / (static_cast<double>(img.width) * img.height);
}

TEST(WardRender, EveryCameraSpotDrawsAReadablePictureWithinBudget) {
  GlWindow window;
  OPEN_WINDOW_WITH_SCENE(window, "scenes/ward_preview.json");
  std::ifstream in(testsupport::projectRoot() + "/tools/wardgen/ward_anchors.json");
  const json anchors = json::parse(in);
  Scene& scene = *window.rt.world().activeScene();
  SceneObject* cam = scene.findObject("/PreviewCamera");
  ASSERT_NE(cam, nullptr);
  SceneObject* eye = cam->findChild("Eye");
  ASSERT_NE(eye, nullptr);

  const char* keep = std::getenv("WARD_SHOTS");
  testsupport::TempDir tmp;
  const std::string dir = keep ? keep : tmp.path();
  std::filesystem::create_directories(dir);
  int worstCalls = 0;
  int64_t worstTriangles = 0;
  for (const auto& [spot, pose] : anchors["cameras"].items()) {
    const Vec3 r = wardtest::vec(pose["rotation"]);
    cam->transform().setPosition(wardtest::vec(pose["position"]));
    cam->transform().setEulerAngles({0, r.y, 0});
    eye->transform().setLocalEulerAngles({r.x, 0, 0});
    window.step(4);
    // The renderer's own time, averaged over a few frames (a single one is noisy).
    double cpuMs = 0;
    for (int i = 0; i < 8; ++i) {
      window.step(1);
      cpuMs += window.renderer->stats().cpuMs / 8;
    }
    const render::FrameStats stats = window.renderer->stats();
    const Image img = window.shoot(dir + "/ward-" + spot + ".png");
    ASSERT_GT(img.width, 0) << spot;
    const double luma = meanLuma(img);
    std::printf(
        "%-14s %4d draw calls %7lld triangles %3d batches %5.2f ms in the renderer  mean luma "
        "%5.1f\n",
        spot.c_str(), stats.drawCalls, static_cast<long long>(stats.triangles), stats.batches,
        cpuMs, luma);
    // Night, but something to see; never a white-out.
    EXPECT_GT(luma, 6.0) << spot << ": too dark to read";
    EXPECT_LT(luma, 110.0) << spot;
    worstCalls = std::max(worstCalls, stats.drawCalls);
    worstTriangles = std::max(worstTriangles, stats.triangles);
  }
  RecordProperty("worstDrawCalls", worstCalls);
  EXPECT_LT(worstCalls, 300);
  EXPECT_LT(worstTriangles, 120000);  // shadow pass included
}

}  // namespace
