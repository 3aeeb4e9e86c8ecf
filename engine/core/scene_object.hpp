// SceneObject: a named node of a scene with a tag, a layer (0..31), an active
// flag, a transform, children and components. It is active in the scene when
// it and all its parents are active. Objects own their children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  const std::string& name() const { return mName; }
  void setName(std::string name) { mName = std::move(name); }
  const std::string& tag() const { return mTag; }
  void setTag(std::string tag) { mTag = std::move(tag); }
  bool compareTag(std::string_view tag) const { return mTag == tag; }
  int layer() const { return mLayer; }
  void setLayer(int layer);  // 0..31

  bool activeSelf() const { return mActiveSelf; }
  bool activeInHierarchy() const { return mActiveInHierarchy; }
  // Runs onEnable/onDisable (and first awake) over the subtree whose
  // activeInHierarchy changes; deactivation ends the routines of its behaviours.
  void setActive(bool active);
  bool destroyPending() const { return mDestroyPending; }

  Transform& transform() { return mTransform; }
  const Transform& transform() const { return mTransform; }
  Scene& scene() const { return *mScene; }

  SceneObject* parent() const { return mParent; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return mChildren; }
  size_t childCount() const { return mChildren.size(); }
  SceneObject* child(size_t i) const { return i < mChildren.size() ? mChildren[i].get() : nullptr; }
  // A descendant by relative path ("hands/lighter"), or nullptr.
  SceneObject* findChild(std::string_view path) const;
  // Moves under a new parent (nullptr: a root of the same scene).
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  bool isDescendantOf(const SceneObject& other) const;
  int siblingIndex() const;
  // "/Level/Objectives/0", built from the names of the parents.
  std::string path() const;

  // Components ---------------------------------------------------------------
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c), typeInfoOf<T>());
    return ref;
  }
  // Adds a component of a registered type; nullptr if the type cannot be created.
  Component* addComponent(const TypeInfo& type);

  template <class T>
  T* getComponent() const {
    for (auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !mActiveInHierarchy) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : mChildren)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !mActiveInHierarchy) return;
    for (auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : mChildren) ch->getComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->mParent)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

 private:
  friend class Scene;
  friend struct World;
  friend class Component;
  SceneObject(Scene& scene, std::string name);
  void attach(std::unique_ptr<Component> c, const TypeInfo& type);
  void refreshActive(bool parentActive);

  Scene* mScene;
  std::string mName;
  std::string mTag = "Untagged";
  int mLayer = 0;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = true;
  bool mDestroyPending = false;
  Transform mTransform{*this};
  SceneObject* mParent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> mChildren;
  std::vector<std::unique_ptr<Component>> mComponents;
};

}  // namespace engine
