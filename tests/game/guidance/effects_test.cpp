// The glow of the marked item, the lamps that blink or black out, the figure
// that faces the player, the vents the wind turns, texts that pop when shown,
// the day and night switch, the path line, and the footsteps guide's blocker.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "game/guidance/anim_text.hpp"
#include "game/guidance/emission_control.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/guidance/gui.hpp"
#include "game/guidance/lightning.hpp"
#include "game/guidance/look_at.hpp"
#include "game/guidance/show_golden_path.hpp"
#include "game/guidance/wind_rot.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/guidance/guide_fixture.hpp"

using namespace engine;
using guidetest::GuideWorld;

namespace {

// Builds a cube 0.5 on a side. The material goes in as the shared one, so two cubes given the same
// pointer show whether a change to one reaches the other.
SceneObject& cube(Scene& s, const std::string& name, const Vec3& at,
                  const std::shared_ptr<render::Material>& m) {
  SceneObject& o = s.createObject(name);
  o.transform().setPosition(at);
  o.addComponent<MeshFilter>().mesh = MeshBuilder().box(Vec3(0), Vec3(0.5f)).build();
  o.addComponent<render::MeshRenderer>().sharedMaterial = m;
  return o;
}

// A camera at the origin looking along +z.
void addCamera(Scene& s) { s.createObject("Eye").addComponent<render::Camera>(); }

struct GlowCase {
  const char* name;
  const char* pulses;  // the property that changes
  const char* stays;   // the one left alone
};

class Glow : public testing::TestWithParam<GlowCase> {};

// Marks one of two cubes that share a material. The glow has to write to a copy of its own,
// because writing to the shared material would light up the unmarked cube as well. Each case also
// names the property that must stay unset, so pulsing both would fail.
TEST_P(Glow, PulsesTheMarkedObjectsOwnMaterialOnly) {
  const GlowCase& k = GetParam();
  gametest::GameWorld w;
  addCamera(w.scene());
  auto shared = std::make_shared<render::Material>();
  SceneObject& marked = cube(w.scene(), k.name, {0, 0, 4}, shared);
  SceneObject& other = cube(w.scene(), "other", {1, 0, 4}, shared);
  game::mark(marked);
  // The glow is applied as frames run, and only to an item the camera sees, so the cube stands at
  // z = 4 in front of it and time must pass before the checks.
  w.stepSeconds(0.5);
  auto* r = marked.getComponent<render::MeshRenderer>();
  ASSERT_TRUE(r->hasOwnMaterial());
  EXPECT_GT(r->material().color(k.pulses).r, 0.0f);
  EXPECT_FALSE(r->material().hasColor(k.stays));
  EXPECT_FALSE(other.getComponent<render::MeshRenderer>()->hasOwnMaterial());
  // Neither property may reach the shared material, whichever of the two this case pulses.
  EXPECT_FALSE(shared->hasColor(render::Material::kEmissionColor));
  EXPECT_FALSE(shared->hasColor(render::Material::kColor));
}

// The glass pulses its plain colour and the fuel can its emission. "glass (2)" checks that a
// numbered copy is treated like the glass itself.
INSTANTIATE_TEST_SUITE_P(Table, Glow,
                         testing::Values(GlowCase{"fuelCan", "_EmissionColor", "_Color"},
                                         GlowCase{"glass", "_Color", "_EmissionColor"},
                                         GlowCase{"glass (2)", "_Color", "_EmissionColor"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "glass
                           // (2)" becomes "glass__2_".
                           std::string n = info.param.name;
                           // The cast to unsigned char is needed because isalnum is undefined for
                           // negative values, which a plain char can hold.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// A second mark must find the components that the first one added. Each list is counted, since
// getComponent alone would not reveal a duplicate.
TEST(Glow, MarkingTwiceGivesOneGlow) {
  gametest::GameWorld w;
  SceneObject& o = cube(w.scene(), "key", {0, 0, 4}, std::make_shared<render::Material>());
  game::mark(o);
  game::mark(o);
  EXPECT_EQ(o.getComponents<game::emissionControl>().size(), 1u);
  EXPECT_EQ(o.getComponents<game::footStepTarget>().size(), 1u);
}

// An item out of view keeps its colour; seen again, it shows the colour of now.
TEST(Glow, AnItemOutOfViewKeepsItsColourUntilSeen) {
  gametest::GameWorld w;
  addCamera(w.scene());
  SceneObject& o = cube(w.scene(), "key", {0, 0, 4}, std::make_shared<render::Material>());
  game::mark(o);
  w.stepSeconds(0.3);
  auto* r = o.getComponent<render::MeshRenderer>();
  o.transform().setPosition({0, 0, -4});  // behind the camera
  w.step(2);                              // what was seen is known once a frame has been drawn
  // Taken after the two frames, so it is the last colour written before the item counted as
  // unseen. Read any earlier, it could still change and the comparison below would fail.
  const Color before = r->material().emissionColor();
  w.stepSeconds(0.4);
  EXPECT_EQ(r->material().emissionColor(), before);
  o.transform().setPosition({0, 0, 4});
  w.step(2);
  auto* glow = o.getComponent<game::emissionControl>();
  // The pulse is a linear value while the material's colour is sRGB encoded, so the expectation
  // converts it: 12.92 times the value up to 0.0031308, the power curve above that. A pulse of
  // 0.5, for example, is expected as about 0.735.
  const float now = glow->pulse(w.rt.clock().time());
  EXPECT_NE(r->material().emissionColor(), before);
  EXPECT_NEAR(r->material().emissionColor().r,
              now <= 0.0031308f ? 12.92f * now : 1.055f * std::pow(now, 1 / 2.4f) - 0.055f, 0.05f);
}

// Type 0 is the blink and type 1 the blackout. Both fields are set before the first frame, so the
// component starts with them. The tests reach it again through the light's object, which holds
// both components.
render::Light& lamp(Scene& s, float intensity, int type, float delay) {
  SceneObject& o = s.createObject("Lamp");
  auto& l = o.addComponent<render::Light>();
  l.intensity = intensity;
  auto& f = o.addComponent<game::lightning>();
  f.type = type;
  f.delay = delay;
  return l;
}

TEST(Lightning, ABlinkingLightGoesOutAndComesBackEveryDelay) {
  gametest::GameWorld w;
  render::Light& l = lamp(w.scene(), 1, 0, 0.5f);
  w.step();
  // 0.55 s lies just past the first change at 0.5 s, and the next 0.5 s ends just past the second
  // at 1.0 s, so each check reads a settled state.
  w.stepSeconds(0.55);
  EXPECT_EQ(l.intensity, 0.0f);
  w.stepSeconds(0.5);
  EXPECT_EQ(l.intensity, 1.0f);
}

TEST(Lightning, ALightAtAnotherIntensityIsLeftAlone) {
  gametest::GameWorld w;
  render::Light& l = lamp(w.scene(), 0.5f, 0, 0.2f);
  // 1.5 s covers seven delays of 0.2 s, time enough for a blink to show. An intensity that is
  // neither 0 nor 1 must come through unchanged.
  w.stepSeconds(1.5);
  EXPECT_EQ(l.intensity, 0.5f);
}

// On for `delay`, dark for 4 x delay; back on, the figure stands at the one
// place it has (pos of one entry).
TEST(Lightning, ABlackoutMovesTheFigureWhileItIsDark) {
  gametest::GameWorld w;
  render::Light& l = lamp(w.scene(), 1, 1, 0.25f);
  SceneObject& figure = w.scene().createObject("Figure");
  SceneObject& spot = w.scene().createObject("Spot");
  spot.transform().setPosition({3, 0, 7});
  auto* f = l.object().getComponent<game::lightning>();
  f->clown = Ref<SceneObject>(figure);
  f->pos = {Ref<SceneObject>(spot)};
  w.step();
  // The light goes out at 0.25 s and stays dark for 1 s, until 1.25 s. The check at 0.3 s falls in
  // the dark and finds the figure already moved; the one at 1.3 s finds the light on again, before
  // the next blackout at 1.5 s.
  w.stepSeconds(0.3);
  EXPECT_EQ(l.intensity, 0.0f);
  EXPECT_EQ(figure.transform().position(), Vec3(3, 0, 7));
  w.stepSeconds(1.0);
  EXPECT_EQ(l.intensity, 1.0f);
  EXPECT_EQ(f->index, 0);
}

TEST(Lightning, ABadDelayIsSanitisedNotABusyLoop) {
  gametest::GameWorld w;
  // Capturing starts before the lamp exists, so a message logged while it starts up is caught too.
  LogCapture logs;
  render::Light& l = lamp(w.scene(), 1, 0, 0);
  w.stepSeconds(0.1);
  EXPECT_TRUE(logs.containsSubstring("lightning delay 0 is not a time"));
  // Either value passes, because the test does not fix which delay replaces the 0; what matters is
  // that the frames finish and the light holds one of its two states.
  EXPECT_TRUE(l.intensity == 0.0f || l.intensity == 1.0f);
}

TEST(Effects, LookAtKeepsFacingThePlayer) {
  gametest::GameWorld w;
  SceneObject& player = w.scene().createObject("Player");
  player.transform().setPosition({5, 0, 5});
  SceneObject& figure = w.scene().createObject("Figure");
  figure.addComponent<game::lookAt>().player = Ref<SceneObject>(player);
  w.step();
  // Two unit vectors have a dot product of 1 only when they point the same way. The figure stands
  // at the origin, so the direction to (5, 0, 5) is (1, 0, 1) normalised.
  EXPECT_NEAR(glm::dot(figure.transform().forward(), glm::normalize(Vec3(1, 0, 1))), 1.0f, 1e-4f);
  player.transform().setPosition({-5, 0, 0});
  w.step();
  EXPECT_NEAR(figure.transform().forward().x, -1.0f, 1e-4f);
}

// 3 degrees a second of game time, whatever the frame rate; none while paused.
TEST(Effects, WindTurnsAVentThreeDegreesASecond) {
  gametest::GameWorld w;
  SceneObject& vent = w.scene().createObject("Vent");
  vent.addComponent<game::wind_rot>();
  // A frame of zero length starts the component without adding time, so the 30 frames after it
  // make exactly one second.
  w.rt.frame(0);
  for (int i = 0; i < 30; ++i) w.rt.frame(1.0 / 30);
  EXPECT_NEAR(vent.transform().eulerAngles().y, 3.0f, 0.05f);
  w.rt.clock().setTimeScale(0);
  // Another second of real frames at scale 0: a turn driven by real time or by the frame count
  // would move past 3 degrees here.
  for (int i = 0; i < 60; ++i) w.rt.frame(1.0 / 60);
  EXPECT_NEAR(vent.transform().eulerAngles().y, 3.0f, 0.05f);
}

TEST(Effects, AnimTextPlaysEachTimeItsTextIsShown) {
  gametest::GameWorld w;
  SceneObject& t = w.scene().createObject("Title");
  auto& a = t.addComponent<anim::Animator>();
  a.setController(w.rt.services().require<AssetLibrary>().get<anim::AnimatorController>(
      "anim/text_pop.animator.json"));
  a.updateMode = anim::UpdateMode::Unscaled;
  t.addComponent<game::animText>();
  w.step();
  EXPECT_TRUE(a.isInState(0, "pop"));
  w.stepSeconds(0.6);
  EXPECT_TRUE(a.isInState(0, "rest"));
  // Off and on again with no frame between must still replay the pop, so the replay hangs on the
  // text being enabled and not on its first start.
  t.setActive(false);
  t.setActive(true);
  w.step();
  EXPECT_TRUE(a.isInState(0, "pop"));
}

TEST(Effects, TheDayNightSwitchTogglesSkyAndSun) {
  gametest::GameWorld w;
  auto& settings = w.scene().createObject("Settings").addComponent<render::RenderSettings>();
  auto& sun = w.scene().createObject("sun").addComponent<render::Light>();
  sun.intensity = 0;
  auto& g = w.scene().createObject("Switch").addComponent<game::gui>();
  g.mat = std::make_shared<render::Material>();
  g.mat1 = std::make_shared<render::Material>();
  // The label names what the next press brings: it reads DAY while the sun is at 0, and NIGHT once
  // a press has raised it to 0.1.
  EXPECT_EQ(g.label(), "DAY");
  g.press();
  EXPECT_EQ(g.label(), "NIGHT");
  EXPECT_EQ(sun.intensity, 0.1f);
  ASSERT_TRUE(settings.skybox);
  // The scene gets a copy of the sky, so changes made to the skybox in use do not reach the
  // material the switch holds.
  EXPECT_NE(settings.skybox.get(), g.mat.get()) << "a copy of the day sky";
  g.press();
  EXPECT_EQ(g.label(), "DAY");
  EXPECT_EQ(sun.intensity, 0.0f);
  EXPECT_NE(settings.skybox.get(), g.mat1.get());
}

// Frames of 0.2 s: recomputed at the sixth (1.2 s), elapsed then 0.2; the
// line takes the path's corners; nothing is logged frame by frame.
TEST(PathLine, FollowsTheWayOnceASecondOfGameTime) {
  GuideWorld w;
  SceneObject& goal = w.target("door", {0, 0, 6});
  w.bake();
  SceneObject& o = w.scene().createObject("Line");
  auto& line = o.addComponent<render::LineRenderer>();
  auto& path = o.addComponent<game::ShowGoldenPath>();
  path.target = Ref<SceneObject>(goal);
  path.lineRenderer = Ref<render::LineRenderer>(line);
  LogCapture logs;
  w.rt.frame(0);
  // Five frames bring the elapsed time to 1.0 s and there is still no path; the sixth passes the
  // second. The 0.2 s left over is carried on, not dropped, so the interval does not drift.
  for (int i = 0; i < 5; ++i) w.rt.frame(0.2);
  EXPECT_EQ(line.positionCount(), 0) << "no path before the first second";
  w.rt.frame(0.2);
  EXPECT_NEAR(path.elapsed, 0.2f, 1e-4f);
  ASSERT_GE(line.positionCount(), 2);
  EXPECT_NEAR(line.positions.back().z, 6.0f, 0.1f);
  // Moving the line's object would put the first corner at z = 3 if the path were computed again.
  // Only 0.4 s have gathered by the next frame, so the corner stays at 0.
  o.transform().setPosition({0, 0, 3});
  w.rt.frame(0.2);
  EXPECT_NEAR(line.positions.front().z, 0.0f, 0.1f) << "the old corners until the next second";
  w.rt.clock().setTimeScale(0);
  for (int i = 0; i < 30; ++i) w.rt.frame(0.2);
  EXPECT_NEAR(line.positions.front().z, 0.0f, 0.1f) << "paused: not recomputed";
  EXPECT_TRUE(logs.lines().empty());
}

// Objective number 3: a lay toward anything but the glass or the rock shows
// the blocker for a second of game time.
TEST(Footsteps, TheBlockerShowsForASecondAtObjectiveFourUnlessTheTargetIsGlassOrRock) {
  for (const char* name : {"rock", "glass", "FireEscapeFoot"}) {
    GuideWorld w;
    auto& level = w.scene().createObject("GameManager").addComponent<game::gameplay>();
    // The level number counts from 0, so 3 is the fourth objective.
    level.level = 3;
    SceneObject& block = w.scene().createObject("Block");
    // The blocker starts hidden, so finding it active after the lay shows that the lay turned it
    // on.
    block.setActive(false);
    w.guide->block = Ref<SceneObject>(block);
    SceneObject& goal = w.target(name, {0, 0, 3});
    w.bake();
    w.step();
    game::mark(goal);
    w.guide->instantiate();
    const bool shows = std::string(name) == "FireEscapeFoot";
    EXPECT_EQ(block.activeSelf(), shows) << name;
    // Just past the second for which it shows; for the rock and the glass this confirms that it
    // does not appear late.
    w.stepSeconds(1.05);
    EXPECT_FALSE(block.activeSelf()) << name;
  }
}

}  // namespace
