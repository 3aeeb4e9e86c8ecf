// Runtime: one running game — the core context (clock, schedulers, world,
// services) plus the frame-level modules (platform input, UI routing, audio,
// renderer, scene manager) — and the frame itself, in the order every module
// relies on. See Runtime::frame() for the steps. It provides the services
// every module relies on: the AssetLibrary and the DebugDraw buffer.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/scene.hpp"

namespace engine {

class Runtime;

// A module that takes part in every frame, beside the per-scene systems.
class RuntimeModule {
 public:
  virtual ~RuntimeModule() = default;
  // Lower runs first within a step.
  virtual int order() const { return 0; }
  // Step 1: platform events, pointer routing.
  virtual void input(Runtime&) {}
  // Step 6: audio update, drawing.
  virtual void render(Runtime&) {}
  // Step 7, before destroys and the scene swap (a finished load queues it here).
  virtual void endFrame(Runtime&) {}
  // Step 7, after a swap: the new scene is live and its first frame not yet
  // begun; the screen still shows the old scene's last picture (a loading
  // panel). Work a first frame would do (uploads, merging) is done here.
  virtual void sceneSwapped(Runtime&) {}
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Context& ctx() { return *mCtx; }
  World& world() { return mCtx->world; }
  Clock& clock() { return mCtx->clock; }
  Services& services() { return mCtx->services; }

  // Modules run by order() and are torn down in reverse order of adding, so a
  // module may rely on every module added before it for its whole life.
  void addModule(std::shared_ptr<RuntimeModule> module);
  template <class T>
  T* findModule() const {
    for (RuntimeModule* m : mModules)
      if (auto* t = dynamic_cast<T*>(m)) return t;
    return nullptr;
  }

  // Runs one frame that took `realDelta` seconds.
  void frame(double realDelta);
  // True while frame() runs (a scene swap must then wait for the frame's end).
  bool inFrame() const { return mInFrame; }

  // The window gained or lost the input focus: every behaviour hears of it.
  void setFocus(bool focused);
  bool focused() const { return mFocused; }

  void requestQuit(int exitCode = 0);
  bool quitRequested() const { return mQuit; }
  int exitCode() const { return mExitCode; }

 private:
  std::unique_ptr<Context> mCtx;
  std::vector<std::shared_ptr<RuntimeModule>> mOwned;  // in order of adding
  std::vector<RuntimeModule*> mModules;                // in frame order
  bool mFocused = true;
  bool mInFrame = false;
  bool mQuit = false;
  int mExitCode = 0;
};

}  // namespace engine
