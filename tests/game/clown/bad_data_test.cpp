// Bad scene data in the small test level: a clown with no waypoints, a
// waypoint off the navigation mesh, a waypoint it cannot reach (the raised
// platform). Each is told once, naming the clown or the waypoint; the clown
// stands; nothing crashes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using game::aiBehaviour;

namespace {

struct BadCase {
  const char* name;
  std::function<void(aiBehaviour&, gametest::GameWorld&)> spoil;
  const char* told;  // a piece of the one warning
};

size_t clownWarnings(const LogCapture& logs) {
  size_t n = 0;
  for (const auto& l : logs.lines())
    n += l.level == LogLevel::Warn && l.text.find("Clown") != std::string::npos;
  return n;
}

TEST(BadData, ToldOnceAndTheClownStands) {
  const BadCase cases[] = {
      {"no waypoints", [](aiBehaviour& a, gametest::GameWorld&) { a.wayp.clear(); },
       "of the 8 waypoints"},
      {"a waypoint off the mesh",
       [](aiBehaviour& a, gametest::GameWorld&) {
         a.wayp[1]->transform().setPosition({-15, 30, 15});
       },
       "waypoint 1"},
      {"a waypoint it cannot reach",
       [](aiBehaviour& a, gametest::GameWorld&) {
         a.wayp[1]->transform().setPosition({20, 4, 20});  // the platform, an island
       },
       "cannot reach"},
  };
  for (const BadCase& k : cases) {
    gametest::GameWorld w;
    w.useSlice();
    w.storeValue("LevelNo", 2);  // the pair stays (0, 1)
    ASSERT_TRUE(w.load(1));
    auto* clown = w.find<aiBehaviour>();
    ASSERT_NE(clown, nullptr);
    LogCapture logs;
    clown->visualRange = clown->audioRange = 0;  // alone in the level
    k.spoil(*clown, w);
    w.step();
    clown->state = aiBehaviour::Patrol;
    w.stepSeconds(45);  // time enough to walk to the far end of the floor
    EXPECT_EQ(clownWarnings(logs), 1u) << k.name;
    EXPECT_TRUE(logs.containsSubstring(k.told)) << k.name;
    // Standing: not moving now, whatever it did to get there.
    EXPECT_LT(glm::length(clown->Nav->velocity()), 0.05f) << k.name;
    EXPECT_EQ(clown->state, aiBehaviour::Patrol) << k.name;
  }
}

}  // namespace
