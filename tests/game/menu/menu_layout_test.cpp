// The menu's controls keep clear of the bottom banner's place (the bottom
// centre, 760 by 110 canvas units and 16 round it) at 16:9 and at 4:3, on the
// main screen and on each tab of the shop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/null_renderer.hpp"
#include "engine/render/render_service.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/menu/menu.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

struct ScreenCase {
  const char* name;
  float width, height;
};

// Every pressable control on the screen now whose rect reaches into the
// banner's place.
std::vector<std::string> underTheBanner(GameWorld& w, Vec2 screen) {
  const float scale = w.object("/Menu")->getComponent<ui::Canvas>()->currentScale();
  const Vec2 half = Vec2(760 / 2 + 16, 0) * scale;
  const ui::Rect banner{{screen.x / 2 - half.x, 0}, {screen.x / 2 + half.x, (110 + 16) * scale}};
  std::vector<std::string> found;
  for (ui::Button* b : w.rt.world().findAll<ui::Button>()) {
    if (!b->enabled() || !b->object().activeInHierarchy()) continue;
    auto* rt = b->object().getComponent<ui::RectTransform>();
    if (rt && !rt->screenRect().intersect(banner).empty()) found.push_back(b->object().name());
  }
  return found;
}

}  // namespace

class MenuLayout : public testing::TestWithParam<ScreenCase> {};

TEST_P(MenuLayout, NoControlSitsWhereTheBannerShows) {
  const ScreenCase& k = GetParam();
  GameWorld w;
  w.returningPlayer();
  w.storeValue("LevelNo", 4);
  auto* screen = dynamic_cast<render::NullRenderer*>(w.rt.services().get<render::RenderService>());
  ASSERT_NE(screen, nullptr);
  screen->setScreenSize({k.width, k.height});
  ASSERT_TRUE(w.visitMenu());
  w.step();
  const Vec2 size{k.width, k.height};
  EXPECT_EQ(underTheBanner(w, size), std::vector<std::string>{}) << "the main screen";
  w.object("/Menu/ItemPanel")->setActive(true);
  w.stepSeconds(0.5);  // the shop has slid in
  for (int tab : {0, 1, 2}) {
    w.find<game::Menu>()->shopButtons(tab);
    w.step();
    EXPECT_EQ(underTheBanner(w, size), std::vector<std::string>{}) << "the shop's tab " << tab;
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, MenuLayout,
                         testing::Values(ScreenCase{"wide", 1280, 720},
                                         ScreenCase{"four_by_three", 960, 720}),
                         [](const testing::TestParamInfo<ScreenCase>& i) {
                           return std::string(i.param.name);
                         });
