// The gallery canvas at the phone and tablet shapes: laid out, audited for
// thumbs, drawn into a 2D list — and, with GRINHOUSE_UI_GALLERY set to a
// folder and a display (xvfb-run), drawn in a window and saved as
// ui-gallery-16x9.png and ui-gallery-4x3.png there.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/app/platform_sdl.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_service.hpp"
#include "engine/ui/audit.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/gallery.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::ui;
using uitest::Gallery;

namespace {

// A screen size in pixels. The name ends up in the test's name or in the picture's file name.
struct Shape {
  const char* name;
  int width, height;
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// A finger holding the joystick up and to the right, another on Interact.
void holdControls(Input& input, const Gallery& g) {
  // Reads laid-out rects, so the caller must step once after building the gallery, and once more
  // afterwards for the posted events to be handled.
  Vec2 c = g.joystick->object().getComponent<RectTransform>()->screenRect().center();
  // The base's radius in screen pixels: at 1280x720 the canvas scale is 2/3, so 400 * 0.5 * 2/3 is
  // about 133.
  float r = g.joystick->baseSize * 0.5f *
            g.joystick->object().getComponentInParent<Canvas>()->currentScale();
  input.post(InputEvent::fingerDown(1, c));
  // The offset is about 0.57 of the radius long, so the finger stays within the base. Neither
  // finger is lifted, which keeps both controls held for the drawing.
  input.post(InputEvent::fingerMove(1, c + Vec2(0.45f, 0.35f) * r));
  input.post(InputEvent::fingerDown(
      2, g.interact->object().getComponent<RectTransform>()->screenRect().center()));
}

class GalleryAt : public testing::TestWithParam<Shape> {};

TEST_P(GalleryAt, FitsTheScreenPassesTheThumbRulesAndDraws) {
  testsupport::TestRuntime t;
  UiSettings settings;
  settings.screen.width = GetParam().width;
  settings.screen.height = GetParam().height;
  settings.forceTouchUi = true;
  UiModule& ui = installUi(t.rt, settings);
  Gallery g = uitest::buildGallery(t.scene());
  // Lays the canvases out; without it the fingers would have no rects to aim at.
  t.step();
  holdControls(ui.inputState(), g);
  t.step();
  EXPECT_TRUE(g.joystick->held());
  EXPECT_TRUE(g.interact->isPressed());

  ASSERT_EQ(ui.layout().canvases().size(), 2u) << "the HUD and the item panel above it";
  const Rect screen{{0, 0},
                    {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)}};
  for (const CanvasLayout& canvas : ui.layout().canvases()) {
    // Each problem is reported without stopping, so one run lists them all.
    for (const std::string& problem : auditCanvas(canvas)) ADD_FAILURE() << problem;
    // A rect cut by the screen's edge comes back smaller from intersect, so equality means the
    // node lies wholly inside.
    for (const UiNode& n : canvas.nodes)
      EXPECT_EQ(n.screenRect.intersect(screen), n.screenRect)
          << n.object->path() << " leaves the screen";
  }

  render::DrawList2D list;
  list.setScreenSize(screen.size());
  ui.draw(list);
  // At four vertices a quad this is more than 100 quads, so a gallery that mostly failed to draw
  // is caught.
  EXPECT_GT(list.vertices().size(), 400u);
  EXPECT_LT(list.commands().size(), 60u) << "the gallery's draw calls";
}

// Covers screens wider and narrower than the 16:9 reference, and smaller ones. Names may hold only
// letters, digits and underscores, hence "19p5" for 19.5.
INSTANTIATE_TEST_SUITE_P(Shapes, GalleryAt,
                         testing::Values(Shape{"Phone16x9", 1920, 1080},
                                         Shape{"Phone19p5x9", 2340, 1080},
                                         Shape{"Tablet4x3", 2048, 1536},
                                         Shape{"Window16x9", 1280, 720},
                                         Shape{"Window4x3", 960, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pictures in docs/images: GRINHOUSE_UI_GALLERY=docs/images xvfb-run -a -s
// "-screen 0 1280x720x24" build/debug/tests/engine/ui/engine_ui_gallery_tests
TEST(Gallery, ScreenshotsInAWindow) {
  const char* dir = std::getenv("GRINHOUSE_UI_GALLERY");
  // Skipped unless asked for, since it opens a real window; an empty value counts as unset.
  if (!dir || !*dir) GTEST_SKIP() << "set GRINHOUSE_UI_GALLERY to a folder to take the pictures";
  const Shape shapes[] = {{"16x9", 1280, 720}, {"4x3", 960, 720}};
  for (const Shape& s : shapes) {
    testsupport::TestRuntime t;
    Platform::Config config;
    config.width = s.width;
    config.height = s.height;
    config.resizable = false;
    config.vsync = false;
    std::string error;
    auto platform = Platform::open(config, error);
    ASSERT_TRUE(platform) << error;
    t.rt.addModule(platform);
    auto gl = platform->renderer();
    // This shared_ptr shares ownership with gl while pointing at its RenderService side, so the
    // service entry keeps the renderer alive.
    t.rt.services().provide<render::RenderService>(
        std::shared_ptr<render::RenderService>(gl, gl.get()));
    t.rt.addModule(gl);
    UiSettings settings;
    // Uses the pixels really drawn, which on a dense display can differ from the window size asked
    // for.
    settings.screen.width = platform->drawableSize().x;
    settings.screen.height = platform->drawableSize().y;
    settings.forceTouchUi = true;
    UiModule& ui = installUi(t.rt, settings);
    Gallery g = uitest::buildGallery(t.scene());
    t.step();
    holdControls(ui.inputState(), g);
    t.step();
    std::string path =
        (std::filesystem::path(dir) / (std::string("ui-gallery-") + s.name + ".png")).string();
    // Asked for before the step, because that step draws the frame to be saved.
    gl->requestScreenshot(path);
    t.step();
    platform->present();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // Drops the service's share of the renderer before this shape's runtime and window go away.
    t.rt.services().remove<render::RenderService>();
  }
}

}  // namespace
