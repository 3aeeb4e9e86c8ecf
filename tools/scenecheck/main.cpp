// scenecheck: loads every scene of the build list and every prefab, resolves
// every reference and binding, applies the game's own rules (items the player
// can find and show) and checks the areas and portals, and prints what is
// refused. Exit 1 on any error.
//
//   scenecheck [--assets DIR] [extra-scene.json ...]
//
// An extra scene is any readable file (or a path under the assets folder);
// what it refers to must lie under the assets folder, as for the game.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/engine_setup.hpp"
#include "engine/core/log.hpp"
#include "engine/render/area_check.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_reader.hpp"
#include "engine/store/memory_store.hpp"
#include "game/level/objective_check.hpp"

using namespace engine;

namespace {

int usage() {
  std::fputs("usage: scenecheck [--assets DIR] [extra-scene.json ...]\n", stderr);
  return 2;
}

// Each scene loads into a headless runtime of its own, as the game would load
// it, with a settings store that keeps nothing.
bool checkScene(const std::string& assets, const std::string& file, int buildIndex) {
  Runtime rt;
  rt.services().require<AssetLibrary>().setRoot(assets);
  Options opts;
  opts.headless = true;
  if (!installEngine(rt, opts, nullptr)) return false;
  rt.services().provide<store::SettingsStore>(std::make_shared<store::MemorySettingsStore>());
  scene::SceneManager& scenes = rt.services().require<scene::SceneManager>();
  auto load = buildIndex >= 0 ? scenes.loadScene(buildIndex) : scenes.loadNamedSceneFile(file);
  if (load->status() != scene::LoadStatus::Ready) {
    std::printf("FAIL %s\n%s\n", file.c_str(), load->error().c_str());
    return false;
  }
  // The game's own rules for what the reader accepts, and the areas and portals.
  std::vector<std::string> problems = game::checkObjectives(*rt.world().activeScene());
  for (std::string& p : render::checkAreas(render::RenderRegistry::of(rt.ctx())))
    problems.push_back(std::move(p));
  if (!problems.empty()) {
    std::printf("FAIL %s\n", file.c_str());
    for (const std::string& p : problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    return false;
  }
  std::printf("ok   %s (%zu objects)\n", file.c_str(), rt.world().activeScene()->objectCount());
  return true;
}

// A prefab read through the build list's project and assets, built in a
// scratch scene.
bool checkPrefab(Runtime& boot, const std::string& name) {
  scene::LoadErrors errors;
  scene::ObjectDesc desc;
  const scene::SceneReader reader(boot.services().require<scene::Project>(),
                                  boot.services().require<AssetLibrary>());
  if (!reader.readPrefab(name, desc, errors)) {
    std::printf("FAIL prefab %s\n%s\n", name.c_str(), errors.text().c_str());
    return false;
  }
  Runtime rt;
  Scene scratch(rt.ctx(), "scratch");
  std::vector<scene::ObjectDesc> roots{desc};
  scene::Instantiator inst(roots, scratch, nullptr, errors);
  if (!inst.run()) {
    std::printf("FAIL prefab %s\n%s\n", name.c_str(), errors.text().c_str());
    return false;
  }
  std::printf("ok   prefab %s\n", name.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  configureLog(false, true);
  std::string assets = "assets";
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return usage();
    } else {
      extra.push_back(a);
    }
  }
  Runtime boot;
  boot.services().require<AssetLibrary>().setRoot(assets);
  scene::SceneManager manager(boot);
  if (!manager.loadBuildList()) {
    std::printf("FAIL %s/scenes/build.json\n", assets.c_str());
    return 1;
  }
  bool ok = true;
  // A copy: each check starts an engine of its own, which reads the list again.
  const scene::Project& project = boot.services().require<scene::Project>();
  const std::vector<scene::SceneEntry> scenes = project.scenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    ok = checkScene(assets, scenes[i].file, static_cast<int>(i)) && ok;
  for (const std::string& p : project.prefabNames()) ok = checkPrefab(boot, p) && ok;
  for (const std::string& f : extra) ok = checkScene(assets, f, -1) && ok;
  std::printf("%s: %zu scenes, %zu prefabs\n", ok ? "all good" : "errors",
              scenes.size() + extra.size(), project.prefabNames().size());
  return ok ? 0 : 1;
}
