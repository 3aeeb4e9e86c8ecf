// Scene, World and Context: where objects live and what the frame runs over.
//
//  - Scene: one loaded scene (a build index, a tree of objects, the tick lists
//    of its behaviours, and per-scene systems such as the physics world).
//  - World: the scenes of a runtime — the active scene plus the scene of the
//    objects kept across loads — deferred destroys and the scene swap.
//  - Context: everything behaviours reach through ctx(): clock, schedulers,
//    world, services, random numbers.
//
// Threading: main thread only. A scene being built on a loader thread is not
// live (no callbacks run) until the world activates it on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/services.hpp"

namespace engine {

struct Context;

// A per-scene part of a module (the physics world, the nav mesh, the animators).
// The frame calls each hook of every system of every scene, in `order()`.
class SceneSystem {
 public:
  explicit SceneSystem(Scene& scene) : mScene(scene) {}
  virtual ~SceneSystem() = default;
  Scene& scene() const { return mScene; }

  virtual int order() const { return 0; }
  // Step 2, after the fixedUpdate() of the behaviours: physics step, callbacks.
  virtual void fixedStep(float /*dt*/) {}
  // Step 5, after lateUpdate(): animators, nav agents.
  virtual void lateStep(float /*dt*/, float /*unscaledDt*/) {}
  // Step 6, before drawing: interpolated transforms, audio listener.
  virtual void preRender() {}
  // Step 7, after destroys: drop what died this frame.
  virtual void endFrame() {}

 private:
  Scene& mScene;
};

class Scene {
 public:
  Scene(Context& ctx, std::string name, int buildIndex = -1);
  ~Scene();  // every object gets onDisable/onDestroy; routines and calls end
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return mName; }
  int buildIndex() const { return mBuildIndex; }
  Context& ctx() const { return mCtx; }
  // Live: activated; callbacks run as objects change. A scene being built is not.
  bool live() const { return mLive && mSuspend == 0; }

  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // A copy of `original` and its subtree with every component and registered
  // field; references inside the copy point into the copy. Awake/onEnable run
  // for the copy once it is complete.
  SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return mRoots; }

  // Runs the awake/onEnable pass over the whole scene, then onSceneLoaded();
  // start() follows at the next frame's step 3.
  void activate();

  // Search (skips inactive objects; hierarchy order) ---------------------------
  template <class T>
  T* find() const {
    T* found = nullptr;
    visitActive([&](SceneObject& o) {
      if (!found) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  void findAll(std::vector<T*>& out) const {
    visitActive([&](SceneObject& o) {
      for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
  }
  SceneObject* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  // By name, or by path from a root ("/Level/Objectives/0" or "Level/Objectives/0").
  SceneObject* findObject(std::string_view nameOrPath, bool includeInactive = false) const;
  // Depth first over active objects; stop by returning false.
  void visitActive(const std::function<bool(SceneObject&)>& fn) const;
  void visitAll(const std::function<void(SceneObject&)>& fn) const;
  size_t objectCount() const;

  // Systems --------------------------------------------------------------------
  template <class T>
  T& system() {
    if (T* s = findSystem<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    addSystem(typeid(T), std::move(owned));
    return ref;
  }
  template <class T>
  T* findSystem() const {
    auto it = mSystemIndex.find(typeid(T));
    return it == mSystemIndex.end() ? nullptr : static_cast<T*>(it->second);
  }
  const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return mSystems; }

  // Frame steps, called by the runtime's frame in this order -------------------
  void runFixedUpdate();
  void runSystemsFixedStep(float dt);
  void runStarts();
  void runUpdate();
  void runLateUpdate();
  void runSystemsLateStep(float dt, float unscaledDt);
  void runSystemsPreRender();
  void runSystemsEndFrame();
  void broadcastFocus(bool focused);

  // While held, objects and components added to the scene run no callbacks
  // (used while building a copy or a loaded subtree).
  struct Suspend {
    explicit Suspend(Scene& s) : scene(s) { ++scene.mSuspend; }
    ~Suspend() { --scene.mSuspend; }
    Scene& scene;
  };
  // The awake/onEnable pass over one subtree, when the scene is live.
  void activateSubtree(SceneObject& root);

 private:
  friend class SceneObject;
  friend class Component;
  friend struct World;
  void addSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
  void adoptRoot(std::unique_ptr<SceneObject> root);
  std::unique_ptr<SceneObject> releaseRoot(SceneObject& root);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void list(Behaviour& b);
  void unlist(Behaviour& b);
  void compactLists();
  void destroyNow(SceneObject& o);
  void destroyNow(Component& c);
  void teardown(SceneObject& o);  // onDisable/onDestroy over a subtree, routines ended

  Context& mCtx;
  std::string mName;
  int mBuildIndex;
  bool mLive = false;
  int mSuspend = 0;
  std::vector<std::unique_ptr<SceneObject>> mRoots;
  std::vector<Behaviour*> mUpdate, mFixed, mLate, mStartQueue;
  bool mListsDirty = false;
  std::vector<std::unique_ptr<SceneSystem>> mSystems;
  std::unordered_map<std::type_index, SceneSystem*> mSystemIndex;
};

struct World {
  explicit World(Context& ctx);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Context& ctx;

  // The scene the game is playing; never null after the first load.
  Scene* activeScene() const { return mActive.get(); }
  // Objects kept across loads live here.
  Scene& persistentScene() { return *mPersistent; }
  // The persistent scene, then the active scene (a range over at most two:
  // searches run every frame and must not allocate).
  struct SceneRange {
    Scene* items[2] = {nullptr, nullptr};
    int count = 0;
    Scene* const* begin() const { return items; }
    Scene* const* end() const { return items + count; }
  };
  SceneRange scenes() const;
  template <class F>
  void forEachScene(F&& fn) const {
    fn(*mPersistent);
    if (mActive) fn(*mActive);
  }

  // Makes `next` the active scene now: the old one is torn down, `next` is
  // activated. Only between frames; the scene manager swaps at a frame's end.
  // `afterActivate` runs once the new scene is live (it may keep objects).
  void setActiveScene(std::unique_ptr<Scene> next,
                      const std::function<void(Scene&)>& afterActivate = {});
  // Asks for the swap at the end of this frame (the last request wins).
  void queueActiveScene(std::unique_ptr<Scene> next,
                        std::function<void(Scene&)> afterActivate = {});
  bool swapPending() const { return mQueued != nullptr; }

  // Moves a root object (and its subtree) into the persistent scene.
  void keepAcrossLoads(SceneObject& root);

  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Step 7: queued destroys happen, then a queued scene swap.
  void endFrame();

  // Search over every scene (persistent first).
  template <class T>
  T* find() const {
    for (Scene* s : scenes())
      if (T* t = s->find<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findAll() const {
    std::vector<T*> out;
    for (Scene* s : scenes()) s->findAll<T>(out);
    return out;
  }
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  SceneObject* findObject(std::string_view nameOrPath) const;

  void broadcastFocus(bool focused);

  // Moves an object and its subtree into another scene, with their tick-list
  // places and pending starts (internal: setParent and keepAcrossLoads use it).
  static void moveSubtree(SceneObject& root, Scene& target);

 private:
  std::unique_ptr<Scene> mPersistent;
  std::unique_ptr<Scene> mActive;
  std::unique_ptr<Scene> mQueued;
  std::function<void(Scene&)> mQueuedAfter;
  std::vector<ObjectHandle> mDestroyObjects, mDestroyComponents;
};

struct Context {
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Clock clock;
  RoutineScheduler routines{clock};
  InvokeScheduler invokes{clock};
  Services services;
  Random random;
  World world{*this};  // last: scenes end before the schedulers they use
};

// Behaviour helpers that need the full scene types.
template <class T>
T* Behaviour::find() const {
  return ctx().world.find<T>();
}
template <class T>
std::vector<T*> Behaviour::findAll() const {
  return ctx().world.findAll<T>();
}

}  // namespace engine
