// Turns descriptions into objects of a scene, then resolves every reference
// and method binding by path and checks it. Main thread. Objects are built
// without callbacks; a loaded scene is activated afterwards by the world, a
// prefab instance in a live scene right away (instantiatePrefab).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/scene/project.hpp"
#include "engine/scene/scene_desc.hpp"

namespace engine::scene {

class Instantiator {
 public:
  // Builds `roots` under `parent` (nullptr: as roots of `scene`).
  Instantiator(const std::vector<ObjectDesc>& roots, Scene& scene, SceneObject* parent,
               LoadErrors& errors);
  ~Instantiator();
  Instantiator(const Instantiator&) = delete;
  Instantiator& operator=(const Instantiator&) = delete;

  // Creates up to `budget` objects; once all exist, resolves the references.
  // True when finished (check failed()).
  bool step(size_t budget);
  // Everything in one go.
  bool run();
  bool done() const { return mDone; }
  bool failed() const { return mFailed; }
  float progress() const;

  // The objects built from the description's roots.
  const std::vector<SceneObject*>& roots() const { return mRoots; }
  // Roots marked keepAcrossLoads.
  std::vector<SceneObject*> keptRoots() const;

 private:
  struct Pending;
  void createNext();
  void resolveAll();

  Scene& mScene;
  LoadErrors& mErrors;
  struct Frame {
    const ObjectDesc* desc;
    SceneObject* parent;
    bool root;
  };
  std::vector<Frame> mStack;
  std::vector<SceneObject*> mRoots;
  std::vector<const ObjectDesc*> mRootDescs;
  std::vector<std::unique_ptr<Pending>> mPending;
  size_t mTotal = 0, mCreated = 0;
  bool mDone = false, mFailed = false;
};

// A copy of a prefab in a live (or not yet live) scene, awake and enabled when
// the scene is live; nullptr (and a log line) when it cannot be built.
SceneObject* instantiatePrefab(const Prefab& prefab, Scene& scene, SceneObject* parent = nullptr);
SceneObject* instantiatePrefab(const Prefab& prefab, Scene& scene, const Vec3& position,
                               const Quat& rotation, SceneObject* parent = nullptr);

// Resolves "/Level/door", "../hands", "hands/left", "." from `from` in `scene`;
// nullptr with the reason when it does not name exactly one object.
SceneObject* resolveObjectPath(std::string_view path, SceneObject* from, const Scene& scene,
                               std::string& error);

}  // namespace engine::scene
