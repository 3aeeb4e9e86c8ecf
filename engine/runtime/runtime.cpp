#include "engine/runtime/runtime.hpp"

#include <algorithm>

#include "engine/core/asset.hpp"
#include "engine/core/debug_draw.hpp"

namespace engine {

Runtime::Runtime() : mCtx(std::make_unique<Context>()) {
  // Each runtime its own assets and debug lines: two runtimes in one process
  // (tests, tools) never share a cache, a root or a frame's lines.
  services().provide(std::make_shared<AssetLibrary>());
  services().provide(std::make_shared<DebugDraw>());
}

Runtime::~Runtime() {
  // Scenes end while the modules they may talk to (audio, renderer) still exist.
  mCtx.reset();
  mModules.clear();
  while (!mOwned.empty()) mOwned.pop_back();
}

void Runtime::addModule(std::shared_ptr<RuntimeModule> module) {
  mModules.push_back(module.get());
  mOwned.push_back(std::move(module));
  std::stable_sort(mModules.begin(), mModules.end(),
                   [](RuntimeModule* a, RuntimeModule* b) { return a->order() < b->order(); });
}

void Runtime::frame(double realDelta) {
  Clock& clock = mCtx->clock;
  World& world = mCtx->world;
  mInFrame = true;
  clock.beginFrame(realDelta);

  // 1. Input: platform events become pointer, touch, key and focus events;
  //    the UI routes pointers to widgets (buttons fire their bound methods).
  for (RuntimeModule* m : mModules) m->input(*this);

  // 2. Physics: per 0.02 s of scaled time, fixedUpdate() of every behaviour,
  //    one physics step, then trigger and contact callbacks.
  while (clock.takeFixedStep()) {
    world.forEachScene([](Scene& s) { s.runFixedUpdate(); });
    const auto dt = static_cast<float>(clock.fixedDeltaTime());
    world.forEachScene([dt](Scene& s) { s.runSystemsFixedStep(dt); });
  }

  // 3. start() of behaviours that have not started, then update() of all.
  world.forEachScene([](Scene& s) { s.runStarts(); });
  world.forEachScene([](Scene& s) { s.runUpdate(); });

  // 4. Routines whose wait is over resume; scheduled calls that are due run.
  mCtx->routines.step();
  mCtx->invokes.step();

  // 5. lateUpdate(); animators advance and fire their events; nav agents step.
  world.forEachScene([](Scene& s) { s.runLateUpdate(); });
  const float dt = clock.deltaTime(), unscaled = clock.unscaledDeltaTime();
  world.forEachScene([&](Scene& s) { s.runSystemsLateStep(dt, unscaled); });

  // 6. Audio listener and sources update; the renderer draws the frame.
  world.forEachScene([](Scene& s) { s.runSystemsPreRender(); });
  for (RuntimeModule* m : mModules) m->render(*this);

  // 7. End of frame: a finished scene load is queued, destroys happen, the
  //    scene swap follows; modules ready a swapped-in scene for its first frame.
  for (RuntimeModule* m : mModules) m->endFrame(*this);
  const Scene* before = world.activeScene();
  world.endFrame();
  if (world.activeScene() != before && world.activeScene())
    for (RuntimeModule* m : mModules) m->sceneSwapped(*this);
  mInFrame = false;
}

void Runtime::setFocus(bool focused) {
  if (mFocused == focused) return;
  mFocused = focused;
  mCtx->world.broadcastFocus(focused);
}

void Runtime::requestQuit(int exitCode) {
  mQuit = true;
  mExitCode = exitCode;
}

}  // namespace engine
