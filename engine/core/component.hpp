// Component: a piece of an object (a collider, a light, a behaviour). Owned by
// its SceneObject; knows its registered type. Lifecycle hooks, all optional:
// awake, onEnable, onDisable, onDestroy (Behaviour adds start and the ticks).
#pragma once

#include <string_view>

#include "engine/core/object.hpp"

namespace engine {

class SceneObject;
class Transform;
class Scene;
struct TypeInfo;
struct Context;

class Component : public Object {
 public:
  ~Component() override;

  SceneObject& object() const { return *mObject; }
  Transform& transform() const;
  Scene& scene() const;
  // Every scene of a runtime shares one context: kept at attach, so that
  // time() and the services cost one load in a hot update.
  Context& ctx() const { return *mCtx; }
  const TypeInfo& type() const { return *mType; }
  std::string_view typeName() const;

  // A disabled component stays on its object but takes no part in the frame.
  bool enabled() const { return mEnabled; }
  void setEnabled(bool enabled);
  // Enabled, and its object and every parent active.
  bool isActiveAndEnabled() const;
  // destroy() was called; the component goes away at the end of the frame.
  bool destroyPending() const { return mDestroyPending; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Scene;
  friend struct World;
  friend class Registry;

  SceneObject* mObject = nullptr;
  Context* mCtx = nullptr;
  const TypeInfo* mType = nullptr;
  bool mEnabled = true;
  bool mAwoken = false;
  bool mLive = false;  // onEnable has run and onDisable has not
  bool mDestroyPending = false;
};

}  // namespace engine
