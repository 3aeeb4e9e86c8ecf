/*
 * Checks how input settings read from TOML become a Bindings table. Each test fills a
 * services::Config, from the shipped file or from an inline string, runs it through
 * bindingsFromConfig and compares the result with defaultBindings. The log capture starts after
 * the config has loaded, so it holds just what the conversion reports.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/ui/input_config.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

TEST(InputConfig, ShippedFileGivesTheBuiltInBindings) {
  services::Config cfg;
  ASSERT_TRUE(cfg.mergeFile(testsupport::projectRoot() + "/assets/config/grinhouse.toml"));
  LogCapture logs;
  Bindings fromFile = bindingsFromConfig(cfg);
  Bindings builtIn = defaultBindings();
  for (const ActionBinding& a : builtIn.actions) {
    ASSERT_NE(fromFile.find(a.action), nullptr) << a.action;
    EXPECT_EQ(fromFile.find(a.action)->controls, a.controls) << a.action;
  }
  // The loop walks the built-in actions, so an action found solely in the file would slip past it;
  // equal sizes rule that out.
  EXPECT_EQ(fromFile.actions.size(), builtIn.actions.size());
  EXPECT_FALSE(logs.containsSubstring("skipped")) << "every name in the shipped file is known";
}

TEST(InputConfig, PlayersFileRebindsAndBadValuesAreRefusedWithTheirPlace) {
  services::Config cfg;
  ASSERT_TRUE(
      cfg.mergeString("[input]\n"
                      "mouse_look_scale = 2.5\n"
                      "gamepad_dead_zone = 3.0\n"
                      "[input.bindings]\n"
                      "sprint = [\"Left Alt\", \"pad:rightshoulder\", \"Warp\"]\n",
                      "player.toml"));
  LogCapture logs;
  Bindings b = bindingsFromConfig(cfg);
  EXPECT_EQ(b.find("sprint")->controls,
            (std::vector<Control>{Control::ofKey(Key::LeftAlt),
                                  Control::ofPad(GamepadButton::RightShoulder)}));
  // An action the player's file leaves out keeps its built-in controls.
  EXPECT_EQ(b.find("interact")->controls, defaultBindings().find("interact")->controls);
  EXPECT_FLOAT_EQ(b.mouseSensitivity, 2.5f);
  EXPECT_FLOAT_EQ(b.stickDeadZone, 0.15f) << "3.0 is no dead zone";
  // The sprint entry is the fifth line of the string above, counting both section headers.
  EXPECT_TRUE(logs.containsSubstring("player.toml:5"));
  EXPECT_TRUE(logs.containsSubstring("\"Warp\" skipped"));
  EXPECT_TRUE(logs.containsSubstring("input.gamepad_dead_zone = 3 refused"));
}

}  // namespace
