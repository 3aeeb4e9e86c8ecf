// The navigation mesh as a step of every scene load: the input is collected
// on the main thread, baked (or read from the cache) on the loader thread,
// and installed before the scene goes live. Scenes without NavMeshSource
// objects (the menus) skip it.
//
// Cache: scenes of the build list keep their mesh beside their file
// (`scenes/game.json` -> `scenes/game.navmesh`, else the user's cache folder);
// one found in the asset overlay (a test fixture) has the file beside it
// read, never rewritten; scenes loaded from elsewhere (tests, tools) are
// baked at every load.
#include <memory>

#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_scene.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/scene/load_step.hpp"
#include "engine/scene/project.hpp"

namespace engine::nav {

namespace {

NavCacheLocation cacheFor(const Scene& scene) {
  const Services& services = scene.ctx().services;
  const auto* project = services.get<scene::Project>();
  if (!project) return {};
  const auto& list = project->scenes();
  const int index = scene.buildIndex();
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  const std::string& relative = list[static_cast<size_t>(index)].file;
  const AssetLibrary& assets = services.require<AssetLibrary>();
  const std::string file = assets.resolve(relative);
  if (file.empty()) return {};
  NavCacheLocation cache = cacheLocationForScene(file);
  cache.primaryReadOnly = assets.inOverlay(relative);
  return cache;
}

class NavLoadStep : public scene::SceneLoadStep {
 public:
  std::string_view name() const override { return "navigation mesh"; }
  // The bake is the heaviest step of a level's load.
  float weight() const override { return 3; }

  Job prepare(Scene& scene) override {
    struct State {
      NavBakeInput input;
      NavCacheLocation cache;
      NavBakeResult result;
    };
    auto state = std::make_shared<State>();
    state->input = collectNavInput(scene);
    if (state->input.triangleCount() == 0) return {};
    state->cache = cacheFor(scene);
    Scene* target = &scene;
    Job job;
    job.work = [state] {
      const bool cached = !state->cache.primary.empty() || !state->cache.fallback.empty();
      state->result = cached ? loadOrBake(state->input, state->cache) : bakeNavMesh(state->input);
    };
    job.finish = [state, target] {
      const NavBakeResult& r = state->result;
      if (!r.ok()) return;  // the bake said why
      if (target->system<NavWorld>().install(r.data))
        logAt(LogLevel::Info, fmt::format("nav: scene '{}': navigation mesh {} in {:.1f} ms ({} "
                                          "polygons)",
                                          target->name(), bakeStatusName(r.status), r.milliseconds,
                                          r.data->polygons));
    };
    return job;
  }
};

const bool kRegistered = [] {
  scene::registerSceneLoadStep(std::make_shared<NavLoadStep>());
  return true;
}();

}  // namespace

}  // namespace engine::nav
