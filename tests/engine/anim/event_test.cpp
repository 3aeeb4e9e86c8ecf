// Animation events: exactly once per loop at their normalised time, in order,
// however long the frame; none past the point where a transition leaves the
// state; a method by name on the first component that has it.
#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;
using testsupport::TestRuntime;

namespace {

// One looping state whose clip lasts `length` seconds and carries `events`.
std::string looping(double length, const std::string& events) {
  return fmt::format(R"({{"layers": [{{"states": [{{"name": "walk", "clip": {{"length": {},
    "wrap": "loop", "curves": [], "events": {}}}}}]}}]}})",
                     length, events);
}

// Turns its object's animator off from an event.
class Halter : public Behaviour {
 public:
  int halts = 0;
  void halt() {
    ++halts;
    object().getComponent<Animator>()->setEnabled(false);
  }
  static void bind(ClassBuilder<Halter>& b) { b.method("halt", &Halter::halt); }
};
GH_REGISTER_COMPONENT(Halter);

std::vector<uint64_t> framesOf(const EventLog& log) {
  std::vector<uint64_t> out;
  for (const auto& c : log.calls) out.push_back(c.frame);
  return out;
}

}  // namespace

TEST(Events, FireOncePerLoopAtTheirNormalisedTime) {
  // 1 s loop, event at 0.51: crossed at 30.6, 90.6 and 150.6 frames, so it
  // fires in frames 31, 91 and 151.
  TestRuntime t;
  Rig rig(t, looping(1, R"([{"at": 0.51, "method": "grab"}])"));
  auto& log = rig.object.addComponent<EventLog>();
  t.step(180);
  EXPECT_EQ(framesOf(log), (std::vector<uint64_t>{31, 91, 151}));
}

TEST(Events, ALongFrameFiresEveryLoopsEventsInOrder) {
  // A 0.1 s loop with steps at 0.25 and 0.75; a 0.25 s frame covers 2.5 loops:
  // 0.025, 0.075, 0.125, 0.175, 0.225 s -> left, right, left, right, left.
  TestRuntime t;
  Rig rig(t, looping(0.1, R"([{"at": 0.75, "method": "mark", "arg": 1},
                               {"at": 0.25, "method": "mark", "arg": 0}])"));
  auto& log = rig.object.addComponent<EventLog>();
  t.step(1, 0.25);
  EXPECT_EQ(log.args(), (std::vector<std::string>{"0", "1", "0", "1", "0"}));
  t.step(1, 0.25);  // 0.275 .. 0.475 s: the next five, none twice
  EXPECT_EQ(log.calls.size(), 10u);
  EXPECT_EQ(log.calls[5].arg, "1");
  EXPECT_EQ(log.calls[9].arg, "1");
}

TEST(Events, AtZeroFireOnEntryAndAtEachLoopStart) {
  TestRuntime t;
  Rig rig(t, looping(1, R"([{"at": 0, "method": "grab"}])"));
  auto& log = rig.object.addComponent<EventLog>();
  t.step();
  EXPECT_EQ(log.calls.size(), 1u);  // entering the state
  t.step(58);                       // 59 frames: before the loop ends
  EXPECT_EQ(log.calls.size(), 1u);
  t.step(2);  // 61 frames: the second loop began
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST(Events, AtTheEndOfAClampedStateFireOnce) {
  // 0.5 s clamped clip, event at 1: reached at frame 30; the state then holds.
  TestRuntime t;
  Rig rig(t, R"({"layers": [{"states": [{"name": "fall", "clip": {"length": 0.5,
    "curves": [], "events": [{"at": 1, "method": "grab"}]}}]}]})");
  auto& log = rig.object.addComponent<EventLog>();
  t.step(29);
  EXPECT_TRUE(log.calls.empty());
  t.step(2);
  EXPECT_EQ(log.calls.size(), 1u);
  t.step(120);
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST(Events, ATransitionMidFrameFiresWhatWasCrossedBeforeItLeft) {
  // One 1 s step. a (events 0.3, 0.9) exits at 0.6 to b (event 0.2), which
  // then plays 0.4: a's 0.3 and b's 0.2 fire, a's 0.9 never does.
  TestRuntime t;
  Rig rig(t, R"({"layers": [{"states": [
    {"name": "a", "clip": {"length": 1, "curves": [], "events": [
      {"at": 0.3, "method": "mark", "arg": 1}, {"at": 0.9, "method": "mark", "arg": 2}]},
     "transitions": [{"to": "b", "exitTime": 0.6}]},
    {"name": "b", "clip": {"length": 1, "curves": [], "events": [{"at": 0.2, "method": "mark", "arg": 3}]}}]}]})");
  auto& log = rig.object.addComponent<EventLog>();
  rig.anim.advance(1.0f);
  EXPECT_EQ(log.args(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(rig.anim.currentStateName(), "b");
}

TEST(Events, OfAStateAndOfItsClipBothFire) {
  TestRuntime t;
  Rig rig(t, R"({"layers": [{"states": [{"name": "pick",
    "clip": {"length": 1, "curves": [], "events": [{"at": 0.5, "method": "say", "arg": "clip"}]},
    "events": [{"at": 0.25, "method": "say", "arg": "state"}]}]}]})");
  auto& log = rig.object.addComponent<EventLog>();
  t.step(40);
  EXPECT_EQ(log.args(), (std::vector<std::string>{"state", "clip"}));
}

TEST(Events, CallTheFirstComponentThatHasTheMethod) {
  TestRuntime t;
  Rig rig(t, looping(1, R"([{"at": 0.1, "method": "grab"}])"));
  rig.object.addComponent<TestLamp>();  // has no "grab"
  auto& first = rig.object.addComponent<EventLog>();
  auto& second = rig.object.addComponent<EventLog>();
  t.step(10);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
}

TEST(Events, AMethodNoComponentHasIsLoggedOnceNotPerLoop) {
  TestRuntime t;
  Rig rig(t, looping(0.1, R"([{"at": 0.5, "method": "pickUp"}])"));
  LogCapture log;
  t.step(60);  // ten loops
  EXPECT_EQ(log.count("Animator on /Rig: no component has the method \"pickUp\" (event at 0.5 of "
                      "state \"walk\")"),
            1u);
}

TEST(Events, AnIntMethodWithoutAnArgumentGetsZero) {
  TestRuntime t;
  Rig rig(t, looping(1, R"([{"at": 0.1, "method": "mark"}])"));
  auto& log = rig.object.addComponent<EventLog>();
  t.step(10);
  EXPECT_EQ(log.args(), (std::vector<std::string>{"0"}));
}

TEST(Events, StopWhenAHandlerDisablesTheAnimator) {
  // The first event's handler turns the animator off: the second, crossed in
  // the same step, does not fire.
  TestRuntime t;
  Rig rig(
      t, looping(1, R"([{"at": 0.1, "method": "halt"}, {"at": 0.2, "method": "mark", "arg": 7}])"));
  auto& halter = rig.object.addComponent<Halter>();
  auto& log = rig.object.addComponent<EventLog>();
  rig.anim.advance(0.5f);
  EXPECT_EQ(halter.halts, 1);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(rig.anim.enabled());
}

TEST(Events, TheHandsGrabOncePerPickUp) {
  // The hands: the "pickup" trigger plays "pick" (0.8 s) from any state; its
  // grab at 0.5 (0.4 s, between frames 24 and 25 with float frame times) calls
  // back once; at its end the hands return to idle.
  TestRuntime t;
  Rig hands(
      t,
      R"({"parameters": [{"name": "speed", "type": "float"}, {"name": "pickup", "type": "trigger"}],
    "layers": [{"states": [
      {"name": "idle", "transitions": [{"to": "walk", "conditions": [{"parameter": "speed", "mode": "greater", "value": 0.1}]}]},
      {"name": "walk", "transitions": [{"to": "idle", "conditions": [{"parameter": "speed", "mode": "less", "value": 0.1}]}]},
      {"name": "pick", "clip": {"length": 0.8, "curves": []}, "events": [{"at": 0.5, "method": "grab"}],
       "transitions": [{"to": "idle", "exitTime": 1}]}],
    "any": [{"to": "pick", "conditions": [{"parameter": "pickup"}]}]}]})",
      "hands");
  auto& relay = hands.object.addComponent<EventLog>();
  hands.anim.setFloat("speed", 1);
  t.step(10);
  ASSERT_EQ(hands.anim.currentStateName(), "walk");
  hands.anim.setTrigger("pickup");
  t.step(23);
  EXPECT_EQ(hands.anim.currentStateName(), "pick");  // what the player controller tests
  EXPECT_TRUE(relay.calls.empty());
  t.step(3);
  EXPECT_EQ(relay.calls.size(), 1u);
  t.step(24);  // 50 frames since the trigger: past 0.8 s
  EXPECT_NE(hands.anim.currentStateName(), "pick");
  EXPECT_EQ(relay.calls.size(), 1u);
}
