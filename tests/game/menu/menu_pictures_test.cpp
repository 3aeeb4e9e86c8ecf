// Pictures of the menu in a window, at 16:9 and 4:3, for looking at: the
// main screen, each shop tab, the loading panel, the coming-soon question,
// the settings, the touch-layout editor, and a fresh player's first play
// with the lighter in hand. Taken when GRINHOUSE_MENU_PICTURES names a
// folder (under Xvfb); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/app/platform_sdl.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/services/reachability.hpp"
#include "engine/ui/image.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/menu.hpp"
#include "game/settings/settings_panel.hpp"
#include "game/settings/touch_layout_editor.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

struct Shape {
  const char* name;
  int width, height;
};

class Pictures {
 public:
  Pictures(const Shape& s, const std::string& dir) : mShape(s), mDir(dir) {
    Platform::Config config;
    config.width = s.width;
    config.height = s.height;
    config.resizable = false;
    config.vsync = false;
    std::string error;
    mWindow = Platform::open(config, error);
    EXPECT_TRUE(mWindow) << error;
  }
  bool ok() const { return mWindow != nullptr; }
  std::shared_ptr<Platform> window() const { return mWindow; }

  // Frames in the window (drawn and shown) for `seconds`.
  void run(GameWorld& w, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame(w);
  }
  void frame(GameWorld& w) {
    w.step();
    mWindow->present();
  }
  void shoot(GameWorld& w, const std::string& what) {
    std::string path = mDir + "/menu-" + what + "-" + mShape.name + ".png";
    mWindow->renderer()->requestScreenshot(path);
    frame(w);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }

 private:
  Shape mShape;
  std::string mDir;
  std::shared_ptr<Platform> mWindow;
};

void returning(GameWorld& w, int level, int gems) {
  w.returningPlayer();
  w.storeValue("LevelNo", level);
  w.storeValue("gems", gems);
  w.storeValue("diamonds", 140);
  w.storeValue("NewCandleBtn", 1);
}

}  // namespace

TEST(MenuPictures, EveryScreenAtSixteenByNineAndFourByThree) {
  const char* dir = std::getenv("GRINHOUSE_MENU_PICTURES");
  if (!dir || !*dir) GTEST_SKIP() << "set GRINHOUSE_MENU_PICTURES to a folder to take the pictures";
  std::filesystem::create_directories(dir);
  for (const Shape& s : {Shape{"16x9", 1280, 720}, Shape{"4x3", 960, 720}}) {
    // A window for each run: its renderer keeps what it drew of the run's scenes.
    {
      Pictures p(s, dir);
      ASSERT_TRUE(p.ok());
      GameWorld w({}, p.window());
      returning(w, 3, 260);
      ASSERT_TRUE(w.load(0));
      p.run(w, 1.5);
      p.shoot(w, "main");
      auto* m = w.find<game::Menu>();
      m->continueGame();
      m->shopButtons(1);
      p.run(w, 0.6);
      p.shoot(w, "shop-lights");
      m->shopButtons(0);
      p.run(w, 0.2);
      p.shoot(w, "shop-diamonds");
      m->shopButtons(2);
      p.run(w, 0.2);
      p.shoot(w, "shop-free");
      m->shopButtons(1);
      m->buyItemsGems(3);  // 260 gems for a 600 lantern: refused
      p.run(w, 0.4);
      p.shoot(w, "shop-not-enough");
      w.object("/Menu/NotEnough")->setActive(false);
      w.object("/Menu/ItemPanel")->setActive(false);
      w.find<game::SettingsPanel>()->open();
      p.run(w, 0.5);
      p.shoot(w, "settings");
      w.find<game::TouchLayoutEditor>()->open();
      p.run(w, 0.4);
      p.shoot(w, "touch-layout");
      w.find<game::TouchLayoutEditor>()->cancel();
      w.find<game::SettingsPanel>()->close();
      p.run(w, 0.4);
      // The loading panel part way: offline, so no interstitial covers it.
      w.network->set(services::Reachability::NotReachable);
      m->StartGame();
      auto* bar = w.object("/Menu/Loading/Bar/Fill")->getComponent<ui::Image>();
      p.run(w, 2.5);
      for (int i = 0; i < 600 && bar->fillAmount < 0.3f && w.scenes().activeBuildIndex() == 0; ++i)
        p.frame(w);
      if (w.scenes().activeBuildIndex() == 0) p.shoot(w, "loading");
    }
    {
      Pictures p(s, dir);
      ASSERT_TRUE(p.ok());
      GameWorld w({}, p.window());
      returning(w, 10, 80);
      ASSERT_TRUE(w.load(0));
      p.run(w, 0.5);
      w.find<game::Menu>()->back();
      w.find<game::Menu>()->continueGame();
      p.run(w, 0.5);
      p.shoot(w, "coming-soon");
    }
    {
      // A fresh player (the ad question of the first launch answered): PLAY,
      // START, and the level with the lighter in hand.
      Pictures p(s, dir);
      ASSERT_TRUE(p.ok());
      GameWorld w({}, p.window());
      w.storeValue("adConsent", 2);
      ASSERT_TRUE(w.load(0));
      p.run(w, 0.5);
      w.find<game::Menu>()->newGameButton();
      p.run(w, 0.6);
      p.shoot(w, "first-shop");
      w.network->set(services::Reachability::NotReachable);
      w.find<game::Menu>()->StartGame();
      for (int i = 0; i < 1800 && w.scenes().activeBuildIndex() != 1; ++i) p.frame(w);
      ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
      p.run(w, 0.2);
      w.find<game::gameplay>()->startGame();
      p.run(w, 1.0);
      p.shoot(w, "first-start-lighter");
    }
  }
}
