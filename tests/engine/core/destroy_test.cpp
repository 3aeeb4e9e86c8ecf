#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/recorder.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;
using testing::ElementsAre;
using testsupport::TestRuntime;

TEST(Destroy, ObjectStaysReadableUntilTheEndOfTheFrame) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& o = t.create("Crate");
  o.transform().setPosition({1, 2, 3});
  Recorder& r = coretest::addRecorder(o, j, "R");
  Ref<SceneObject> ref(o);
  Ref<Recorder> rref(r);
  t.step();
  bool checked = false;
  r.onUpdate = [&](Recorder& self) {
    if (checked) return;
    checked = true;
    self.destroy(self.object());
    // Until the frame ends the destroyer may still read what it destroyed.
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref->name(), "Crate");
    EXPECT_EQ(ref->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(ref->getComponent<Recorder>(), &self);
    EXPECT_TRUE(ref->destroyPending());
  };
  j.clear();
  t.step();
  EXPECT_THAT(j.lines, ElementsAre("R.update", "R.lateUpdate", "R.onDisable", "R.onDestroy"));
  EXPECT_FALSE(ref) << "a stale Ref reads empty";
  EXPECT_FALSE(rref);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(Destroy, ParentTakesItsChildrenAndTwiceIsHarmless) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& p = t.create("P");
  SceneObject& c = t.create("C", &p);
  SceneObject& g = t.create("G", &c);
  coretest::addRecorder(g, j, "G");
  Ref<SceneObject> rc(c), rg(g);
  t.rt.world().destroy(p);
  t.rt.world().destroy(p);
  t.rt.world().destroy(c);
  EXPECT_TRUE(g.destroyPending());
  t.step();
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rg);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "G.onDestroy"), 1);
  EXPECT_TRUE(t.scene().roots().empty());
}

TEST(Destroy, ComponentAloneLeavesTheObject) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& o = t.create("O");
  Recorder& r = coretest::addRecorder(o, j, "R");
  Ref<Recorder> rr(r);
  t.rt.world().destroy(r);
  t.step();
  EXPECT_FALSE(rr);
  EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(o.name(), "O");
}

TEST(Destroy, ReusedSlotNeverResolvesAnOldHandle) {
  TestRuntime t;
  Ref<SceneObject> old(t.create("Old"));
  t.rt.world().destroy(*old);
  t.step();
  SceneObject& fresh = t.create("Fresh");  // very likely the freed slot
  EXPECT_FALSE(old);
  EXPECT_NE(old.handle(), fresh.handle());
}

TEST(Destroy, RefOfTheWrongTypeReadsEmpty) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  SceneObject& o = t.create("O");
  auto wrong = Ref<Recorder>::fromHandle(o.handle());
  EXPECT_FALSE(wrong);
}

TEST(Destroy, UnloadingASceneEndsEveryObjectWithCallbacks) {
  Journal j;  // outlives the runtime, whose teardown still writes to it
  TestRuntime t;
  coretest::addRecorder(t.create("A"), j, "A");
  t.step();
  j.clear();
  t.rt.world().setActiveScene(std::make_unique<Scene>(t.ctx(), "other"));
  EXPECT_THAT(j.lines, ElementsAre("A.onDisable", "A.onDestroy"));
}
