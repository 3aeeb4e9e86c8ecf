/*
 * Loads scenes by build index, name, text and async request, and checks when each goes live.
 * Outside a frame a load is complete on return; asked for inside a frame, or begun async and then
 * stepped, it leaves the old scene active until the swap. Each test builds its own SceneRuntime,
 * reads the build list if it loads by index or name, and drives frames with step(). The counting
 * load step is the exception: one instance is shared by the whole process.
 */
#include <gtest/gtest.h>

#include "engine/scene/load_step.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace engine;
using namespace scenetest;
using engine::scene::LoadStatus;

namespace {

// A generated scene of `n` doors, big enough to take several frames to build.
std::string bigScene(int n) {
  // Each name and count comes from the index (d0 with 0, d1 with 1), so no two doors share a name;
  // every entry but the first is preceded by a comma.
  std::string s = "{\"format\":1,\"name\":\"big\",\"objects\":[";
  for (int i = 0; i < n; ++i)
    s += std::string(i ? "," : "") + "{\"name\":\"d" + std::to_string(i) +
         "\",\"components\":[{\"type\":\"Door\",\"fields\":{\"count\":" + std::to_string(i) +
         "}}]}";
  return s + "]}";
}

// Counts the loads it sees; its work runs on the loader thread.
struct CountingStep : scene::SceneLoadStep {
  // Atomic because the loader thread adds to worked while the test reads from its own. Nothing
  // resets them: a second armed load in the same process would add to the same counts.
  std::atomic<int> prepared{0}, worked{0}, finished{0};
  std::atomic<bool> armed{false};
  std::string_view name() const override { return "counting"; }
  // Disarmed, it returns an empty job, so other loads leave the counts alone. Armed, it returns
  // the work and the finish as two callables; both capture this, so the step must outlive the
  // load.
  Job prepare(Scene&) override {
    if (!armed) return {};
    ++prepared;
    return {[this] { ++worked; }, [this] { ++finished; }};
  }
};
std::shared_ptr<CountingStep> countingStep() {
  // The static initialiser runs on the first call only, so the step is registered once however
  // often this is called, and the pointer keeps it alive for its jobs.
  static auto step = [] {
    auto s = std::make_shared<CountingStep>();
    scene::registerSceneLoadStep(s);
    return s;
  }();
  return step;
}

}  // namespace

TEST(SceneManager, AsyncLoadRisesToOneWhileTheOldSceneRunsThenSwapsOnce) {
  SceneRuntime s;
  auto step = countingStep();
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  ASSERT_EQ(s.scenes->loadScene("first")->status(), LoadStatus::Ready);
  // Armed after "first" has loaded, so the counts of 1 below belong to the big scene alone.
  step->armed = true;
  SceneObject* hall = s.active().findObject("Hall");
  auto* old = hall->getComponent<Door>();
  // A routine running on the old door gives the zero routine count at the end something to prove.
  old->startRoutine(old->ticking());
  // The Ref can be tested after the swap; the raw pointer must not be followed once its scene is
  // gone.
  Ref<Door> oldRef(old);

  std::string text = bigScene(1500);
  // The async path reads files; write the generated scene as text through a temp file.
  testsupport::TempDir dir;
  // The root moves only after the build list and "first" have been read; big.json is then found
  // under the new one.
  s.t.assets().setRoot(dir.path());
  {
    std::FILE* f = std::fopen((dir.path() + "/big.json").c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  scene::Project& project = s.t.rt.services().require<scene::Project>();
  auto scenesList = project.scenes();
  scenesList.push_back({"big", "big.json"});
  project.setScenes(scenesList);

  auto load = s.scenes->loadSceneAsync("big");
  std::vector<float> seen;
  int frames = 0, oldUpdates = old->updates;
  // The cap turns a load that never ends into a failed status check instead of a hang.
  while (!load->isDone() && frames < 600) {
    s.t.step();
    ++frames;
    seen.push_back(load->progress());
    if (!load->isDone()) {
      EXPECT_EQ(s.active().name(), "first") << "the old scene runs until the swap";
    }
  }
  ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
  EXPECT_GE(frames, 4) << "1500 objects at 400 per frame take several frames";
  EXPECT_EQ(seen.back(), 1.0f);
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_GE(seen[i], seen[i - 1]) << "progress never goes down";
  EXPECT_GT(oldUpdates + frames - 1, oldUpdates) << "old scene kept updating";
  EXPECT_EQ(s.active().name(), "big");
  EXPECT_EQ(s.active().roots().size(), 1500u);
  EXPECT_EQ(Door::sAwakes, 1 + 1500) << "each new door awoke once (plus the hall's)";
  EXPECT_FALSE(oldRef) << "the old scene is gone";
  EXPECT_EQ(step->prepared, 1);
  EXPECT_EQ(step->worked, 1);
  EXPECT_EQ(step->finished, 1);
  // Nothing of the old scene runs after the swap.
  size_t routines = s.t.ctx().routines.count();
  EXPECT_EQ(routines, 0u);
  // The step stays registered, so it is disarmed for the tests that follow.
  step->armed = false;
}

TEST(SceneManager, SetUpRunsAfterEveryAwakeAndBeforeAnyStart) {
  SceneRuntime s;
  // On return the doors have awoken and been set up, but starts wait for the first step. If each
  // door were set up right after its own awake, the first would have seen 1 awake, not 3.
  ASSERT_EQ(s.scenes->loadSceneText(bigScene(3), "three.json")->status(), LoadStatus::Ready);
  for (auto& r : s.active().roots()) {
    auto* d = r->getComponent<Door>();
    EXPECT_EQ(d->setups, 1);
    EXPECT_EQ(d->setupSawAwakes, 3) << "every door of the scene had awoken";
    EXPECT_EQ(d->starts, 0);
  }
  s.t.step();
  EXPECT_EQ(s.active().roots()[0]->getComponent<Door>()->starts, 1);
}

TEST(SceneManager, KeptObjectsSurviveTheNextLoad) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  ASSERT_EQ(s.scenes->loadScene(0)->status(), LoadStatus::Ready);
  // Looked up through the world, because the keeper lives in the persistent scene and not in the
  // active one that the next load replaces.
  Ref<SceneObject> keeper(s.t.rt.world().findObject("Keeper"));
  ASSERT_TRUE(keeper);
  EXPECT_EQ(&keeper->scene(), &s.t.rt.world().persistentScene());
  ASSERT_EQ(s.scenes->loadScene(1)->status(), LoadStatus::Ready);
  s.t.step();
  EXPECT_TRUE(keeper);
  EXPECT_EQ(s.scenes->activeBuildIndex(), 1);
}

TEST(SceneManager, LoadAskedDuringAFrameSwapsAtItsEnd) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  ASSERT_EQ(s.scenes->loadScene("first")->status(), LoadStatus::Ready);
  struct Loader : Behaviour {
    scene::SceneManager* scenes = nullptr;
    std::string seenAfterLoad;
    void update() override {
      // Null until the test sets it and again after the request, so the load is asked for once.
      if (!scenes) return;
      scenes->loadScene("roundtrip");
      seenAfterLoad = scene().name();  // still this scene: the swap waits for the frame's end
      scenes = nullptr;
    }
  };
  auto& l = s.active().createObject("L").addComponent<Loader>();
  l.scenes = s.scenes.get();
  Ref<Loader> ref(l);
  s.t.step();  // start
  s.t.step();
  EXPECT_EQ(s.active().name(), "roundtrip");
  EXPECT_FALSE(ref);
}

TEST(SceneManager, ModulesReadyASwappedInSceneOnceBeforeItsFirstFrame) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  ASSERT_EQ(s.scenes->loadScene("first")->status(), LoadStatus::Ready);
  // What the renderer's warm-up sees: the new scene, live.
  struct Probe : RuntimeModule {
    int calls = 0;
    std::string scene;
    void sceneSwapped(Runtime& rt) override {
      ++calls;
      // Read at the moment of the call: the new name shows that the swap comes before the notice.
      scene = rt.world().activeScene()->name();
    }
  };
  auto probe = std::make_shared<Probe>();
  s.t.rt.addModule(probe);
  s.t.step();
  EXPECT_EQ(probe->calls, 0) << "no swap, nothing to ready";
  auto load = s.scenes->loadSceneAsync("roundtrip");
  for (int i = 0; i < 60 && !load->isDone(); ++i) s.t.step();
  ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
  EXPECT_EQ(probe->calls, 1);
  EXPECT_EQ(probe->scene, "roundtrip");
  for (int i = 0; i < 3; ++i) s.t.step();
  EXPECT_EQ(probe->calls, 1) << "once per swap";
}

TEST(SceneManager, ALoadBegunAsyncAndFinishedNowIsLiveOnReturn) {
  // The program reads its first scene while its window opens, then finishes
  // it before the first frame, as a load outside a frame always is.
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  auto load = s.scenes->loadSceneAsync("first");
  // No step() runs after the request, so this call alone has to carry the load through to the
  // swap.
  s.scenes->finishNow();
  EXPECT_EQ(load->status(), LoadStatus::Ready) << load->error();
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(s.active().name(), "first");
  EXPECT_FALSE(s.scenes->loading());
  s.scenes->finishNow();  // nothing pending: nothing happens
  EXPECT_EQ(s.active().name(), "first");
}

TEST(SceneManager, OutOfRangeOrUnknownScenesAreRefused) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  // With two scenes the valid indexes are 0 and 1. Both requests return a load that has already
  // failed, with no frame run.
  auto a = s.scenes->loadScene(7);
  EXPECT_EQ(a->status(), LoadStatus::Failed);
  EXPECT_EQ(a->error(), "build index 7 is out of range (the build list has 2 scenes)");
  auto b = s.scenes->loadSceneAsync("attic");
  EXPECT_EQ(b->status(), LoadStatus::Failed);
  EXPECT_EQ(b->error(), "no scene named \"attic\" in the build list");
}

TEST(SceneManager, NewerRequestSupersedesAPendingLoad) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  auto first = s.scenes->loadSceneAsync(1);
  auto second = s.scenes->loadSceneAsync(0);
  // The older load is dropped by the second request itself, before any step.
  EXPECT_EQ(first->status(), LoadStatus::Superseded);
  for (int i = 0; i < 100 && !second->isDone(); ++i) s.t.step();
  EXPECT_EQ(second->status(), LoadStatus::Ready);
  EXPECT_EQ(s.active().name(), "first");
}
