// The footsteps guide in a tiny level: how many prints a stretch gets, which
// foot, where they settle and which way they face; corners, no way at all, a
// second lay, markers going away, prints made inside a "floor" volume, and the
// blocker of objective number 3.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "game/guidance/emission_control.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/guidance/guide_fixture.hpp"

using namespace engine;
using guidetest::GuideWorld;
using guidetest::kStep;

namespace {

float yawOf(const SceneObject& o) {
  const Vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

bool shown(const SceneObject& o) {
  auto* r = o.getComponent<render::Renderer>();
  return r && r->enabled();
}

}  // namespace

// 5 steps straight ahead: h = 5, so 4 prints (h - 1), spread so the last one
// lies on the target's corner: 3.5 m / 4 apart, at 0.875, 1.75, 2.625, 3.5.
TEST(Footsteps, AStraightWayOfFiveStepsGetsFourPrintsLeftAndRightInTurn) {
  GuideWorld w;
  SceneObject& can = w.layTo("fuelCan", {0, 0, 5 * kStep});
  std::vector<SceneObject*> prints = w.prints();
  ASSERT_EQ(prints.size(), 4u);
  for (size_t i = 0; i < prints.size(); ++i) {
    EXPECT_EQ(prints[i]->name(), i % 2 == 0 ? "FootprintL" : "FootprintR") << i;
    auto* t = prints[i]->getComponent<game::footstepTrigger>();
    EXPECT_EQ(t->index, static_cast<int>(i));
    EXPECT_FALSE(shown(*prints[i])) << "hidden until it settles";
    EXPECT_NEAR(prints[i]->transform().position().y, 1.5f, 0.15f) << "laid above the way";
  }
  w.stepSeconds(0.2);
  for (size_t i = 0; i < prints.size(); ++i) {
    const Vec3 p = prints[i]->transform().position();
    EXPECT_NEAR(p.z, 0.875f * static_cast<float>(i + 1), 0.08f) << i;
    EXPECT_NEAR(p.x, 0, 0.08f) << i;
    EXPECT_NEAR(p.y, 0.1f, 0.01f) << "settled 0.1 above the ground";
    EXPECT_NEAR(yawOf(*prints[i]), 0, 1.0f) << "faces the corner it leads to";
    EXPECT_TRUE(shown(*prints[i]));
  }
  EXPECT_NEAR(prints.back()->transform().position().z, can.transform().position().z, 0.08f)
      << "the last print reaches the corner";
}

// Short stretches: under a step (h <= 1) a stretch still gets its print, on
// its corner; 1.5 steps gives 1; 2.01 steps gives 2.
TEST(Footsteps, ShortStretchesGetTheirPrints) {
  struct Case {
    float steps;
    size_t prints;
  };
  for (const Case& k : {Case{0.8f, 1}, Case{1.5f, 1}, Case{2.01f, 2}, Case{5.0f, 4}}) {
    GuideWorld w;
    SceneObject& goal = w.target("key", {0, 0, k.steps * kStep});
    w.bake();
    game::mark(goal);
    w.guide->instantiate();
    ASSERT_EQ(w.prints().size(), k.prints) << k.steps << " steps";
    EXPECT_NEAR(w.prints().back()->transform().position().z, k.steps * kStep, 0.08f);
  }
}

// A wall from the west up to x = 1 across z = 2 turns the way round its end.
TEST(Footsteps, ACornerStartsTheNextStretchWithTheLeftFootAndKeepsCounting) {
  GuideWorld w;
  w.solid("Wall", {-4, 1, 2}, {10, 2, 0.3f}, nav::NavArea::NotWalkable);
  w.layTo("key", {-3, 0, 5});
  ASSERT_GE(w.guide->points.size(), 3u) << "the way bends round the wall's end";
  std::vector<SceneObject*> prints = w.prints();
  ASSERT_GE(prints.size(), 4u);
  Vec3 firstCorner = w.guide->points[1];
  size_t firstOfNext = 0;
  for (size_t i = 0; i < prints.size(); ++i) {
    auto* t = prints[i]->getComponent<game::footstepTrigger>();
    EXPECT_EQ(t->index, static_cast<int>(i)) << "the count runs on over corners";
    if (firstOfNext == 0 && glm::length(t->lookAtPosition - firstCorner) > 0.01f) firstOfNext = i;
  }
  ASSERT_GT(firstOfNext, 0u);
  EXPECT_EQ(prints[firstOfNext]->name(), "FootprintL");
  EXPECT_NEAR(glm::length(prints[firstOfNext - 1]->transform().position() - firstCorner), 1.5f,
              0.1f)
      << "the stretch's last print lies on its corner (1.5 above it until it settles)";
}

TEST(Footsteps, NoWayMeansNoPrintsAndNoError) {
  GuideWorld w;
  SceneObject& far = w.target("pliers", {200, 0, 200});  // no mesh anywhere near
  w.bake();
  game::mark(far);
  LogCapture logs;
  w.guide->instantiate();
  w.stepSeconds(0.3);
  EXPECT_TRUE(w.prints().empty());
  EXPECT_TRUE(w.guide->points.empty());
  EXPECT_TRUE(logs.containsSubstring("Footsteps: no way to /pliers"));
  for (const auto& line : logs.lines()) EXPECT_LT(line.level, LogLevel::Warn) << line.text;
}

TEST(Footsteps, NothingMarkedAndNoEarlierTargetLaysNothing) {
  GuideWorld w;
  w.bake();
  LogCapture logs;
  w.guide->instantiate();
  EXPECT_TRUE(w.prints().empty());
  EXPECT_TRUE(logs.contains("Footsteps: nothing is marked to lead to"));
}

TEST(Footsteps, ASecondLayReplacesTheFirstTrail) {
  GuideWorld w;
  w.layTo("fuelCan", {0, 0, 5 * kStep});
  const std::vector<SceneObject*> laid = w.prints();
  std::vector<Ref<SceneObject>> first(laid.begin(), laid.end());
  w.step();
  // No new marker: the same target again, as when the button is pressed twice.
  w.guide->instantiate();
  w.step();
  for (auto& p : first) EXPECT_FALSE(p) << "the first trail is gone";
  EXPECT_EQ(w.prints().size(), 4u);
  EXPECT_EQ(w.rt.world().findAllWithTag("footStep").size(), 4u);
}

TEST(Footsteps, AMarkerGoingAwayResetsTheGuideAndLeavesTheTrail) {
  GuideWorld w;
  SceneObject& can = w.layTo("fuelCan", {0, 0, 5 * kStep});
  EXPECT_TRUE(w.guide->instantiated);
  EXPECT_EQ(w.guide->footsteps.size(), 4u);
  w.step();  // the lay took the marker; its end resets the guide
  EXPECT_EQ(can.getComponent<game::footStepTarget>(), nullptr);
  EXPECT_FALSE(w.guide->instantiated);
  EXPECT_TRUE(w.guide->footsteps.empty());
  EXPECT_EQ(w.prints().size(), 4u);
}

TEST(Footsteps, TheTargetDestroyedMidTrailLeavesPrintsThatStillSettle) {
  GuideWorld w;
  SceneObject& can = w.layTo("fuelCan", {0, 0, 5 * kStep});
  w.scene().ctx().world.destroy(can);
  w.stepSeconds(0.3);
  ASSERT_EQ(w.prints().size(), 4u);
  for (SceneObject* p : w.prints()) EXPECT_TRUE(shown(*p));
  LogCapture logs;
  w.guide->instantiate();  // nothing marked, and the old target is gone
  EXPECT_TRUE(logs.contains("Footsteps: nothing is marked to lead to"));
  EXPECT_EQ(w.prints().size(), 4u) << "a lay with nowhere to go keeps the trail";
}

// A print made inside a "floor" slab rises out of it, 0.1 a physics step,
// and settles on its top at the first check after it left.
TEST(Footsteps, APrintMadeInsideAFloorVolumeRisesOutAndSettlesOnIt) {
  GuideWorld w;
  SceneObject& can = w.target("fuelCan", {0, 0, 5 * kStep});
  w.bake();
  SceneObject& slab = w.scene().createObject("Slab");
  slab.setTag("floor");
  slab.transform().setPosition({0, 1.95f, 0.875f});
  slab.addComponent<physics::BoxCollider>().setSize({0.6f, 1.3f, 0.6f});  // y 1.3 .. 2.6
  game::mark(can);
  w.guide->instantiate();
  SceneObject* first = w.prints().front();
  auto* t = first->getComponent<game::footstepTrigger>();
  const float madeAt = first->transform().position().y;
  w.stepSeconds(0.15);
  EXPECT_FALSE(t->set) << "inside the slab";
  EXPECT_GT(first->transform().position().y, madeAt + 0.5f) << "rising, 0.1 a physics step";
  EXPECT_FALSE(shown(*first)) << "the 0.1 s check found it inside";
  w.stepSeconds(1.1);
  EXPECT_TRUE(t->set);
  EXPECT_TRUE(shown(*first));
  EXPECT_NEAR(first->transform().position().y, 2.7f, 0.01f) << "0.1 above the slab's top";
  EXPECT_NEAR(w.prints()[1]->transform().position().y, 0.1f, 0.01f) << "the others on the floor";
}

TEST(Footsteps, PrintsThePlayerReachesFadeAway) {
  GuideWorld w;
  w.layTo("fuelCan", {0, 0, 5 * kStep});
  w.stepSeconds(0.5);
  w.guide->transform().setPosition({0, 0, 0.875f});  // the guide rides on the player
  w.stepSeconds(1.0);
  EXPECT_EQ(w.prints().size(), 3u) << "the print under the player has faded out";
}
