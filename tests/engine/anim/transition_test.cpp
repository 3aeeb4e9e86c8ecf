// The state machine: conditions on each kind of parameter, triggers, exit
// times, cross-fades, any-state transitions, play() and speeds. Frames are
// 1/60 s; a state without a clip lasts 1 s, so its normalised time after k
// frames is k / 60.
#include <functional>

#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;
using testsupport::TestRuntime;

namespace {

// A fragment, not a whole object: callers put "{" before it and carry on with ", "layers": ...".
// It declares one parameter of each kind with no defaults, and the tests count on an untouched
// bool or trigger reading as false.
constexpr const char* kParams = R"("parameters": [{"name": "open", "type": "bool"},
  {"name": "speed", "type": "float"}, {"name": "count", "type": "int"},
  {"name": "pickup", "type": "trigger"}])";

// A one-layer controller: a -> b when `conditions` hold.
std::string aToB(const std::string& conditions) {
  // `conditions` is pasted in as it stands, so it must be a complete JSON array. The transition
  // has neither an exit time nor a duration, so it switches within the first step in which the
  // conditions hold, and b has no way out, so the result stays put.
  return std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "conditions": )" +
         conditions + R"(}]},
    {"name": "b"}]}]})";
}

// An inline clip holding the object's x at `x` (1 s unless told).
std::string holdX(float x, const char* wrap = "loop", float length = 1) {
  // Doubled braces are fmt's escape for literal ones. The single {} are filled in the order they
  // appear in the text (length, wrap, x), which is not the order of the parameters. With a single
  // key the value is the same at every time, so a test can tell from x alone which clip is posing
  // the object.
  return fmt::format(R"({{"length": {}, "wrap": "{}", "curves": [{{"property": "position",
    "keys": [{{"time": 0, "value": [{}, 0, 0]}}]}}]}})",
                     length, wrap, x);
}

// One row of the table: `set` runs on the fresh animator, then one step is taken and the current
// state must be `expected`. `name` becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct ConditionCase {
  const char* name;
  const char* conditions;
  std::function<void(Animator&)> set;
  const char* expected;
};
// googletest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

const ConditionCase kConditionCases[] = {
    {"BoolTrueWhenSet", R"([{"parameter": "open"}])", [](Animator& a) { a.setBool("open", true); },
     "b"},
    {"BoolTrueWhenUnset", R"([{"parameter": "open"}])", [](Animator&) {}, "a"},
    {"BoolFalseWhenUnset", R"([{"parameter": "open", "mode": "false"}])", [](Animator&) {}, "b"},
    {"BoolFalseWhenSet", R"([{"parameter": "open", "mode": "false"}])",
     [](Animator& a) { a.setBool("open", true); }, "a"},
    {"FloatGreaterAbove", R"([{"parameter": "speed", "mode": "greater", "value": 0.5}])",
     [](Animator& a) { a.setFloat("speed", 0.6f); }, "b"},
    {"FloatGreaterIsStrict", R"([{"parameter": "speed", "mode": "greater", "value": 0.5}])",
     [](Animator& a) { a.setFloat("speed", 0.5f); }, "a"},
    {"FloatLessBelow", R"([{"parameter": "speed", "mode": "less", "value": 0.5}])",
     [](Animator& a) { a.setFloat("speed", 0.4f); }, "b"},
    {"FloatLessIsStrict", R"([{"parameter": "speed", "mode": "less", "value": 0.5}])",
     [](Animator& a) { a.setFloat("speed", 0.5f); }, "a"},
    {"IntEqualsSame", R"([{"parameter": "count", "mode": "equals", "value": 3}])",
     [](Animator& a) { a.setInteger("count", 3); }, "b"},
    {"IntEqualsOther", R"([{"parameter": "count", "mode": "equals", "value": 3}])",
     [](Animator& a) { a.setInteger("count", 2); }, "a"},
    {"IntNotEqualsOther", R"([{"parameter": "count", "mode": "notEquals", "value": 3}])",
     [](Animator& a) { a.setInteger("count", 2); }, "b"},
    {"IntNotEqualsSame", R"([{"parameter": "count", "mode": "notEquals", "value": 3}])",
     [](Animator& a) { a.setInteger("count", 3); }, "a"},
    {"IntGreaterAbove", R"([{"parameter": "count", "mode": "greater", "value": 2}])",
     [](Animator& a) { a.setInteger("count", 3); }, "b"},
    {"IntGreaterEqual", R"([{"parameter": "count", "mode": "greater", "value": 2}])",
     [](Animator& a) { a.setInteger("count", 2); }, "a"},
    {"IntLessBelow", R"([{"parameter": "count", "mode": "less", "value": 0}])",
     [](Animator& a) { a.setInteger("count", -1); }, "b"},
    {"IntLessEqual", R"([{"parameter": "count", "mode": "less", "value": 0}])",
     [](Animator& a) { a.setInteger("count", 0); }, "a"},
    {"TriggerSet", R"([{"parameter": "pickup"}])", [](Animator& a) { a.setTrigger("pickup"); },
     "b"},
    {"TriggerReset", R"([{"parameter": "pickup"}])",
     [](Animator& a) {
       // Both calls come before the first step, so the transition is tested with the trigger
       // already cleared and must not fire.
       a.setTrigger("pickup");
       a.resetTrigger("pickup");
     },
     "a"},
    {"TriggerUnset", R"([{"parameter": "pickup"}])", [](Animator&) {}, "a"},
    {"AllConditionsMustHold",
     R"([{"parameter": "open"}, {"parameter": "speed", "mode": "greater", "value": 1}])",
     [](Animator& a) { a.setBool("open", true); }, "a"},
    {"AllConditionsHold",
     R"([{"parameter": "open"}, {"parameter": "speed", "mode": "greater", "value": 1}])",
     [](Animator& a) {
       // Both halves hold here, true and 2 > 1. The row before sets only the bool and leaves speed
       // at its starting value, which is not above 1.
       a.setBool("open", true);
       a.setFloat("speed", 2);
     },
     "b"},
};

class Conditions : public testing::TestWithParam<ConditionCase> {};

// Each row builds its own runtime and rig, so no parameter or trigger carries over from one row to
// the next.
TEST_P(Conditions, DecideTheTransition) {
  TestRuntime t;
  Rig rig(t, aToB(GetParam().conditions));
  EXPECT_EQ(rig.anim.currentStateName(), "a");  // the default state, before any frame
  GetParam().set(rig.anim);                     // set before the animator's first step
  t.step();
  EXPECT_EQ(rig.anim.currentStateName(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Conditions, testing::ValuesIn(kConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(Trigger, IsConsumedByTheTransitionItFires) {
  // a -> b and b -> a both on "pickup": one trigger moves one step, not back and forth.
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "conditions": [{"parameter": "pickup"}]}]},
    {"name": "b", "transitions": [{"to": "a", "conditions": [{"parameter": "pickup"}]}]}]}]})");
  // Set once, then stepped three times. If the trigger survived its transition, a and b would keep
  // swapping until the per-step limit of eight stopped them back in a, so ending in b shows that
  // it was used up by the first move.
  rig.anim.setTrigger("pickup");
  t.step(3);
  EXPECT_EQ(rig.anim.currentStateName(), "b");
  // getBool reads triggers as well as bools, which is how the tests see whether one is still
  // pending.
  EXPECT_FALSE(rig.anim.getBool("pickup"));
}

TEST(Trigger, StaysSetUntilAStateThatTestsItIsReached) {
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "conditions": [{"parameter": "open"}]}]},
    {"name": "b", "transitions": [{"to": "c", "conditions": [{"parameter": "pickup"}]}]},
    {"name": "c"}]}]})");
  // Nothing leaving a looks at "pickup", so ten steps must neither fire the trigger nor let it
  // lapse.
  rig.anim.setTrigger("pickup");
  t.step(10);
  EXPECT_EQ(rig.anim.currentStateName(), "a");
  EXPECT_TRUE(rig.anim.getBool("pickup"));
  rig.anim.setBool("open", true);
  t.step();  // a -> b, and b's trigger transition at once: zero-length transitions chain
  EXPECT_EQ(rig.anim.currentStateName(), "c");
  EXPECT_FALSE(rig.anim.getBool("pickup"));
}

TEST(ExitTime, WaitsForTheStateToReachIt) {
  // Exit at 0.71: after 42 frames the time is 0.7, after 43 it is 0.7167, so
  // b was entered 0.0067 passes of its 1 s ago.
  TestRuntime t;
  // An exit time with no conditions is enough on its own to fire the transition.
  Rig rig(t, R"({"layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "exitTime": 0.71}]}, {"name": "b"}]}]})");
  t.step(42);
  EXPECT_EQ(rig.anim.currentStateName(), "a");
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.7, 1e-6);
  t.step();
  EXPECT_EQ(rig.anim.currentStateName(), "b");
  // The overshoot is carried into b: 0.71667 - 0.71 = 0.00667. Dropping it would read 0, and
  // giving b the whole frame would read 0.01667, both far outside the tolerance.
  EXPECT_NEAR(rig.anim.normalizedTime(), 43.0 / 60 - 0.71, 1e-6);
}

TEST(ExitTime, BelowOneOnALoopOpensAtThatPointOfEveryLoop) {
  // A looping 1 s state, exit 0.5 with a bool: set at 1.2 (frame 72), the
  // transition waits for 1.5 (frame 90) rather than firing at once.
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "clip": )" +
                 holdX(0) + R"(, "transitions": [{"to": "b", "exitTime": 0.5,
      "conditions": [{"parameter": "open"}]}]}, {"name": "b"}]}]})");
  t.step(72);
  rig.anim.setBool("open", true);
  t.step(17);  // 89 frames: 1.4833
  EXPECT_EQ(rig.anim.currentStateName(), "a");
  // Frame 90 lands on 1.5 itself, where the rounding of the summed deltas could fall on either
  // side. Looking at frame 91 keeps the result clear of that.
  t.step(2);  // 91 frames
  EXPECT_EQ(rig.anim.currentStateName(), "b");
}

TEST(ExitTime, InsideTheOpenPartOfALoopFiresAtOnce) {
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "clip": )" +
                 holdX(0) + R"(, "transitions": [{"to": "b", "exitTime": 0.5,
      "conditions": [{"parameter": "open"}]}]}, {"name": "b"}]}]})");
  // 36 frames are 0.6 of the first loop, between the exit point 0.5 and the loop's end, so the
  // next step may leave. In the test before, the bool came at 0.2 of a loop and had to wait.
  t.step(36);  // 0.6: past this loop's exit point
  rig.anim.setBool("open", true);
  t.step();
  EXPECT_EQ(rig.anim.currentStateName(), "b");
}

TEST(ExitTime, ALongStepRunsAChainOfStatesAsShortStepsWould) {
  // a and b each exit at their end (1 s clamped clips): 2.5 s in one step
  // leaves c half a second in.
  TestRuntime t;
  Rig rig(t, "{\"layers\": [{\"states\": [{\"name\": \"a\", \"clip\": " + holdX(0, "clamp") +
                 R"(, "transitions": [{"to": "b", "exitTime": 1}]}, {"name": "b", "clip": )" +
                 holdX(1, "clamp") + R"(, "transitions": [{"to": "c", "exitTime": 1}]},
                 {"name": "c", "clip": )" +
                 holdX(2, "clamp") + "}]}]}");
  // advance() is called directly so that the 2.5 s arrive as one delta instead of as frames. a
  // uses up 1 s, b another, and c gets the remaining 0.5. The x of 2 then shows that the pose
  // written is c's and not one passed on the way.
  rig.anim.advance(2.5f);
  EXPECT_EQ(rig.anim.currentStateName(), "c");
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.5, 1e-6);
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, 2);
}

TEST(CrossFade, BlendsPositionAndRotationOverItsDuration) {
  // a holds x = 0, yaw 0; b holds x = 10, yaw 90; 0.5 s fade on "pickup".
  // After 15 frames the fade is at 0.25 / 0.5: x = 5, yaw 45.
  TestRuntime t;
  // Builds a clip that holds one position and one yaw. Constant poses make the blend depend on the
  // fade's weight alone, so the five frames played before the trigger have no effect on the
  // expected numbers.
  auto pose = [](float x, float yaw) {
    return fmt::format(R"({{"length": 1, "wrap": "loop", "curves": [
      {{"property": "position", "keys": [{{"time": 0, "value": [{}, 0, 0]}}]}},
      {{"property": "rotation", "keys": [{{"time": 0, "value": [0, {}, 0]}}]}}]}})",
                       x, yaw);
  };
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "clip": )" +
                 pose(0, 0) + R"(, "transitions": [{"to": "b", "duration": 0.5,
      "conditions": [{"parameter": "pickup"}]}]},
    {"name": "b", "clip": )" +
                 pose(10, 90) + "}]}]}");
  t.step(5);
  rig.anim.setTrigger("pickup");
  // The fade begins in the first of these steps and that frame counts in full: 15 / 60 = 0.25 s,
  // half of 0.5 s.
  t.step(15);
  EXPECT_EQ(rig.anim.currentStateName(), "b");  // the destination, while fading
  EXPECT_TRUE(rig.anim.isInTransition());
  EXPECT_NEAR(rig.object.transform().localPosition().x, 5, 1e-4);
  EXPECT_NEAR(yawOf(rig.object.transform()), 45, 1e-3);
  // 31 / 60 = 0.517 s, so the fade has ended and only b contributes to the pose.
  t.step(16);  // 31 frames: past 0.5 s
  EXPECT_FALSE(rig.anim.isInTransition());
  EXPECT_FLOAT_EQ(rig.object.transform().localPosition().x, 10);
  EXPECT_NEAR(yawOf(rig.object.transform()), 90, 1e-3);
}

TEST(CrossFade, FromCodeBlendsLikeATransition) {
  TestRuntime t;
  // Neither state has a transition, so whatever blending is seen comes from the crossFade() call.
  // 6 / 60 = 0.1 s is 0.4 of the fade, and 0.4 x 4 = 1.6.
  Rig rig(t, R"({"layers": [{"states": [{"name": "a", "clip": )" + holdX(0) +
                 R"(}, {"name": "b", "clip": )" + holdX(4) + "}]}]}");
  t.step();
  rig.anim.crossFade("b", 0.25);
  t.step(6);  // 0.1 / 0.25 of the way: x = 1.6
  EXPECT_NEAR(rig.object.transform().localPosition().x, 1.6f, 1e-4);
}

TEST(AnyState, LeavesWhicheverStateIsPlaying) {
  for (const char* start : {"a", "b"}) {
    TestRuntime t;
    // "any" belongs to the layer, beside its states, and so applies whichever of them is current.
    // The loop starts once from the default state and once from another, each time with a fresh
    // runtime.
    Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
      {"name": "a"}, {"name": "b"}, {"name": "stunned"}],
      "any": [{"to": "stunned", "conditions": [{"parameter": "open"}]}]}]})");
    rig.anim.play(start);
    t.step(3);
    EXPECT_EQ(rig.anim.currentStateName(), start);
    rig.anim.setBool("open", true);
    t.step(30);
    EXPECT_EQ(rig.anim.currentStateName(), "stunned") << "from " << start;
    // The bool still holds, but the state does not restart itself: 30 frames in.
    EXPECT_NEAR(rig.anim.normalizedTime(), 0.5, 1e-6) << "from " << start;
  }
}

TEST(AnyState, MayRestartItsStateWhenAllowed) {
  TestRuntime t;
  // The restart is paired with a trigger, which is used up each time it fires. The first one goes
  // from a to shine, the second from shine to itself.
  Rig rig(
      t, std::string("{") + kParams + R"(, "layers": [{"states": [{"name": "a"}, {"name": "shine"}],
    "any": [{"to": "shine", "canTransitionToSelf": true, "conditions": [{"parameter": "pickup"}]}]}]})");
  rig.anim.setTrigger("pickup");
  t.step(30);
  EXPECT_EQ(rig.anim.currentStateName(), "shine");
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.5, 1e-6);
  rig.anim.setTrigger("pickup");
  t.step(6);
  // 6 / 60 = 0.1. Without the restart the state would have played on to 36 / 60 = 0.6.
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.1, 1e-6);  // restarted 6 frames ago
}

TEST(AnyState, InterruptsACrossFade) {
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "duration": 1, "conditions": [{"parameter": "pickup"}]}]},
    {"name": "b"}, {"name": "stunned"}],
    "any": [{"to": "stunned", "conditions": [{"parameter": "open"}]}]}]})");
  rig.anim.setTrigger("pickup");
  t.step(10);
  // The fade lasts 1 s and only 10 / 60 of it has passed. The test stops here if no fade is
  // running, since the interruption below would then prove nothing.
  ASSERT_TRUE(rig.anim.isInTransition());
  rig.anim.setBool("open", true);
  t.step();
  EXPECT_EQ(rig.anim.currentStateName(), "stunned");
  // The any-state transition has no duration, so it replaces the unfinished fade outright and
  // leaves no blend running.
  EXPECT_FALSE(rig.anim.isInTransition());
}

TEST(Play, SwitchesAtOnceAndRefusesUnknownStates) {
  TestRuntime t;
  Rig rig(t, R"({"layers": [{"states": [{"name": "a"}, {"name": "b"}]}]})");
  // The arguments are the state, the layer and the normalised time to start at. No step follows,
  // so the checks below see what play() itself changed.
  rig.anim.play("b", 0, 0.25);
  EXPECT_TRUE(rig.anim.isInState(0, "b"));
  EXPECT_DOUBLE_EQ(rig.anim.normalizedTime(), 0.25);
  LogCapture log;
  rig.anim.play("c");
  // The same unknown name a second time must add no further line to the log, and the refused calls
  // leave b playing.
  rig.anim.play("c");
  EXPECT_TRUE(rig.anim.isInState(0, "b"));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.containsSubstring("has no state \"c\""));
}

TEST(Speed, AnimatorStateAndParameterMultiply) {
  // Animator 2 x state 1.5 x parameter 0.5 = 1.5 passes per second of a 1 s
  // state: 20 frames -> 0.5.
  TestRuntime t;
  // Each factor differs from 1, so leaving one out would show: 0.25 without the animator's speed,
  // 0.333 without the state's, 1.0 without the parameter.
  Rig rig(t, R"({"parameters": [{"name": "rate", "type": "float", "default": 0.5}],
    "layers": [{"states": [{"name": "a", "speed": 1.5, "speedParameter": "rate"}]}]})");
  rig.anim.setSpeed(2);
  t.step(20);
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.5, 1e-6);
}

TEST(Speed, ZeroHoldsTheStateAndNegativeIsRefused) {
  TestRuntime t;
  Rig rig(t, R"({"layers": [{"states": [{"name": "a"}]}]})");
  t.step(6);
  LogCapture log;
  // A refused speed leaves the one before it in force, here the starting value of 1, instead of
  // being clamped to 0.
  rig.anim.setSpeed(-1);
  EXPECT_EQ(rig.anim.speed(), 1);
  EXPECT_EQ(log.lines().size(), 1u);
  rig.anim.setSpeed(0);
  // The 6 frames played earlier gave 0.1. At speed 0 another 30 must add nothing, where speed 1
  // would have reached 0.6.
  t.step(30);
  EXPECT_NEAR(rig.anim.normalizedTime(), 0.1, 1e-6);
}

TEST(Parameters, WrongNamesAndTypesAreRefusedOnce) {
  TestRuntime t;
  Rig rig(t, aToB(R"([{"parameter": "open"}])"));
  LogCapture log;
  // Ten bad calls but two distinct mistakes, an unknown name and a wrong type, so two lines are
  // expected.
  for (int i = 0; i < 5; ++i) {
    rig.anim.setFloat("sped", 1);
    rig.anim.setFloat("open", 1);
  }
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.containsSubstring("has no parameter \"sped\""));
  EXPECT_TRUE(log.containsSubstring("setFloat(\"open\"): the parameter is a bool"));
  // The refused setFloat() must not be converted to true, nor may setting an unknown name create
  // that parameter.
  EXPECT_FALSE(rig.anim.getBool("open"));
  EXPECT_FALSE(rig.anim.hasParameter("sped"));
}

TEST(Transitions, TwoStatesSendingEachOtherBackAreStoppedAndLoggedOnce) {
  // a -> b and b -> a both on a bool that stays true: each step takes at most
  // eight transitions (ending where it began) instead of hanging the frame.
  TestRuntime t;
  Rig rig(t, std::string("{") + kParams + R"(, "layers": [{"states": [
    {"name": "a", "transitions": [{"to": "b", "conditions": [{"parameter": "open"}]}]},
    {"name": "b", "transitions": [{"to": "a", "conditions": [{"parameter": "open"}]}]}]}]})");
  rig.anim.setBool("open", true);
  LogCapture log;
  t.step(10);
  EXPECT_EQ(rig.anim.currentStateName(), "a");
  // All ten steps run into the limit, so a single line shows that the message is held back across
  // steps and not just within one.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.containsSubstring("took 8 transitions in one step"));
}
