/*
 * Drives coroutines owned by a behaviour through a test world whose frames are stepped by hand. A
 * started Routine runs at once to its first co_await; later steps resume it when its wait is over,
 * and the strings in Waiter's log show how far it got. The cases cover the scaled and real clocks,
 * one routine awaiting another, starting and stopping by name, and what ends a routine early:
 * deactivation, an explicit stop or the destruction of its owner.
 */
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {

class Waiter : public Behaviour {
 public:
  std::vector<std::string> log;

  Routine waitScaled(double s) {
    log.push_back("begin");
    co_await seconds(s);
    log.push_back("scaled");
  }
  Routine waitReal(double s) {
    co_await realSeconds(s);
    log.push_back("real");
  }
  // Waits before it logs, so starting it adds no tick and n resumed frames give exactly n entries.
  Routine ticker() {
    for (;;) {
      co_await nextFrame();
      log.push_back("tick");
    }
  }
  Routine parent() {
    log.push_back("parent-begin");
    co_await child();
    log.push_back("parent-end");
  }
  Routine child() {
    co_await seconds(0.5);
    log.push_back("child");
  }
  Routine caught() {
    co_await seconds(1);
    log.push_back("caught");
  }
  Routine withArg(int n) {
    log.push_back("arg " + std::to_string(n));
    // Nothing here waits; co_return is what makes the function a coroutine, and the whole body
    // runs inside startRoutine.
    co_return;
  }

  static void bind(ClassBuilder<Waiter>& b) {
    // Gives the two routines the names under which startRoutine and stopRoutine find them.
    b.method("caught", &Waiter::caught).method("withArg", &Waiter::withArg);
  }
};
GH_REGISTER_COMPONENT(Waiter);

size_t countOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

}  // namespace

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  w.startRoutine(w.waitScaled(1));
  EXPECT_EQ(w.log, std::vector<std::string>{"begin"});
}

struct WaitCase {
  const char* name;
  bool real;
  float timeScale;
  int frames;
  bool resumed;
};

class RoutineWaits : public testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, ResumeOnlyWhenTheirClockHasRun) {
  const WaitCase& c = GetParam();
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  t.clock().setTimeScale(c.timeScale);
  w.startRoutine(c.real ? w.waitReal(1) : w.waitScaled(1));
  // At time scale 0 scaled time stands still, so even 600 frames leave that wait pending, while
  // the real clock still reaches 1 s at frame 60.
  t.step(c.frames);
  EXPECT_EQ(countOf(w.log, c.real ? "real" : "scaled"), c.resumed ? 1u : 0u);
}

// 1 s at 1/60 s per frame is 60 frames; at time scale 0.5 it is 120.
INSTANTIATE_TEST_SUITE_P(Table, RoutineWaits,
                         testing::Values(WaitCase{"scaled_59", false, 1, 59, false},
                                         WaitCase{"scaled_60", false, 1, 60, true},
                                         WaitCase{"scaled_paused", false, 0, 600, false},
                                         WaitCase{"scaled_half_119", false, 0.5f, 119, false},
                                         WaitCase{"scaled_half_120", false, 0.5f, 120, true},
                                         WaitCase{"real_paused_60", true, 0, 60, true},
                                         WaitCase{"real_paused_59", true, 0, 59, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routine, NextFrameResumesOncePerFrameEvenWhilePaused) {
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  t.clock().setTimeScale(0);
  w.startRoutine(w.ticker());
  t.step(5);
  EXPECT_EQ(countOf(w.log, "tick"), 5u);
}

TEST(Routine, DeactivationStopsItButDisablingDoesNot) {
  TestRuntime t;
  SceneObject& o = t.create("W");
  auto& w = o.addComponent<Waiter>();
  w.startRoutine(w.ticker());
  w.setEnabled(false);
  t.step(3);
  EXPECT_EQ(countOf(w.log, "tick"), 3u) << "a disabled behaviour keeps its routines";
  // Switching the object back on does not revive the routine; had it survived, three more steps
  // would bring the count to 6.
  o.setActive(false);
  o.setActive(true);
  t.step(3);
  EXPECT_EQ(countOf(w.log, "tick"), 3u) << "deactivation ended the routine for good";
}

TEST(Routine, ParentDeactivationStopsChildObjectsRoutines) {
  TestRuntime t;
  SceneObject& p = t.create("P");
  auto& w = t.create("W", &p).addComponent<Waiter>();
  w.startRoutine(w.ticker());
  p.setActive(false);
  p.setActive(true);
  // Only the parent was toggled, so a routine that outlived that would log 2 ticks here.
  t.step(2);
  EXPECT_EQ(countOf(w.log, "tick"), 0u);
}

TEST(Routine, RefusedOnAnInactiveObject) {
  TestRuntime t;
  SceneObject& o = t.create("W");
  auto& w = o.addComponent<Waiter>();
  o.setActive(false);
  LogCapture logs;
  RoutineId id = w.startRoutine(w.ticker());
  EXPECT_FALSE(id.valid());
  EXPECT_TRUE(logs.containsSubstring("not started: the object is inactive"));
}

TEST(Routine, AwaitingAnotherRoutineRunsItToItsEnd) {
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  w.startRoutine(w.parent());
  // 0.5 s is 30 frames of 1/60 s, so frame 29 is the last on which the child still waits.
  t.step(29);
  EXPECT_EQ(w.log, (std::vector<std::string>{"parent-begin"}));
  t.step(1);  // 0.5 s
  EXPECT_EQ(w.log, (std::vector<std::string>{"parent-begin", "child"}));
  t.step(1);  // the parent hears of it at the next routine step
  EXPECT_EQ(w.log, (std::vector<std::string>{"parent-begin", "child", "parent-end"}));
}

TEST(Routine, StartedAndStoppedByName) {
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  RoutineId id = w.startRoutine("caught");
  ASSERT_TRUE(id.valid());
  EXPECT_TRUE(w.isRoutineRunning(id));
  w.stopRoutine("caught");
  EXPECT_FALSE(w.isRoutineRunning(id));
  // 120 frames are twice the 1 s wait, so a routine still queued would have logged by now.
  t.step(120);
  EXPECT_EQ(countOf(w.log, "caught"), 0u);
  w.startRoutine("withArg", 7);
  EXPECT_EQ(countOf(w.log, "arg 7"), 1u);
}

TEST(Routine, UnknownNameIsALogLineNotACrash) {
  TestRuntime t;
  auto& w = t.create("W").addComponent<Waiter>();
  LogCapture logs;
  EXPECT_FALSE(w.startRoutine("nope").valid());
  EXPECT_TRUE(logs.containsSubstring("has no routine named \"nope\""));
}

TEST(Routine, DestroyedOwnerEndsItSafely) {
  TestRuntime t;
  SceneObject& o = t.create("W");
  auto& w = o.addComponent<Waiter>();
  w.startRoutine(w.ticker());
  w.startRoutine(w.waitScaled(0.1));
  t.rt.world().destroy(o);
  // The short wait would come due after about 6 frames and the ticker on every one, so a leftover
  // routine would be resumed within these 20. The owner is gone by then, so the check reads the
  // scheduler's count and not the log in w.
  t.step(20);
  EXPECT_EQ(t.ctx().routines.count(), 0u);
}

TEST(Routine, StoppingItselfFromInsideIsSafe) {
  TestRuntime t;
  struct SelfStop : Behaviour {
    int runs = 0;
    Routine body() {
      for (;;) {
        ++runs;
        // Stops the routine whose body is running at this moment. The body still goes on to its
        // co_await but is not resumed from there: runs stays 1, where an unstopped loop would
        // reach 4 after three steps.
        stopAllRoutines();
        co_await nextFrame();
      }
    }
  };
  auto& s = t.create("S").addComponent<SelfStop>();
  s.startRoutine(s.body());
  t.step(3);
  EXPECT_EQ(s.runs, 1);
}
