/*
 * Checks calls that a behaviour schedules by method name: when they run, how they are cancelled
 * and what is refused. Caller counts its calls, and the tests advance the runtime by whole frames
 * of 1/60 s, then compare the counts. A name has to be registered in bind() before it can be
 * invoked.
 */
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {

class Caller : public Behaviour {
 public:
  int begun = 0, ticks = 0, hidden = 0;
  void begin() { ++begun; }
  void tick() { ++ticks; }
  void hideHint() { ++hidden; }
  // Exists to take an argument: a delayed invoke must refuse it, while callMethod() may pass it
  // one.
  void withInt(int) {}
  static void bind(ClassBuilder<Caller>& b) {
    b.method("begin", &Caller::begin)
        .method("tick", &Caller::tick)
        .method("hideHint", &Caller::hideHint)
        .method("withInt", &Caller::withInt);
  }
};
GH_REGISTER_COMPONENT(Caller);

}  // namespace

TEST(Invoke, RunsAfterItsDelayOfScaledTime) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  c.invoke("begin", 2.0);
  EXPECT_TRUE(c.isInvoking("begin"));
  t.step(119);
  EXPECT_EQ(c.begun, 0);
  t.step(1);  // 120 frames of 1/60 s = 2 s
  EXPECT_EQ(c.begun, 1);
  EXPECT_FALSE(c.isInvoking("begin"));
}

TEST(Invoke, StandsStillWhilePaused) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  c.invoke("begin", 1.0);
  t.clock().setTimeScale(0);
  t.step(600);
  EXPECT_EQ(c.begun, 0);
  t.clock().setTimeScale(1);
  // The 600 paused frames added nothing to the delay, so the full second, 60 frames, is still to
  // run.
  t.step(60);
  EXPECT_EQ(c.begun, 1);
}

TEST(Invoke, CancelByNameLeavesTheOthers) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  c.invoke("begin", 1.0);
  c.invoke("hideHint", 1.0);
  c.cancelInvoke("begin");
  EXPECT_FALSE(c.isInvoking("begin"));
  EXPECT_TRUE(c.isInvoking());
  t.step(60);
  EXPECT_EQ(c.begun, 0);
  EXPECT_EQ(c.hidden, 1);
}

TEST(Invoke, EachCallKeepsItsOwnSchedule) {
  // Two hints 5 s apart: the first schedule hides the line 1 s after the second showed.
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  c.invoke("hideHint", 6.0);
  // In seconds: the first call is due at 6 and the second, made at 5, at 11. Frame 360 is second 6
  // and gives one call; frame 660 is second 11 and gives the other.
  t.step(300);
  c.invoke("hideHint", 6.0);
  t.step(60);
  EXPECT_EQ(c.hidden, 1);
  t.step(300);
  EXPECT_EQ(c.hidden, 2);
}

TEST(Invoke, RepeatingUntilCancelled) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  c.invokeRepeating("tick", 0.1, 0.1);
  t.step(60);  // due at 0.1, 0.2, ... 1.0
  EXPECT_EQ(c.ticks, 10);
  c.cancelInvokes();
  t.step(60);
  EXPECT_EQ(c.ticks, 10);
}

TEST(Invoke, SurvivesADisabledBehaviourButNotItsDestruction) {
  TestRuntime t;
  SceneObject& o = t.create("C");
  auto& c = o.addComponent<Caller>();
  c.setEnabled(false);
  c.invoke("begin", 0.5);
  t.step(30);
  EXPECT_EQ(c.begun, 1);
  // This call is still pending when its behaviour is destroyed. The check reads the count of the
  // context, since c may not be touched after the step.
  c.invoke("begin", 0.5);
  t.rt.world().destroy(o);
  t.step(60);
  EXPECT_EQ(t.ctx().invokes.count(), 0u);
}

TEST(Invoke, UnknownOrArgumentMethodsAreRefusedWithALogLine) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  LogCapture logs;
  c.invoke("nope", 1);
  // Both refusals leave nothing scheduled, so isInvoking() without a name stays false.
  c.invoke("withInt", 1);
  EXPECT_FALSE(c.isInvoking());
  EXPECT_TRUE(logs.containsSubstring("has no registered method \"nope\""));
  EXPECT_TRUE(logs.containsSubstring("takes an argument"));
}

TEST(Invoke, CallByNameChecksTheArgumentKind) {
  TestRuntime t;
  auto& c = t.create("C").addComponent<Caller>();
  // callMethod() returns an empty string when the call was made and an error text otherwise, so
  // EXPECT_NE with "" means refused.
  EXPECT_EQ(Registry::callMethod(c, "begin"), "");
  EXPECT_EQ(c.begun, 1);
  EXPECT_NE(Registry::callMethod(c, "withInt", Value(std::string("x"))), "");
  EXPECT_EQ(Registry::callMethod(c, "withInt", Value(int64_t{3})), "");
  EXPECT_NE(Registry::callMethod(c, "missing"), "");
}
