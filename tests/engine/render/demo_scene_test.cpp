// The demo room drawn for real (GL ES 3 on llvmpipe, under Xvfb or SDL's
// offscreen driver) and its picture checked by statistics, never byte for
// byte: read-back colours differ by a few steps between surface kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "tests/engine/render/gl_window.hpp"

using namespace engine;
using namespace engine::render;
using rendertest::GlWindow;
using rendertest::Image;

namespace {

// Channel averages on the 0..255 scale of the read-back bytes. A Color has channels of 0..1, so it
// must be multiplied by 255 before the two are compared, as fogMean is below.
struct Mean {
  double r = 0, g = 0, b = 0;
  // The weights add up to 1, so a grey keeps its value and luma stays within 0..255. Green weighs
  // most: 60 more in green alone raises luma by about 35.
  double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// The screen rectangle of a world box, as the camera sees it.
struct PixelRect {
  // Both corners are inclusive, so x0 == x1 still means one column of pixels. The literal {0, 100,
  // 300, 600} used further down spans 301 columns.
  int x0, y0, x1, y1;
};
// Projects the eight corners of the box and takes the smallest rectangle round them. The depth in
// s.z is ignored, so the box has to lie in front of the camera for the result to mean anything.
PixelRect project(const Camera& cam, const Bounds& b) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose min or max for each axis: i = 5 (binary 101) gives max.x,
    // min.y, max.z.
    const Vec3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                 (i & 4) ? b.max.z : b.min.z};
    const Vec3 s = cam.worldToScreenPoint(c);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  const Vec2 size = cam.pixelSize();
  // Clamping keeps later pixel reads inside a picture of the camera's size, 0..1279 across for
  // 1280. A box wholly off the screen therefore does not become empty: it collapses onto an edge
  // row or column. The camera's size must be at least one pixel each way, or the clamp bounds
  // would cross.
  return {std::clamp(static_cast<int>(x0), 0, static_cast<int>(size.x) - 1),
          std::clamp(static_cast<int>(y0), 0, static_cast<int>(size.y) - 1),
          std::clamp(static_cast<int>(x1), 0, static_cast<int>(size.x) - 1),
          std::clamp(static_cast<int>(y1), 0, static_cast<int>(size.y) - 1)};
}

// Does no clamping of its own: the rectangle must already lie inside the picture, as those from
// project do when the picture has the camera's size.
Mean mean(const Image& img, PixelRect r) {
  Mean m;
  double n = 0;
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      const uint8_t* p = img.at(x, y);
      m.r += p[0], m.g += p[1], m.b += p[2];
      ++n;
    }
  // A rectangle with its corners swapped holds no pixels; the mean then stays black instead of
  // turning into NaN.
  if (n > 0) m.r /= n, m.g /= n, m.b /= n;
  return m;
}

// Each test gets a fresh fixture, with its own window and scene, so material, overlay and debug
// changes made in one test do not carry over through these members.
class DemoScene : public testing::Test {
 protected:
  // A fatal assertion in here makes gtest skip the test body, which is why the tests use camera,
  // glow and settings without checking them for null.
  void SetUp() override {
    OPEN_WINDOW_WITH_SCENE(window, "scenes/render_demo.json");
    Scene& scene = *window.rt.world().activeScene();
    SceneObject* cam = scene.findObject("/Player/Camera");
    ASSERT_TRUE(cam && cam->getComponent<Camera>());
    camera = cam->getComponent<Camera>();
    SceneObject* bottle = scene.findObject("/Room/water_bottle");
    ASSERT_TRUE(bottle && bottle->getComponent<MeshRenderer>());
    glow = bottle->getComponent<MeshRenderer>();
    settings = scene.find<RenderSettings>();
    ASSERT_TRUE(settings);
    window.step(10);  // the flame gets going, the static batches are built
  }

  // Where the pictures go: a temporary folder, or $GRINHOUSE_KEEP_SHOTS to look at them.
  std::string shotPath(const char* name) {
    if (const char* keep = std::getenv("GRINHOUSE_KEEP_SHOTS"))
      return (std::filesystem::path(keep) / name).string();
    return (std::filesystem::path(dir.path()) / name).string();
  }

  // Members are destroyed in reverse order, so the window goes before the temporary folder that
  // its pictures are written to.
  testsupport::TempDir dir;
  GlWindow window;
  // These three are borrowed from the loaded scene and own nothing; they may be used only while
  // the window and that scene are alive.
  Camera* camera = nullptr;
  MeshRenderer* glow = nullptr;
  RenderSettings* settings = nullptr;
};

}  // namespace

TEST_F(DemoScene, RendersAPictureWithRealContent) {
  const Image img = window.shoot(shotPath("render_demo.png"));
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  // Not blank: many colours (counted at 4 bits a channel) and a real spread of brightness.
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  const double n = static_cast<double>(img.width) * img.height;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // Packs the top four bits of each channel into one 12-bit key: (200, 100, 50) becomes 12, 6,
      // 3 and so 0xC63. Small read-back differences mostly fall into the same key, and there can
      // be no more than 4096 of them.
      colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
      const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      sum += l, sum2 += l * l;
    }
  // The standard deviation from one pass, as the root of the mean square less the squared mean.
  // Half the pixels at 100 and half at 140 give 14800 - 14400 = 400, so 20; an even grey gives
  // about 0.
  const double sd = std::sqrt(sum2 / n - (sum / n) * (sum / n));
  // Recorded ahead of the expectations, so the report holds the measured figures whether they pass
  // or not and a drift towards a limit can be seen.
  RecordProperty("colours", static_cast<int>(colours.size()));
  RecordProperty("luma_sd", std::to_string(sd));
  EXPECT_GT(colours.size(), 60u);
  EXPECT_GT(sd, 12.0);
  const FrameStats& st = window.renderer->stats();
  EXPECT_GT(st.triangles, 2000);
  EXPECT_LE(st.drawCalls, 60) << "static geometry is merged per material";
  EXPECT_GT(st.batches, 0);
}

TEST_F(DemoScene, TheLitFloorIsBrighterThanTheFogAndTheFarEndFadesIntoIt) {
  const Image img = window.shoot(shotPath("render_demo_fog.png"));
  const Color fog = settings->fogColor;
  const Mean fogMean{fog.r * 255.0, fog.g * 255.0, fog.b * 255.0};
  // The floor under the player's light and the lamp, 2 to 3 m ahead.
  const Mean lit = mean(img, project(*camera, {{-0.2f, 0, 2.6f}, {0.6f, 0.01f, 3.4f}}));
  RecordProperty("lit_luma", std::to_string(lit.luma()));
  RecordProperty("fog_luma", std::to_string(fogMean.luma()));
  // The margin is absolute, on the 0..255 scale: with a fog of luma 30 the floor has to exceed 70.
  EXPECT_GT(lit.luma(), fogMean.luma() + 40) << "lit " << lit.luma() << " fog " << fogMean.luma();
  // The corridor wall, 13 m away past the fog's end, through the open door.
  const Mean far = mean(img, project(*camera, {{1.3f, 0.6f, 14.15f}, {1.9f, 1.6f, 14.2f}}));
  RecordProperty("far_luma", std::to_string(far.luma()));
  // Checked in both directions, since a wall lost in the fog should be neither darker nor brighter
  // than it. The 12 steps leave room for read-back differences.
  EXPECT_LT(std::abs(far.luma() - fogMean.luma()), 12) << "far " << far.luma();
}

TEST_F(DemoScene, TheGlowingObjectChangesWithItsEmissionAndOnlyItChanges) {
  Material& own = glow->material();  // its own copy, as the quest-item glow takes
  // Black emission adds no light, so the first picture is the baseline; between the two shots the
  // test itself changes nothing but this colour.
  own.setColor(Material::kEmissionColor, Color::black());
  const Image dark = window.shoot(shotPath("render_demo_glow_off.png"));
  own.setColor(Material::kEmissionColor, Color::rgba(0.35f, 1.0f, 0.55f));
  const Image bright = window.shoot(shotPath("render_demo_glow_on.png"));
  Bounds b;
  ASSERT_TRUE(glow->worldBounds(b));
  EXPECT_TRUE(glow->isVisible());
  const PixelRect r = project(*camera, b);
  // A box off the screen would be clamped to a single edge column, and the comparison would then
  // measure the background. Requiring some width rules that out.
  ASSERT_GT(r.x1 - r.x0, 4);
  const Mean off = mean(dark, r), on = mean(bright, r);
  RecordProperty("glow_green_off", std::to_string(off.g));
  RecordProperty("glow_green_on", std::to_string(on.g));
  // Green is the strongest channel of the emission set above. The rectangle also holds background
  // round the object, which dilutes the rise: if the object filled half of it, its own pixels
  // would have to gain 120 on average.
  EXPECT_GT(on.g - off.g, 60) << "off " << off.g << " on " << on.g;
  // The far left of the picture (the stairs) does not change at all (within read-back noise).
  const Mean leftOff = mean(dark, {0, 100, 300, 600}), leftOn = mean(bright, {0, 100, 300, 600});
  EXPECT_NEAR(leftOn.luma(), leftOff.luma(), 1.0);
}

TEST_F(DemoScene, AMinimisedWindowDrawsNothingAndKeepsTheCameraAspect) {
  window.renderer->resize({0, 0});
  window.step(3);
  EXPECT_EQ(window.renderer->stats().drawCalls, 0);
  EXPECT_EQ(camera->pixelSize(), Vec2(1280, 720))
      << "the last real size is kept: no division by zero";
  // A perspective matrix has the aspect ratio in this element, so a zero width or height reaching
  // the camera would show up here as infinity or NaN.
  EXPECT_TRUE(std::isfinite(camera->projectionMatrix()[0][0]));
  // Going back to a real size must bring the drawing back too: the empty size only pauses it.
  window.renderer->resize({1280, 720});
  window.step(1);
  EXPECT_GT(window.renderer->stats().drawCalls, 0);
}

TEST(GlShader, ACompileErrorNamesTheShaderAndCarriesTheDriversLog) {
  GlWindow window;
  std::string why;
  bool broken = false;
  // Two kinds of failure are kept apart: broken set means the test must fail, while broken left
  // false means the machine cannot run it and the test is skipped.
  if (!window.open(why, broken)) {
    if (broken) FAIL() << why;
    GTEST_SKIP() << why;
  }
  // The vertex stage is valid and only the fragment stage uses an undeclared name, so the message
  // has to name the fragment stage.
  gl::ShaderSource badShader{"broken-example", "void main() { gl_Position = vec4(0.0); }",
                             "out vec4 c; void main() { c = vec4(undefinedThing); }"};
  std::string error;
  const bool gles = window.platform->glDescription().find("OpenGL ES") != std::string::npos;
  // Zero is never the name of a GL program, so it can stand for failure, with the explanation in
  // error.
  EXPECT_EQ(gl::buildProgram(badShader, gles, error), 0u);
  EXPECT_NE(error.find("shader \"broken-example\" (fragment) does not compile"), std::string::npos)
      << error;
  EXPECT_NE(error.find("undefinedThing"), std::string::npos)
      << "the driver's log names the culprit: " << error;
}

TEST(Platform, WithoutAnyGlDriverSaysWhatWasTriedAndSuggestsHeadless) {
  // SDL's dummy video driver offers no GL, so opening fails even on a machine with a working
  // driver. The final 1 replaces a value that is already set.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto p = Platform::open({}, error);
  EXPECT_FALSE(p);
  EXPECT_NE(error.find("OpenGL ES 3.0"), std::string::npos) << error;
  EXPECT_NE(error.find("OpenGL 3.3 core"), std::string::npos) << error;
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST_F(DemoScene, TheOverlayIsDrawnOverTheSceneAtFullResolution) {
  // What the UI does each frame: fill the list before the renderer's step.
  struct Ui : RuntimeModule {
    // Borrowed from the window's renderer. It must be set before the module is added, because
    // render uses it without a check.
    RenderService* rs = nullptr;
    // One below the renderer's order puts this module ahead of it; filled later, the list would
    // miss the frame being drawn.
    int order() const override { return kRenderModuleOrder - 1; }
    void render(Runtime&) override {
      rs->overlay().rect({101, 101, 7, 5}, Color::red());  // not a multiple of the picture's pixels
      rs->overlay().text(*Font::defaultFont(), 32, {200, 90}, "Objective # 1", Color::white());
    }
  };
  auto ui = std::make_shared<Ui>();
  ui->rs = window.renderer.get();
  window.rt.addModule(ui);
  const Image img = window.shoot(shotPath("render_demo_overlay.png"));
  // The rectangle covers columns 101..107 and rows 101..105, its right and bottom ends being
  // exclusive. These are its first and last pixels, at opposite corners.
  for (auto [x, y] : {std::pair{101, 101}, {107, 105}}) {
    const uint8_t* p = img.at(x, y);
    EXPECT_NEAR(p[0], 255, 2) << x << "," << y;
    EXPECT_NEAR(p[1], 0, 2);
  }
  EXPECT_LT(img.at(108, 101)[0], 200) << "the rect ends at its pixel, not at a picture pixel";
  // The text: some pixels of its box are near white.
  int white = 0;
  // Red and blue must both be high, so warm lamp light does not count as text. The box has 220 x
  // 40 = 8800 pixels, of which just over 2% must be near white.
  for (int y = 90; y < 130; ++y)
    for (int x = 200; x < 420; ++x) white += img.at(x, y)[0] > 230 && img.at(x, y)[2] > 230;
  EXPECT_GT(white, 200);
}

TEST_F(DemoScene, TheStatsOverlayShowsFrameFiguresInTheTopLeft) {
  const Image off = window.shoot(shotPath("render_demo_stats_off.png"));
  window.renderer->setStatsOverlay(true);
  const Image on = window.shoot(shotPath("render_demo_stats.png"));
  int changed = 0;
  // Counts pixels whose green moved by more than 30, in either direction, so that small
  // differences between two frames do not add up. 500 of the 18000 pixels is under 3%.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x) changed += std::abs(on.at(x, y)[1] - off.at(x, y)[1]) > 30;
  EXPECT_GT(changed, 500);
}

TEST_F(DemoScene, DebugLinesShowOverEverythingOnlyWhileSwitchedOn) {
  // A vertical magenta line near the back wall, drawn over whatever is in front of it.
  DebugDraw& debug = window.rt.services().require<DebugDraw>();
  auto draw = [&] {
    debug.line(DebugCategory::Game, {0.4f, 0.2f, 9}, {0.4f, 2.5f, 9}, Color::rgba(1, 0, 1));
  };
  // The line is vertical and 1.3 lies between its ends at 0.2 and 2.5, so the row through this
  // point crosses it.
  const Vec3 at = camera->worldToScreenPoint({0.4f, 1.3f, 9});
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  // Looks at seven pixels across the line, since the projected x is cut to a whole number and the
  // drawn line may land beside it.
  auto magenta = [&](const Image& img) {
    int n = 0;
    for (int dx = -3; dx <= 3; ++dx) {
      const uint8_t* p = img.at(x + dx, y);
      n += p[0] > 200 && p[1] < 60 && p[2] > 200;
    }
    return n;
  };
  // Queued while switched off and again after switching on: a line lasts one frame, so the second
  // picture needs its own call.
  draw();  // off: DebugDraw drops it
  EXPECT_EQ(magenta(window.shoot(shotPath("render_demo_debug_off.png"))), 0);
  debug.setAll(true);  // what F3 does
  draw();
  EXPECT_GT(magenta(window.shoot(shotPath("render_demo_debug_on.png"))), 0);
  debug.setAll(false);
  EXPECT_TRUE(debug.lines().empty()) << "lines last one frame";
}

TEST(DesktopGl, TheFallbackContextDrawsTheRoomToo) {
  setenv("GRINHOUSE_GL", "desktop", 1);
  GlWindow window;
  std::string why;
  bool broken = false;
  const bool opened = window.open(why, broken);
  // Cleared before any of the early exits below, so that a skipped or failed test does not leave
  // the choice of context to later tests in the process.
  unsetenv("GRINHOUSE_GL");
  if (!opened) {
    if (broken) FAIL() << why;
    GTEST_SKIP() << why;
  }
  // With an ES context after all, the test would only repeat what the fixture's tests cover, so it
  // is skipped.
  if (window.platform->glDescription().find("OpenGL ES") != std::string::npos)
    GTEST_SKIP() << "no desktop GL here, only " << window.platform->glDescription();
  std::string error;
  ASSERT_TRUE(window.loadScene("scenes/render_demo.json", error)) << error;
  window.step(5);
  testsupport::TempDir dir;
  const Image img = window.shoot(dir.path() + "/desktop.png");
  ASSERT_EQ(img.width, 1280);
  std::set<int> colours;
  // Samples every 97th pixel, about 9500 in all. The step is a multiple of 4 bytes, so i stays on
  // a red byte, and 97 does not divide 1280, so the samples shift sideways from row to row.
  for (size_t i = 0; i < img.rgba.size(); i += 4 * 97)
    colours.insert(img.rgba[i] >> 4 << 8 | img.rgba[i + 1] >> 4 << 4 | img.rgba[i + 2] >> 4);
  EXPECT_GT(colours.size(), 50u);
}

TEST(DemoSceneHeadless, LoadsAndTheNullRendererSeesWhatTheCameraSees) {
  // No window, no GL: the same scene file, culled on the CPU.
  testsupport::TestRuntime t;
  t.rt.addModule(NullRenderer::install(t.rt, {1280, 720}));
  t.assets().setRoot(testsupport::projectRoot() + "/assets");
  auto scenes = std::make_shared<scene::SceneManager>(t.rt);
  // The status is asserted right after the load call with no step between, so the load has to
  // finish within that call.
  scenes->setWaitForLoader(true);
  t.rt.addModule(scenes);
  ASSERT_TRUE(scenes->loadBuildList());
  auto load = scenes->loadSceneFile("scenes/render_demo.json");
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  // Visibility is worked out when a frame is rendered, so the steps must come before isVisible is
  // asked.
  t.step(2);
  Scene& scene = *t.rt.world().activeScene();
  auto* bottle = scene.findObject("/Room/water_bottle")->getComponent<MeshRenderer>();
  auto* locker = scene.findObject("/Room/Locker")->getComponent<MeshRenderer>();
  EXPECT_TRUE(bottle->isVisible());
  // The locker stands in the front left corner, behind the camera's left shoulder.
  EXPECT_FALSE(locker->isVisible());
}
