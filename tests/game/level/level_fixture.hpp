// The small test level loaded as the game scene at a stored objective
// number, with an ad controller standing in for the menu's, one frame in
// (the beginning of play has run).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/support/game_world.hpp"

namespace gametest {

struct Level : GameWorld {
  explicit Level(int stored = 4) {
    useSlice();
    storeValue("LevelNo", stored);
    // The ad controller comes from the menu in the game; here it stands alone.
    engine::SceneObject& ads = rt.world().persistentScene().createObject("AdController");
    ads.addComponent<game::GoogleAdMobControllerM>();
    EXPECT_TRUE(load(1));
    g = find<game::gameplay>();
    step();  // beginning of play
  }
  game::gameplay* g = nullptr;
  bool active(const std::string& path) { return object(path)->activeInHierarchy(); }
  std::string textOf(const std::string& path) {
    return object(path)->getComponent<engine::ui::Text>()->text;
  }
};

}  // namespace gametest
