/*
 * Turns inline JSON into clips and controllers and gives the animation tests targets to drive. A
 * Rig parses its controller, then hands it to a new Animator; an EventLog or TestLamp on the same
 * object receives the events and field values, found by the names registered in bind().
 */
#include "tests/engine/anim/anim_fixture.hpp"

namespace animtest {

std::shared_ptr<AnimClip> clipFrom(std::string_view json) {
  ClipRead r = parseClip(json, "test.anim.json");
  // EXPECT marks the test failed but does not stop it, so the result is returned even after a
  // parse error.
  EXPECT_EQ(r.error, "");
  return r.clip;
}

std::shared_ptr<AnimatorController> controllerFrom(AssetLibrary& assets, std::string_view json) {
  ControllerRead r = parseController(assets, json, "test.animator.json");
  EXPECT_EQ(r.error, "");
  return r.controller;
}

std::vector<std::string> EventLog::args() const {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.arg);
  return out;
}

// The frame is stored so tests can tell when an event fired, not just its order.
void EventLog::grab() { calls.push_back({"grab", "", ctx().clock.frameCount()}); }
void EventLog::mark(int n) {
  calls.push_back({"mark", std::to_string(n), ctx().clock.frameCount()});
}
void EventLog::footstep(int foot) {
  calls.push_back({"footstep", std::to_string(foot), ctx().clock.frameCount()});
}
void EventLog::say(const std::string& s) { calls.push_back({"say", s, ctx().clock.frameCount()}); }

void EventLog::bind(ClassBuilder<EventLog>& b) {
  b.method("grab", &EventLog::grab)
      .method("mark", &EventLog::mark)
      .method("footstep", &EventLog::footstep)
      .method("say", &EventLog::say);
}
GH_REGISTER_COMPONENT(EventLog);

void TestLamp::bind(ClassBuilder<TestLamp>& b) {
  // The numbers must match LampMode's order; clips use the names, as in "blink" for 2.
  registerEnum<LampMode>("LampMode", {{"off", 0}, {"steady", 1}, {"blink", 2}});
  b.field("color", &TestLamp::color)
      .field("intensity", &TestLamp::intensity)
      .field("lit", &TestLamp::lit)
      .field("level", &TestLamp::level)
      .field("mode", &TestLamp::mode)
      .field("label", &TestLamp::label);
}
GH_REGISTER_COMPONENT(TestLamp);

// Rig declares object before anim, so the object exists when the Animator is added to it.
Rig::Rig(testsupport::TestRuntime& t, std::string_view controllerJson, std::string name)
    : object(t.create(std::move(name))), anim(object.addComponent<Animator>()) {
  anim.setController(controllerFrom(t.assets(), controllerJson));
}

void useAssets(AssetLibrary& assets, std::string root) { assets.setRoot(std::move(root)); }

float yawOf(const Transform& t) { return wrapAngle(t.localEulerAngles().y); }

}  // namespace animtest
