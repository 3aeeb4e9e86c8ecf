// Culling by areas and portals never hides what can be seen: the Ward drawn
// for real (GL ES 3 on llvmpipe) from every camera spot of its anchors and
// from the awkward places (in a doorway, on the stairs, under the stair hole,
// at a window, in front of a closed door) is the same picture with culling
// by areas as with the frustum alone (but for hairline cracks, see differ()),
// and costs fewer triangles where walls stand in the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_registry.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/game/level/ward_fixture.hpp"

using namespace engine;
using rendertest::GlWindow;
using rendertest::Image;

namespace {

struct Pose {
  std::string name;
  Vec3 eye;
  float yaw, pitch;
};

std::vector<Pose> poses() {
  std::ifstream in(testsupport::projectRoot() + "/tools/wardgen/ward_anchors.json");
  const wardtest::json anchors = wardtest::json::parse(in);
  std::vector<Pose> out;
  for (const auto& [spot, pose] : anchors["cameras"].items()) {
    const Vec3 r = wardtest::vec(pose["rotation"]);
    out.push_back({spot, wardtest::vec(pose["position"]), r.y, r.x});
  }
  // Where a portal is nearly under the eye, or seen edge on.
  const std::vector<Pose> awkward = {
      {"in the ward room doorway", {-14.28f, 1.6f, 0.0f}, 10, 5},
      {"in the hall's opening to the east corridor", {4.0f, 1.6f, 1.3f}, 80, 0},
      {"down the west stairs", {-6.9f, 5.6f, 0.4f}, 180, 30},
      {"up through the stair hole", {-6.9f, 2.6f, -3.5f}, 0, -45},
      {"at the corridor window, out", {-23.6f, 1.6f, 1.3f}, -90, 0},
      {"a window seen edge on", {-23.0f, 1.6f, -7.7f}, 88, 0},
      {"the front from the yard", {-2.0f, 1.6f, -14.0f}, 0, -5},
      // Rooms seen through several windows each.
      {"the front from across the yard", {-13.0f, 1.6f, -23.0f}, 28, 2},
      {"the east landing, down the stairs", {22.9f, 5.6f, 9.2f}, 180, 35},
      {"before the closed ward door", {-9.2f, 1.6f, 1.3f}, 90, 0},
      {"the back door from the yard", {6.0f, 1.6f, 13.0f}, 180, 0},
  };
  out.insert(out.end(), awkward.begin(), awkward.end());
  return out;
}

// How two pictures differ, in the 427 x 240 picture's own pixels (3 x 3
// window pixels each at 1280 x 720): how many differ, and how many of those
// have a differing neighbour to the right, below and diagonally, i.e. form
// a patch of 2 x 2 or more.
//
// Why not byte for byte: the vertex snap leaves hairline cracks where
// surfaces meet, one picture pixel wide, and what shows through a crack in
// a wall is whatever lies behind it, which culling may rightly leave out.
// A surface culled by mistake is never that thin where it is seen.
struct Difference {
  int pixels = 0;
  int patches = 0;
};

Difference differ(const Image& a, const Image& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) return {-1, -1};
  const int w = a.width / 3, h = a.height / 3;
  std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t *p = a.at(x * 3 + 1, y * 3 + 1), *q = b.at(x * 3 + 1, y * 3 + 1);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
        mask[static_cast<size_t>(y) * w + x] = 1;
        ++d.pixels;
      }
    }
  auto at = [&](int x, int y) { return mask[static_cast<size_t>(y) * w + x] != 0; };
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x)
      if (at(x, y) && at(x + 1, y) && at(x, y + 1) && at(x + 1, y + 1)) ++d.patches;
  return d;
}

std::string fileName(std::string name) {
  for (char& c : name)
    if (c == ' ' || c == ',' || c == '\'') c = '-';
  return name;
}

// The preview scene in a window, its camera put where a pose says, each
// pose shot twice: with a culling switch on and off.
class WardCulling : public ::testing::Test {
 protected:
  void SetUp() override {
    OPEN_WINDOW_WITH_SCENE(window, "scenes/ward_preview.json");
    Scene& scene = *window.rt.world().activeScene();
    cam = scene.findObject("/PreviewCamera");
    ASSERT_NE(cam, nullptr);
    eye = cam->findChild("Eye");
    ASSERT_NE(eye, nullptr);
    const char* keep = std::getenv("WARD_SHOTS");
    dir = keep ? keep : tmp.path();
  }

  struct Shots {
    Image on, off;
    int64_t onTriangles = 0, offTriangles = 0;
  };
  Shots shoot(const Pose& p, bool& culling, const std::string& onName, const std::string& offName) {
    cam->transform().setPosition(p.eye);
    cam->transform().setEulerAngles({0, p.yaw, 0});
    eye->transform().setLocalEulerAngles({p.pitch, 0, 0});
    const std::string file = fileName(p.name);
    Shots s;
    culling = true;
    window.step(3);
    s.on = window.shoot(dir + "/" + onName + "-" + file + ".png");
    s.onTriangles = window.renderer->stats().triangles;
    culling = false;
    window.step(3);
    s.off = window.shoot(dir + "/" + offName + "-" + file + ".png");
    s.offTriangles = window.renderer->stats().triangles;
    culling = true;
    return s;
  }
  render::RenderRegistry& registry() { return render::RenderRegistry::of(window.rt.ctx()); }

  GlWindow window;
  SceneObject* cam = nullptr;
  SceneObject* eye = nullptr;
  testsupport::TempDir tmp;
  std::string dir;
};

TEST_F(WardCulling, EveryPoseLooksTheSameWithAndWithoutAreas) {
  render::RenderRegistry& reg = registry();
  ASSERT_FALSE(reg.areas.empty()) << "the Ward has no areas";
  int64_t culled = 0, all = 0;
  for (const Pose& p : poses()) {
    const Shots s = shoot(p, reg.areaCulling, "areas", "frustum");
    ASSERT_GT(s.on.width, 0) << p.name;
    const Difference d = differ(s.on, s.off);
    EXPECT_EQ(d.patches, 0) << p.name << ": culling hid a surface";
    EXPECT_LT(d.pixels, 100) << p.name << ": more than the cracks differ";
    std::printf("%-44s %6lld triangles with areas, %6lld by the frustum alone, %3d pixels differ\n",
                p.name.c_str(), static_cast<long long>(s.onTriangles),
                static_cast<long long>(s.offTriangles), d.pixels);
    EXPECT_LE(s.onTriangles, s.offTriangles) << p.name;
    culled += s.onTriangles;
    all += s.offTriangles;
  }
  // Indoors most of the level is behind a wall.
  EXPECT_LT(culled * 2, all);
}

// Out in the yard with the game's far clip (70 m, the fog ends at 34):
// what lies wholly past the fog's end below the eye is left out, and the
// picture is the same, to the pixel but for rounding in the dither.
TEST_F(WardCulling, WhatTheFogHidesIsLeftOutAndNothingElse) {
  auto* camera = eye->getComponent<render::Camera>();
  ASSERT_NE(camera, nullptr);
  camera->farClip = 70;
  const std::vector<Pose> outside = {
      {"the front of the building", {-13.0f, 1.6f, -23.0f}, 28, 2},
      {"the yard gates", {-3.2f, 1.7f, -19.5f}, 160, 5},
      {"along the yard, low", {-30.0f, 1.6f, -20.0f}, 90, 8},
      {"the back door from the yard", {6.0f, 1.6f, 13.0f}, 180, 0},
  };
  int64_t fogged = 0, all = 0;
  for (const Pose& p : outside) {
    const Shots s = shoot(p, registry().fogCulling, "fog", "nofog");
    ASSERT_GT(s.on.width, 0) << p.name;
    const Difference d = differ(s.on, s.off);
    EXPECT_EQ(d.patches, 0) << p.name << ": the fog culled a surface it does not hide";
    EXPECT_LT(d.pixels, 20) << p.name;
    std::printf("%-32s %6lld triangles, %6lld without fog culling, %3d pixels differ\n",
                p.name.c_str(), static_cast<long long>(s.onTriangles),
                static_cast<long long>(s.offTriangles), d.pixels);
    EXPECT_LE(s.onTriangles, s.offTriangles) << p.name;
    fogged += s.onTriangles;
    all += s.offTriangles;
  }
  EXPECT_LT(fogged, all) << "nothing was past the fog";
}

}  // namespace
