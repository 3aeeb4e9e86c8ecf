// The Animator on objects: what it writes (transforms by path, registered
// fields, active and enabled flags), layers, enabled/disabled, scaled and
// unscaled time, its place in the frame, and the shipped door and rig.
#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;
using testsupport::TestRuntime;

namespace {

// One state playing `clip` (inline JSON).
std::string playing(const std::string& clip) {
  return R"({"layers": [{"states": [{"name": "a", "clip": )" + clip + "}]}]}";
}

// x goes 0 -> 1 over 1 s, clamped.
const std::string kSlideX = R"({"length": 1, "curves": [{"property": "position",
  "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]})";

// Sets a trigger from lateUpdate, as late as game code can in a frame.
class LateSetter : public Behaviour {
 public:
  Animator* target = nullptr;
  void lateUpdate() override {
    if (target) target->setTrigger("pickup");
    target = nullptr;
  }
};
GH_REGISTER_COMPONENT(LateSetter);

}  // namespace

TEST(Animator, WritesRegisteredColourAndFloatFields) {
  // Linear over 1 s: after 30 frames, halfway — grey and 1.0.
  TestRuntime t;
  Rig rig(t, playing(R"({"length": 1, "curves": [
    {"component": "TestLamp", "property": "color", "keys": [{"time": 0, "value": "#000000"}, {"time": 1, "value": "#ffffff"}]},
    {"component": "TestLamp", "property": "intensity", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]}]})"));
  auto& lamp = rig.object.addComponent<TestLamp>();
  t.step(30);
  EXPECT_NEAR(lamp.color.r, 0.5f, 1e-5);
  EXPECT_NEAR(lamp.color.b, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(lamp.color.a, 1);
  EXPECT_NEAR(lamp.intensity, 1.0f, 1e-5);
}

TEST(Animator, StepsBoolIntAndEnumFields) {
  TestRuntime t;
  Rig rig(t, playing(R"({"length": 1, "curves": [
    {"component": "TestLamp", "property": "lit", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
    {"component": "TestLamp", "property": "level", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 4}]},
    {"component": "TestLamp", "property": "mode", "keys": [{"time": 0, "value": "off"}, {"time": 0.5, "value": "blink"}]}]})"));
  auto& lamp = rig.object.addComponent<TestLamp>();
  t.step(29);
  EXPECT_FALSE(lamp.lit);
  EXPECT_EQ(lamp.level, 1);
  EXPECT_EQ(lamp.mode, LampMode::Off);
  t.step(2);
  EXPECT_TRUE(lamp.lit);
  EXPECT_EQ(lamp.level, 4);
  EXPECT_EQ(lamp.mode, LampMode::Blink);
}

TEST(Animator, AnimatesDescendantsByPathAndTheirFlags) {
  TestRuntime t;
  Rig rig(t, playing(R"({"length": 1, "curves": [
    {"path": "arm/hand", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]},
    {"path": "arm/lighter", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}]},
    {"path": "arm", "component": "TestLamp", "property": "enabled", "keys": [{"time": 0, "value": false}]}]})"));
  SceneObject& arm = t.create("arm", &rig.object);
  SceneObject& hand = t.create("hand", &arm);
  SceneObject& lighter = t.create("lighter", &arm);
  auto& lamp = arm.addComponent<TestLamp>();
  t.step(15);  // 0.25 s: scale 1.5
  EXPECT_NEAR(hand.transform().localScale().x, 1.5f, 1e-5);
  EXPECT_TRUE(lighter.activeSelf());
  EXPECT_FALSE(lamp.enabled());
  t.step(16);
  EXPECT_FALSE(lighter.activeSelf());
}

TEST(Animator, APathThatDoesNotResolveIsLoggedOnceAndTheRestPlays) {
  TestRuntime t;
  Rig rig(t, playing(R"({"length": 1, "curves": [
    {"path": "leaf", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]},
    {"path": "frame", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]})"));
  SceneObject& frame = t.create("frame", &rig.object);
  LogCapture log;
  t.step(60);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(
      log.contains("Animator on /Rig: no object \"leaf\" below it; leaf position is not animated"));
  EXPECT_NEAR(frame.transform().localPosition().x, 1, 1e-5);
}

TEST(Animator, ATargetDestroyedAtRunTimeIsLoggedOnce) {
  TestRuntime t;
  Rig rig(t, playing(R"({"length": 1, "wrap": "loop", "curves": [
    {"path": "leaf", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]})"));
  SceneObject& leaf = t.create("leaf", &rig.object);
  t.step(10);
  EXPECT_GT(leaf.transform().localPosition().x, 0);
  LogCapture log;
  t.rt.world().destroy(leaf);
  t.step(120);
  EXPECT_EQ(log.lines().size(), 1u);
  // Put back under the same name, it is found again after rebind().
  SceneObject& again = t.create("leaf", &rig.object);
  rig.anim.rebind();
  t.step();
  EXPECT_GT(again.transform().localPosition().x, 0);
}

TEST(Animator, DisabledHoldsItsPose) {
  TestRuntime t;
  Rig rig(t, playing(kSlideX));
  t.step(18);  // 0.3 s
  rig.anim.setEnabled(false);
  const float x = rig.object.transform().localPosition().x;
  const double n = rig.anim.normalizedTime();
  t.step(60);
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, x);
  EXPECT_DOUBLE_EQ(rig.anim.normalizedTime(), n);
  EXPECT_EQ(rig.anim.currentStateName(), "a");
  rig.anim.advance(1);  // a direct call does nothing either
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, x);
}

TEST(Animator, EnabledAgainStartsOverFromItsDefaultState) {
  // The player's fall plays each time its body animator is switched on.
  TestRuntime t;
  Rig rig(t, R"({"parameters": [{"name": "down", "type": "bool"}], "layers": [{"states": [
    {"name": "fall", "clip": )" +
                 kSlideX + R"(, "transitions": [{"to": "lying", "exitTime": 1}]},
    {"name": "lying"}]}]})");
  rig.anim.setBool("down", true);
  t.step(90);
  ASSERT_EQ(rig.anim.currentStateName(), "lying");
  rig.anim.setEnabled(false);
  t.step(5);
  EXPECT_EQ(rig.anim.currentStateName(), "lying");  // held while off
  rig.anim.setEnabled(true);
  EXPECT_EQ(rig.anim.currentStateName(), "fall");
  EXPECT_DOUBLE_EQ(rig.anim.normalizedTime(), 0);
  EXPECT_TRUE(rig.anim.getBool("down"));  // parameters are kept
  t.step(6);
  EXPECT_NEAR(rig.object.transform().localPosition().x, 0.1f, 1e-5);
}

TEST(Animator, KeepStateOnDisableResumesWhereItWas) {
  TestRuntime t;
  Rig rig(t, playing(kSlideX));
  rig.anim.keepStateOnDisable = true;
  t.step(12);
  rig.anim.setEnabled(false);
  t.step(30);
  rig.anim.setEnabled(true);
  t.step(12);  // 24 frames played in all
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.4, 1e-6);
}

TEST(Animator, ScaledStandsStillAtTimeScaleZeroUnscaledRuns) {
  TestRuntime t;
  Rig game(t, playing(kSlideX), "Door");
  Rig panel(t, playing(kSlideX), "Panel");
  panel.anim.updateMode = UpdateMode::Unscaled;
  t.clock().setTimeScale(0);
  t.step(30);
  EXPECT_DOUBLE_EQ(game.anim.normalizedTime(), 0);
  EXPECT_FLOAT_EQ(game.object.transform().localPosition().x, 0);
  EXPECT_NEAR(panel.anim.normalizedTime(), 0.5, 1e-6);
  EXPECT_NEAR(panel.object.transform().localPosition().x, 0.5f, 1e-5);
}

TEST(Animator, HalfTimeScaleHalvesScaledPlayback) {
  TestRuntime t;
  Rig rig(t, playing(kSlideX));
  t.clock().setTimeScale(0.5f);
  t.step(30);
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.25, 1e-6);
}

TEST(Animator, AdvancesAfterLateUpdate) {
  // A trigger set in lateUpdate is taken in the same frame's step 5.
  TestRuntime t;
  Rig rig(t, R"({"parameters": [{"name": "pickup", "type": "trigger"}], "layers": [{"states": [
    {"name": "idle", "transitions": [{"to": "pick", "conditions": [{"parameter": "pickup"}]}]},
    {"name": "pick"}]}]})");
  auto& setter = t.create("Setter").addComponent<LateSetter>();
  setter.target = &rig.anim;
  t.step();
  EXPECT_EQ(rig.anim.currentStateName(), "pick");
}

TEST(Layers, AnOverrideLayerBlendsByItsWeight) {
  // Layer 0 holds x = 0, layer 1 holds x = 10: weight 0.5 gives 5, 1 gives 10,
  // 0 leaves layer 0 alone. Layer 1 does not animate y, which layer 0 keeps.
  TestRuntime t;
  Rig rig(t, R"({"layers": [
    {"states": [{"name": "base", "clip": {"length": 1, "curves": [
      {"property": "position", "keys": [{"time": 0, "value": [0, 2, 0]}]}]}}]},
    {"name": "upper", "weight": 0.5, "states": [{"name": "wave", "clip": {"length": 1, "curves": [
      {"property": "position", "keys": [{"time": 0, "value": [10, 2, 0]}]},
      {"path": "arm", "property": "rotation", "keys": [{"time": 0, "value": [0, 90, 0]}]}]}}]}]})");
  SceneObject& arm = t.create("arm", &rig.object);
  t.step();
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, 5);
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().y, 2);
  // Only layer 1 turns the arm: halfway from its rest pose (yaw 0) to 90,
  // frame after frame (not creeping on from the last written pose).
  EXPECT_NEAR(yawOf(arm.transform()), 45, 1e-3);
  t.step(5);
  EXPECT_NEAR(yawOf(arm.transform()), 45, 1e-3);
  rig.anim.setLayerWeight(1, 1);
  t.step();
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, 10);
  rig.anim.setLayerWeight(1, 0);
  t.step();
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, 0);
}

TEST(Layers, KeepTheirOwnStates) {
  TestRuntime t;
  Rig rig(t, R"({"parameters": [{"name": "wave", "type": "trigger"}], "layers": [
    {"states": [{"name": "idle"}]},
    {"name": "arms", "states": [{"name": "free", "transitions": [{"to": "wave", "conditions": [{"parameter": "wave"}]}]},
                                {"name": "wave"}]}]})");
  rig.anim.setTrigger("wave");
  t.step();
  EXPECT_TRUE(rig.anim.isInState(0, "idle"));
  EXPECT_TRUE(rig.anim.isInState(1, "wave"));
  EXPECT_EQ(rig.anim.layerCount(), 2);
}

TEST(Animator, IsSetUpFromSceneDataThroughTheRegistry) {
  // What the scene reader does: the "controller" field takes an asset, and
  // buttons or events call "setTrigger" by name.
  TestRuntime t;
  useAssets(t.assets());
  SceneObject& door = t.create("Door");
  SceneObject& leaf = t.create("leaf", &door);
  const TypeInfo* type = Registry::instance().find("Animator");
  ASSERT_TRUE(type);
  Component* anim = door.addComponent(*type);
  ASSERT_TRUE(anim);
  AssetLoad load = t.assets().load("animator", "anim/door.animator.json");
  ASSERT_TRUE(load.asset) << load.error;
  EXPECT_EQ(type->findField("controller")->set(*anim, Value(load.asset)), "");
  EXPECT_EQ(type->findField("updateMode")->set(*anim, Value(int64_t{1})), "");
  auto& a = static_cast<Animator&>(*anim);
  EXPECT_EQ(a.updateMode, UpdateMode::Unscaled);
  a.setBool("open", true);
  t.step(90);  // 1.5 s: the 1.2 s opening clip has ended and holds
  EXPECT_EQ(a.currentStateName(), "opening");
  EXPECT_NEAR(yawOf(leaf.transform()), -100, 1e-3);
  const uint32_t version = leaf.transform().version();
  t.step(10);
  EXPECT_EQ(leaf.transform().version(), version);  // a door at rest is not rewritten
  a.setBool("open", false);
  t.step(90);  // closing (1 s), then closed
  EXPECT_EQ(a.currentStateName(), "closed");
  EXPECT_NEAR(yawOf(leaf.transform()), 0, 1e-3);
  EXPECT_EQ(Registry::callMethod(a, "play", Value(std::string("opening"))), "");
  EXPECT_EQ(a.currentStateName(), "opening");
}

TEST(Animator, TheRigWalksWithTwoFootstepsPerCycle) {
  TestRuntime t;
  useAssets(t.assets());
  SceneObject& clown = t.create("Clown");
  SceneObject& body = t.create("body", &clown);
  for (const char* part : {"head", "armL", "armR", "legL", "legR"}) {
    SceneObject& p = t.create(part, &body);
    if (part[0] == 'a') t.create(part[3] == 'L' ? "handL" : "handR", &p);
    if (part[0] == 'l') t.create(part[3] == 'L' ? "footL" : "footR", &p);
  }
  auto& anim = clown.addComponent<Animator>();
  auto& log = clown.addComponent<EventLog>();
  anim.setController(t.assets().get<AnimatorController>("anim/rig.animator.json"));
  ASSERT_TRUE(anim.controller());
  LogCapture warnings;
  anim.setFloat("speed", 1.2f);
  t.step(1 + 12 + 120);  // into walk (0.2 s fade), then two 1 s cycles
  EXPECT_EQ(anim.currentStateName(), "walk");
  // Walk began in frame 1: 133 frames later it is 2.2167 passes in, past
  // steps at 0.25, 0.75, 1.25 and 1.75 (left, right, left, right).
  EXPECT_EQ(log.args(), (std::vector<std::string>{"0", "1", "0", "1"}));
  EXPECT_TRUE(warnings.lines().empty());  // every path of the rig resolved
  anim.setBool("stunned", true);
  t.step(10);
  EXPECT_EQ(anim.currentStateName(), "stunned");
}

TEST(AnimatorSystem, AnAnimatorKeptAcrossLoadsGoesOnPlaying) {
  TestRuntime t;
  Rig rig(t, playing(kSlideX));
  t.step(6);
  t.rt.world().keepAcrossLoads(rig.object);
  t.step(6);
  t.rt.world().setActiveScene(std::make_unique<Scene>(t.ctx(), "next", 1));
  t.step(6);  // 18 frames in all
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.3, 1e-6);
  EXPECT_NEAR(rig.object.transform().localPosition().x, 0.3f, 1e-5);
}

TEST(AnimatorSystem, ListsOnlyLiveAnimators) {
  TestRuntime t;
  Rig a(t, playing(kSlideX), "A");
  Rig b(t, playing(kSlideX), "B");
  auto& system = t.scene().system<AnimatorSystem>();
  EXPECT_EQ(system.size(), 2u);
  b.object.setActive(false);
  EXPECT_EQ(system.size(), 1u);
  t.rt.world().destroy(a.object);
  t.step();
  EXPECT_EQ(system.size(), 0u);
}
