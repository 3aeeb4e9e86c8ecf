/*
 * Keeps the object tree of a scene consistent while objects are switched on and off, moved and
 * given components. Activating an object and attaching a component lead to the same steps: awake
 * once, then enable, and only while the scene is live and the object active. refreshActive()
 * carries a changed state down the tree, and setParent() ends with it because the new parent may
 * differ in state. Callbacks can change the object in the middle of this, so its state is read
 * again after them.
 */
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : mScene(&scene), mName(std::move(name)) {}

SceneObject::~SceneObject() {
  // Components first: a component's destructor may still look at its children.
  mComponents.clear();
  mChildren.clear();
}

void SceneObject::setLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "Layers are 0..31");
  if (layer < 0 || layer > 31) {
    warnf("{}: layer {} is outside 0..31; kept {}", path(), layer, mLayer);
    return;
  }
  mLayer = layer;
}

void SceneObject::setActive(bool active) {
  if (mActiveSelf == active) return;
  mActiveSelf = active;
  refreshActive(mParent ? mParent->mActiveInHierarchy : true);
}

// Recomputes activeInHierarchy over the subtree and runs the callbacks that
// are due: parents before children, components in their order.
void SceneObject::refreshActive(bool parentActive) {
  bool now = parentActive && mActiveSelf;
  bool was = mActiveInHierarchy;
  mActiveInHierarchy = now;
  // Children derive their state from this one, so if it did not change, nothing below needs a
  // callback. Switching on an object under an inactive parent ends here.
  if (now == was) return;
  Scene& s = *mScene;
  if (s.live() && !mDestroyPending) {
    if (now) {
      // Indexed because awake() may add components and grow the vector, which would invalidate
      // iterators. attach() wakes such a component itself, and mAwoken keeps this loop from doing
      // it twice.
      for (size_t i = 0; i < mComponents.size(); ++i) {
        Component& c = *mComponents[i];
        if (!c.mAwoken) {
          c.mAwoken = true;
          c.awake();
        }
        // awake() may have switched the object off, so the active state is checked again.
        if (c.mEnabled && !c.mLive && mActiveInHierarchy) s.enableComponent(c);
      }
    } else {
      for (auto& c : mComponents) {
        if (c->mLive) s.disableComponent(*c);
        // Done for disabled behaviours too: their routines end with the object's activity,
        // whatever mLive says.
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) s.ctx().routines.stopAll(*b);
      }
    }
  }
  // A callback above may have changed this object again; children follow the
  // state it has now.
  for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->refreshActive(mActiveInHierarchy);
}

// Empty steps and "." are skipped, so "a//b" and "./a/b" both mean "a/b", and an empty path
// returns this object. ".." climbs one level; going above a root gives nullptr.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at->mParent;
      continue;
    }
    const SceneObject* next = nullptr;
    // With duplicate names the first child in order wins.
    for (auto& c : at->mChildren)
      if (c->mName == part) {
        next = c.get();
        break;
      }
    at = next;
  }
  return const_cast<SceneObject*>(at);
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
  for (const SceneObject* p = mParent; p; p = p->mParent)
    if (p == &other) return true;
  return false;
}

int SceneObject::siblingIndex() const {
  const auto& list = mParent ? mParent->mChildren : mScene->roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

std::string SceneObject::path() const {
  std::string p = mParent ? mParent->path() : std::string();
  return p + "/" + mName;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == mParent) return;
  assert(parent != this && !(parent && parent->isDescendantOf(*this)) &&
         "setParent would make a cycle: an object cannot be put under itself or its children");
  if (parent == this || (parent && parent->isDescendantOf(*this))) return;
  // Read before relinking, while the transform still hangs under the old parent.
  Vec3 worldPos = mTransform.position();
  Quat worldRot = mTransform.rotation();
  Vec3 worldScale = mTransform.lossyScale();

  std::unique_ptr<SceneObject> self;
  if (mParent) {
    auto& siblings = mParent->mChildren;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    // Ownership is taken out first, as erasing a filled pointer would destroy this object.
    self = std::move(*it);
    siblings.erase(it);
  } else {
    self = mScene->releaseRoot(*this);
  }
  Scene* target = parent ? parent->mScene : mScene;
  if (target != mScene) World::moveSubtree(*this, *target);
  mParent = parent;
  if (parent) {
    parent->mChildren.push_back(std::move(self));
  } else {
    target->adoptRoot(std::move(self));
  }
  if (keepWorldPose) {
    Vec3 parentScale = parent ? parent->mTransform.lossyScale() : Vec3(1);
    // Local scale is world scale over parent scale, with the sign handled apart: world 6 under
    // parent -2 gives 6 / 2 * -1 = -3. The small constants keep a zero parent scale from dividing
    // by zero or giving a sign of 0.
    mTransform.mLocalScale = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) *
                             glm::sign(parentScale + Vec3(1e-12f));
    mTransform.markDirty();
    mTransform.setPosition(worldPos);
    mTransform.setRotation(worldRot);
  } else {
    mTransform.markDirty();
  }
  refreshActive(parent ? parent->mActiveInHierarchy : true);
}

Component* SceneObject::addComponent(const TypeInfo& type) {
  std::unique_ptr<Component> c = Registry::instance().create(type);
  if (!c) return nullptr;
  Component* raw = c.get();
  attach(std::move(c), type);
  return raw;
}

void SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  // Set before awake() below, which may already use the object and its context.
  c->mObject = this;
  c->mCtx = &mScene->ctx();
  c->mType = &type;
  Component& ref = *c;
  mComponents.push_back(std::move(c));
  if (mScene->live() && mActiveInHierarchy && !mDestroyPending) {
    ref.mAwoken = true;
    ref.awake();
    if (ref.mEnabled && !ref.mLive && mActiveInHierarchy) mScene->enableComponent(ref);
  }
}

}  // namespace engine
