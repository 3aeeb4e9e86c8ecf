// The navigation mesh as part of a scene load through the scene manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/project.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/engine/nav/nav_fixtures.hpp"
#include "tests/support/test_world.hpp"

using namespace navtest;
using engine::scene::LoadStatus;
using testsupport::TempDir;
using testsupport::TestRuntime;

namespace {

// A runtime with a scene manager and one floor mesh held in memory. A test builds it, loads a
// scene through `scenes` and then looks at `active()`.
struct Loader {
  Loader() {
    scenes = std::make_shared<scene::SceneManager>(t.rt);
    // The tests read the load's status right after asking for it, without stepping the runtime, so
    // the load must be finished by then.
    scenes->setWaitForLoader(true);
    t.rt.addModule(scenes);
    t.rt.services().provide(scenes);
    auto floor = MeshBuilder().box(Vec3(0), {20, 0.5f, 20}).build();
    // The scene text names its mesh by this path; the two must match, since no mesh file exists on
    // disk.
    floor->setPath("navtest/floor");
    t.assets().put(std::string(Mesh::kKind), floor);
  }
  // A loader over a build list of one scene, under `root` (and `overlay`).
  Loader(const std::string& root, const std::string& overlay, std::vector<scene::SceneEntry> list)
      : Loader() {
    // Runs after the delegated constructor, so the manager and the floor are in place before the
    // paths and the build list are set.
    t.assets().setRoot(root);
    t.assets().setOverlay(overlay);
    t.rt.services().require<scene::Project>().setScenes(std::move(list));
  }
  // Declared before `scenes`, so it is destroyed after it: the manager holds on to this runtime.
  TestRuntime t;
  std::shared_ptr<scene::SceneManager> scenes;
  // Call it only once a load is Ready; it dereferences the active scene without a check.
  Scene& active() { return *t.rt.world().activeScene(); }
};

// A floor source and the settings, as a level's scene file has them.
const char* kLevel = R"({
  "format": 1,
  "name": "level",
  "objects": [
    { "name": "Navigation", "components": [
        { "type": "NavMeshSettings", "fields": { "agentRadius": 0.4, "cellSize": 0.2,
                                                 "cellHeight": 0.1 } } ] },
    { "name": "Floor", "position": [0, -0.25, 0], "components": [
        { "type": "MeshFilter", "fields": { "mesh": "navtest/floor" } },
        { "type": "NavMeshSource", "fields": { "area": "walkable" } } ] }
  ]
})";

}  // namespace

TEST(NavLoadStep, SceneWithSourcesIsLoadedWithItsMesh) {
  Loader l;
  auto load = l.scenes->loadSceneText(kLevel, "level.json");
  ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
  // `findSystem` can answer null, so a missing system shows up as a failed check here.
  NavWorld* nav = l.active().findSystem<NavWorld>();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->hasMesh());
  EXPECT_EQ(nav->mesh()->settings().agentRadius, 0.4f);
  EXPECT_EQ(nav->calculatePath({-5, 0, 0}, {5, 0, 5}).status, PathStatus::Complete);
}

TEST(NavLoadStep, SceneWithoutSourcesGetsNoMeshAndNoComplaint) {
  Loader l;
  LogCapture log;
  auto load = l.scenes->loadSceneText(R"({"format": 1, "name": "menu", "objects": [
      { "name": "Camera" }]})",
                                      "menu.json");
  ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
  EXPECT_EQ(l.active().findSystem<NavWorld>(), nullptr);
  // Any line with "nav" in it fails this, so the scene's own names must not contain those letters.
  EXPECT_FALSE(log.containsSubstring("nav"));
}

TEST(NavLoadStep, BuildListSceneKeepsItsMeshBesideItsFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/scenes");
  std::ofstream(dir.path() + "/scenes/level.json") << kLevel;

  // Each pass builds a new loader, so the second can get its mesh only from the file that the
  // first one left beside the scene.
  for (const char* expected : {"baked", "loaded from the cache"}) {
    Loader l(dir.path(), "", {{"level", "scenes/level.json"}});
    LogCapture log;
    auto load = l.scenes->loadScene("level");
    ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
    EXPECT_TRUE(l.active().system<NavWorld>().hasMesh());
    EXPECT_TRUE(
        log.containsSubstring(fmt::format("nav: scene 'level': navigation mesh {} in", expected)));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/scenes/level.navmesh"));
}

TEST(NavLoadStep, AnOverlaySceneNeverHasTheFileBesideItRewritten) {
  // `cache` is declared after `home`, so the environment is put back before the folder it points
  // to goes.
  TempDir root, overlay, home;
  CacheHome cache(home.path());
  std::filesystem::create_directories(overlay.path() + "/scenes");
  std::ofstream(overlay.path() + "/scenes/level.json") << kLevel;
  const std::string beside = overlay.path() + "/scenes/level.navmesh";
  // Five bytes, too short for a navmesh: both passes must ignore it, the first by baking and the
  // second by reading the user cache.
  std::ofstream(beside) << "stale";  // as a committed fixture whose input changed

  for (const char* expected : {"baked", "loaded from the cache"}) {
    Loader l(root.path(), overlay.path(), {{"level", "scenes/level.json"}});
    LogCapture log;
    auto load = l.scenes->loadScene("level");
    ASSERT_EQ(load->status(), LoadStatus::Ready) << load->error();
    EXPECT_TRUE(
        log.containsSubstring(fmt::format("nav: scene 'level': navigation mesh {} in", expected)));
  }
  EXPECT_EQ(std::filesystem::file_size(beside), 5u) << "the overlay's file is left as it was";
  // The fallback's name depends on the scene's path, so this has to be the path in the overlay,
  // looked up while `cache` is still alive.
  EXPECT_TRUE(std::filesystem::exists(
      cacheLocationForScene(overlay.path() + "/scenes/level.json").fallback));
}
