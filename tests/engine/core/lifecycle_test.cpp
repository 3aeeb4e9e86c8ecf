/*
 * Pins down the order in which behaviours get their callbacks as objects are loaded, created,
 * switched on and off, and carried from one scene to the next. Recorders write "label.callback"
 * lines into a Journal; a test clears it, does one thing, often steps a frame, and compares the
 * lines in exact order. Clearing matters, as lines from the setup would otherwise be counted. The
 * last tests cover searching by tag, type and path and the objects kept when the active scene is
 * replaced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/recorder.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;
using testing::ElementsAre;
using testsupport::TestRuntime;

namespace {

// A scene built while not live, then activated as a loaded scene is.
struct LoadedScene {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  // Built from the context of `t`, so it has to be declared after it. Members are destroyed in
  // reverse, so the scene goes before the runtime and the journal goes last.
  std::unique_ptr<Scene> next = std::make_unique<Scene>(t.ctx(), "fixture", 1);
};

}  // namespace

TEST(Lifecycle, LoadedSceneRunsAllAwakesBeforeAnyStartThenUpdatesInOrder) {
  LoadedScene s;
  SceneObject& a = s.next->createObject("A");
  SceneObject& b = s.next->createObject("B", &a);
  coretest::addRecorder(a, s.j, "A");
  coretest::addRecorder(b, s.j, "B");
  EXPECT_TRUE(s.j.lines.empty()) << "a scene being built runs no callbacks";

  s.t.rt.world().setActiveScene(std::move(s.next));
  EXPECT_THAT(s.j.lines, ElementsAre("A.awake", "A.onEnable", "B.awake", "B.onEnable"));

  s.j.clear();
  s.t.step();  // 1/60 s: no physics step yet
  EXPECT_THAT(s.j.lines, ElementsAre("A.start", "B.start", "A.update", "B.update", "A.lateUpdate",
                                     "B.lateUpdate"));
}

TEST(Lifecycle, ObjectCreatedMidFrameAwakesAtOnceAndStartsNextFrame) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& a = t.create("A");
  Recorder& ra = coretest::addRecorder(a, j, "A");
  t.step();
  j.clear();
  // The hook runs in each update of A. Without this flag the second step would create another C
  // and add its lines to the journal.
  bool made = false;
  ra.onUpdate = [&](Recorder& self) {
    if (made) return;
    made = true;
    SceneObject& c = self.scene().createObject("C");
    coretest::addRecorder(c, j, "C");
  };
  t.step();
  EXPECT_THAT(j.lines, ElementsAre("A.update", "C.awake", "C.onEnable", "A.lateUpdate"))
      << "C ticks only after its start(), next frame";
  j.clear();
  t.step();
  EXPECT_THAT(j.lines,
              ElementsAre("C.start", "A.update", "C.update", "A.lateUpdate", "C.lateUpdate"));
}

TEST(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& d = t.create("D");
  // Switched off before the recorder is added; on an active object the recorder would be awoken as
  // soon as it was added.
  d.setActive(false);
  coretest::addRecorder(d, j, "D");
  t.step(3);
  EXPECT_TRUE(j.lines.empty());
  d.setActive(true);
  EXPECT_THAT(j.lines, ElementsAre("D.awake", "D.onEnable"));
  j.clear();
  d.setActive(false);
  d.setActive(true);
  EXPECT_THAT(j.lines, ElementsAre("D.onDisable", "D.onEnable")) << "awake runs once only";
}

TEST(Lifecycle, DisabledBehaviourStartsOnlyOnceEnabled) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& o = t.create("O");
  Recorder& r = coretest::addRecorder(o, j, "R");
  r.setEnabled(false);
  // Drops the awake, onEnable and onDisable lines the setup has already caused, so what follows
  // shows the frames alone.
  j.clear();
  t.step(2);
  EXPECT_THAT(j.lines, ElementsAre()) << "no start or update while disabled";
  r.setEnabled(true);
  t.step();
  // onEnable comes from setEnabled() itself, while start waits for the next frame and runs right
  // before the first update.
  EXPECT_THAT(j.lines, ElementsAre("R.onEnable", "R.start", "R.update", "R.lateUpdate"));
}

TEST(Lifecycle, DeactivatingAParentDisablesTheWholeSubtree) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& p = t.create("P");
  SceneObject& c = t.create("C", &p);
  coretest::addRecorder(p, j, "P");
  coretest::addRecorder(c, j, "C");
  t.step();
  j.clear();
  p.setActive(false);
  EXPECT_THAT(j.lines, ElementsAre("P.onDisable", "C.onDisable"));
  EXPECT_FALSE(c.activeInHierarchy());
  // Switching the parent off leaves the child's own flag alone; it is just no longer active in the
  // hierarchy.
  EXPECT_TRUE(c.activeSelf());
  j.clear();
  t.step();
  EXPECT_TRUE(j.lines.empty()) << "inactive objects get no updates";
}

TEST(Lifecycle, FixedUpdateRunsFiftyTimesPerSecondOfScaledTime) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  coretest::addRecorder(t.create("O"), j, "O").logFixed = true;
  t.step();  // start
  j.clear();
  // 50 steps a second are 0.02 s apart. The start frame and these 60 make 61/60 = 1.017 s, which
  // holds 50 whole steps. The first frame, 0.017 s, is too short for one, so all 50 fall after the
  // clear.
  t.step(60);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "O.fixedUpdate"), 50);
  j.clear();
  t.clock().setTimeScale(0);
  t.step(60);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "O.fixedUpdate"), 0)
      << "time scale 0 pauses physics";
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "O.update"), 60) << "but frames go on";
}

TEST(Lifecycle, SceneSearchSkipsInactiveObjects) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& a = t.create("A");
  a.setTag("Player");
  SceneObject& b = t.create("B");
  b.setTag("Player");
  coretest::addRecorder(b, j, "B");
  EXPECT_EQ(t.rt.world().findWithTag("Player"), &a);
  a.setActive(false);
  // With A inactive the search moves on to the next object with the tag instead of giving up.
  EXPECT_EQ(t.rt.world().findWithTag("Player"), &b);
  EXPECT_EQ(t.rt.world().find<Recorder>()->label, "B");
  b.setActive(false);
  EXPECT_EQ(t.rt.world().find<Recorder>(), nullptr);
  EXPECT_EQ(t.scene().findObject("B"), nullptr);
  // The second argument lets the search see inactive objects too.
  EXPECT_EQ(t.scene().findObject("B", true), &b);
}

TEST(Lifecycle, FindByPathWalksTheHierarchy) {
  TestRuntime t;
  SceneObject& level = t.create("Level");
  SceneObject& objs = t.create("Objectives", &level);
  SceneObject& zero = t.create("0", &objs);
  SceneObject& door = t.create("lockedDoor", &zero);
  EXPECT_EQ(t.scene().findObject("/Level/Objectives/0/lockedDoor"), &door);
  // A path without a leading slash starts at the object: ".." goes up to Objectives, then "0"
  // leads back down to the start and on to the door.
  EXPECT_EQ(zero.findChild("../0/lockedDoor"), &door);
  EXPECT_EQ(door.path(), "/Level/Objectives/0/lockedDoor");
  EXPECT_EQ(t.scene().findObject("/Level/Nope"), nullptr);
}

TEST(Lifecycle, KeptObjectsSurviveASceneSwapWithTheirBehaviours) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& ads = t.create("Ads");
  coretest::addRecorder(ads, j, "Ads");
  SceneObject& other = t.create("Other");
  coretest::addRecorder(other, j, "Other");
  t.rt.world().keepAcrossLoads(ads);
  t.step();
  j.clear();
  // The queued scene does not take over until the frame is done: Other still gets its update and
  // lateUpdate, and then its onDisable and onDestroy.
  t.rt.world().queueActiveScene(std::make_unique<Scene>(t.ctx(), "next", 1));
  t.step();
  EXPECT_THAT(j.lines, ElementsAre("Ads.update", "Other.update", "Ads.lateUpdate",
                                   "Other.lateUpdate", "Other.onDisable", "Other.onDestroy"));
  j.clear();
  t.step();
  EXPECT_THAT(j.lines, ElementsAre("Ads.update", "Ads.lateUpdate"));
  EXPECT_EQ(t.scene().name(), "next");
}

TEST(Lifecycle, AnObjectThatKeepsItselfFromItsAwakeTicksInThePersistentScene) {
  // The ad controller's way: it asks to be kept while the menu activates it.
  Journal j;  // outlives the runtime, whose teardown still writes to it
  // Held by pointer so the test can destroy the runtime itself and still read the journal
  // afterwards.
  auto t = std::make_unique<TestRuntime>();
  auto next = std::make_unique<Scene>(t->ctx(), "menu", 0);
  SceneObject& ads = next->createObject("Ads");
  auto& r = ads.addComponent<Recorder>();
  r.journal = &j;
  r.label = "Ads";
  // `next` is not live yet, so adding the recorder has run no awake and the hook is in place in
  // time. It then moves the object to another scene while setActiveScene() is still activating
  // this one.
  r.onAwake = [&](Recorder& self) { t->rt.world().keepAcrossLoads(self.object()); };
  t->rt.world().setActiveScene(std::move(next));
  // The reference stays valid through the move: the object itself changes scene and is not copied.
  EXPECT_EQ(&ads.scene(), &t->rt.world().persistentScene());
  t->rt.world().queueActiveScene(std::make_unique<Scene>(t->ctx(), "game", 1));
  // This step carries out the swap; the next one shows that the object still ticks, and once per
  // frame, after its old scene is gone.
  t->step();
  j.clear();
  t->step();
  EXPECT_THAT(j.lines, ElementsAre("Ads.update", "Ads.lateUpdate"));
  j.clear();
  t.reset();  // the persistent scene's teardown finds it in its own lists
  EXPECT_THAT(j.lines, ElementsAre("Ads.onDisable", "Ads.onDestroy"));
}
