// SceneManager: loads the scenes of the build list by build index or name,
// synchronously (tests, tools) or asynchronously behind a progress value while
// the old scene keeps running. Parsing and the load steps' heavy work run on a
// loader thread; objects are built on the main thread a slice per frame; the
// swap happens at a frame's end. A scene that fails to load is refused with one
// message and the previous scene stays.
//
// A RuntimeModule (it finishes loads at frame end) and a service (behaviours
// reach it through ctx().services.get<SceneManager>()). It makes the
// runtime's scene::Project and provides it as a service. Main thread only.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/runtime/runtime.hpp"
#include "engine/scene/project.hpp"
#include "engine/scene/scene_desc.hpp"

namespace engine::scene {

enum class LoadStatus {
  Loading,    // still working
  Ready,      // swapped in (async) or active (sync)
  Failed,     // refused; error() says why; the previous scene stayed
  Superseded  // a later load request replaced it
};

// The handle of one load: what a loading screen reads every frame.
class SceneLoad {
 public:
  float progress() const { return mProgress.load(); }  // 0..1, never goes down; 1 once swapped in
  LoadStatus status() const { return mStatus.load(); }
  bool isDone() const { return status() != LoadStatus::Loading; }
  const std::string& error() const { return mError; }
  int buildIndex() const { return mBuildIndex; }
  const std::string& sceneName() const { return mName; }

 private:
  friend class SceneManager;
  void raise(float p);
  std::atomic<float> mProgress{0};
  std::atomic<LoadStatus> mStatus{LoadStatus::Loading};
  std::string mError;
  int mBuildIndex = -1;
  std::string mName;
};

class SceneManager : public RuntimeModule {
 public:
  // Objects built per frame while a load is being instantiated.
  static constexpr size_t kObjectsPerFrame = 400;

  explicit SceneManager(Runtime& runtime);
  ~SceneManager() override;

  int order() const override { return 100; }

  // Reads the build list (and its prefabs) into the runtime's project.
  bool loadBuildList(const std::string& buildFile = "scenes/build.json");
  int sceneCount() const;
  int buildIndexOf(std::string_view name) const;

  // Loads now. Between frames the new scene is active on return; inside a
  // frame (a behaviour asked) it becomes active at this frame's end.
  std::shared_ptr<SceneLoad> loadScene(int buildIndex);
  std::shared_ptr<SceneLoad> loadScene(std::string_view name);
  // Starts a load that finishes over the next frames.
  std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
  std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
  // Finishes the pending load now, as loadScene() would, waiting for the
  // loader thread's reading (the program's first scene, read while its
  // window opens). Nothing pending: nothing to do.
  void finishNow();
  // Loads a scene file that is not in the build list (tests, tools).
  std::shared_ptr<SceneLoad> loadSceneFile(const std::string& file, int buildIndex = -1);
  // Loads a scene file a user named (--scene-file, scenecheck): any readable
  // file by its own path, else (as before) a path under the assets folder.
  // What the scene refers to (prefabs, meshes, sounds) stays under the assets
  // folder, as for every scene.
  std::shared_ptr<SceneLoad> loadNamedSceneFile(const std::string& path);
  // Loads scene text directly (tests).
  std::shared_ptr<SceneLoad> loadSceneText(std::string_view text, const std::string& fileName,
                                           int buildIndex = -1);

  // Headless runs must be the same run every time: then each frame's end
  // waits for the loader thread's current piece of work instead of polling it,
  // so a load always takes the same frames. Windowed runs never wait.
  void setWaitForLoader(bool wait) { mWaitForLoader = wait; }

  // The build index of the active scene (-1 before any load).
  int activeBuildIndex() const;
  bool loading() const { return mJob != nullptr; }

  void endFrame(Runtime& rt) override;

 private:
  struct Job;
  // Where a file is read from: under the assets folder, or by its own path.
  enum class Source { Assets, OwnPath };
  std::shared_ptr<SceneLoad> start(int buildIndex, const std::string& file, std::string text,
                                   bool async, Source source = Source::Assets);
  void advance(Job& job);
  void fail(Job& job, const LoadErrors& errors);
  void finishSync(Job& job);

  Runtime& mRuntime;
  // Held here too: the loader thread reads through them until the job ends,
  // after the runtime's services are gone.
  std::shared_ptr<AssetLibrary> mAssets;
  std::shared_ptr<Project> mProject;
  std::unique_ptr<Job> mJob;
  bool mWaitForLoader = false;
};

}  // namespace engine::scene
