/*
 * Carries scene objects from creation through awake, enable, start and the per-frame hooks to
 * teardown, and swaps whole scenes at a frame's end. A scene owns its trees through unique
 * pointers, while its tick lists and start queue hold raw behaviour pointers, so disabling, moving
 * and tearing down must clear those entries before an object dies. Removal from a list leaves a
 * null that the run methods skip, since callbacks may change the lists during a walk. The world
 * above it marks destroyed objects at once but ends them in endFrame(), before any queued scene
 * swap.
 */
#include "engine/core/scene.hpp"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <utility>

#include "engine/core/log.hpp"

namespace engine {

// ---------------------------------------------------------------------------
// Scene

Scene::Scene(Context& ctx, std::string name, int buildIndex)
    : mCtx(ctx), mName(std::move(name)), mBuildIndex(buildIndex) {}

// Every root is torn down before the first one is freed, so an onDestroy() can still reach objects
// under other roots. In a scene that was never activated nothing is live or awoken, so no
// callbacks run.
Scene::~Scene() {
  for (auto& root : mRoots) teardown(*root);
  mRoots.clear();  // objects before the systems their components use
  mStartQueue.clear();
  mSystems.clear();
}

// Adds an object without running callbacks. A child takes over its parent's active state here; the
// parent must be in this scene, because ownership and tick lists are kept per scene.
SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
  assert((!parent || &parent->scene() == this) &&
         "createObject: the parent belongs to another scene");
  std::unique_ptr<SceneObject> obj(new SceneObject(*this, std::move(name)));
  SceneObject& ref = *obj;
  if (parent) {
    ref.mParent = parent;
    ref.mActiveInHierarchy = parent->mActiveInHierarchy;
    parent->mChildren.push_back(std::move(obj));
  } else {
    mRoots.push_back(std::move(obj));
  }
  return ref;
}

namespace {
// Redirects handles that point into the copied tree, also inside nested lists. A handle missing
// from the map points outside the original subtree and stays as it is, so the copy shares that
// target.
void remapValue(Value& v, const std::unordered_map<ObjectHandle, ObjectHandle>& map) {
  if (auto* h = v.as<ObjectHandle>()) {
    if (auto it = map.find(*h); it != map.end()) *h = it->second;
  } else if (auto* b = v.as<BindingValue>()) {
    if (auto it = map.find(b->target); it != map.end()) b->target = it->second;
  } else if (auto* list = v.as<ValueList>()) {
    for (Value& e : *list) remapValue(e, map);
  }
}

// Builds the tree and its components but copies no registered fields yet. It fills the map from
// old to new handles and the component pairs that instantiate() needs for its second pass.
SceneObject& cloneTree(Scene& scene, const SceneObject& src, SceneObject* parent,
                       std::unordered_map<ObjectHandle, ObjectHandle>& map,
                       std::vector<std::pair<const Component*, Component*>>& pairs) {
  SceneObject& dst = scene.createObject(src.name(), parent);
  map[src.handle()] = dst.handle();
  dst.setTag(src.tag());
  dst.setLayer(src.layer());
  // Only the object's own flag is copied; children are created afterwards, so they pick up the
  // resulting hierarchy state in createObject().
  dst.setActive(src.activeSelf());
  Transform& t = dst.transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    Component* copy = dst.addComponent(c->type());
    if (!copy) {
      warnf("{}: component {} cannot be copied (not creatable); left out", src.path(),
            c->typeName());
      continue;
    }
    copy->setEnabled(c->enabled());
    map[c->handle()] = copy->handle();
    pairs.emplace_back(c.get(), copy);
  }
  for (auto& ch : src.children()) cloneTree(scene, *ch, &dst, map, pairs);
  return dst;
}
}  // namespace

SceneObject& Scene::instantiate(const SceneObject& original, SceneObject* parent) {
  SceneObject* copy;
  {
    // Holds back awake and onEnable while the copy is half built. The block must close before
    // activateSubtree() below, which returns at once while the scene is suspended.
    Suspend quiet(*this);
    std::unordered_map<ObjectHandle, ObjectHandle> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    copy = &cloneTree(*this, original, parent, map, pairs);
    // Fields are copied only once the whole tree exists. If the first child refers to the third,
    // the third's new handle is already in the map by now. A field that cannot be set is warned
    // about and the rest still go through.
    for (auto& [src, dst] : pairs) {
      for (const FieldInfo* f : src->type().allFields()) {
        Value v = f->get(*src);
        remapValue(v, map);
        if (std::string err = f->set(*dst, v); !err.empty())
          warnf("{}: copying {}.{}: {}", copy->path(), src->typeName(), f->name, err);
      }
    }
  }
  activateSubtree(*copy);
  return *copy;
}

void Scene::activate() {
  // Must come first: activateSubtree() does nothing in a scene that is not live.
  mLive = true;
  // An awake may move its root to the persistent scene: walk a snapshot.
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : mRoots) roots.emplace_back(*r);
  for (auto& r : roots)
    if (r && &r->scene() == this) activateSubtree(*r);
  // Gathered after all awakes, so onSceneLoaded() sees the whole scene awake. Refs and the second
  // check guard against an earlier handler destroying or disabling a later behaviour. Behaviours
  // that moved to another scene in awake are not in this list.
  std::vector<Behaviour*> loaded;
  findAll<Behaviour>(loaded);
  std::vector<Ref<Behaviour>> refs(loaded.begin(), loaded.end());
  for (auto& b : refs)
    if (b && b->isActiveAndEnabled()) b->onSceneLoaded();
}

// Wakes and enables parents before children. An inactive or dying subtree is passed over with
// mAwoken still false, so its awake remains due if a later pass finds it active.
void Scene::activateSubtree(SceneObject& root) {
  if (!live() || !root.mActiveInHierarchy || root.mDestroyPending) return;
  // Walked by index because awake() or onEnable() may add components and make the vector
  // reallocate.
  for (size_t i = 0; i < root.mComponents.size(); ++i) {
    Component& c = *root.mComponents[i];
    if (!c.mAwoken) {
      // Set before the call, so a nested pass started from within awake() cannot run it a second
      // time.
      c.mAwoken = true;
      c.awake();
    }
    // Read again after awake(), which may have disabled the component, deactivated the object or
    // already caused the enabling.
    if (c.mEnabled && !c.mLive && root.mActiveInHierarchy) enableComponent(c);
  }
  for (size_t i = 0; i < root.mChildren.size(); ++i) activateSubtree(*root.mChildren[i]);
}

void Scene::adoptRoot(std::unique_ptr<SceneObject> root) { mRoots.push_back(std::move(root)); }

// Hands ownership to the caller; the object must be a root of this scene. Dropping the result
// destroys the object, which is how destroyNow() frees a root.
std::unique_ptr<SceneObject> Scene::releaseRoot(SceneObject& root) {
  auto it = std::find_if(mRoots.begin(), mRoots.end(), [&](auto& r) { return r.get() == &root; });
  assert(it != mRoots.end());
  std::unique_ptr<SceneObject> out = std::move(*it);
  mRoots.erase(it);
  return out;
}

// Queues start() at most once in a behaviour's life: mStarted stays set across later disabling and
// enabling, and mStartQueued stops a second entry while one is waiting.
void Scene::enableComponent(Component& c) {
  c.mLive = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // The lists of the scene the object is in now: its awake may have kept
    // it across loads (moved it to the persistent scene).
    Scene& home = c.scene();
    home.list(*b);
    if (!b->mStarted && !b->mStartQueued) {
      b->mStartQueued = true;
      home.mStartQueue.push_back(b);
    }
  }
  c.onEnable();
}

// A waiting start stays in the queue. If the behaviour is enabled again in time it still starts;
// otherwise runStarts() drops the entry.
void Scene::disableComponent(Component& c) {
  c.mLive = false;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) c.scene().unlist(*b);
  c.onDisable();
}

// Adds the behaviour only to lists whose hook its type has. An index below zero means not listed,
// so calling this twice adds nothing.
void Scene::list(Behaviour& b) {
  const TypeInfo& t = b.type();
  if (t.hasUpdate && b.mUpdateIndex < 0) {
    b.mUpdateIndex = static_cast<int>(mUpdate.size());
    mUpdate.push_back(&b);
  }
  if (t.hasFixedUpdate && b.mFixedIndex < 0) {
    b.mFixedIndex = static_cast<int>(mFixed.size());
    mFixed.push_back(&b);
  }
  if (t.hasLateUpdate && b.mLateIndex < 0) {
    b.mLateIndex = static_cast<int>(mLate.size());
    mLate.push_back(&b);
  }
}

void Scene::unlist(Behaviour& b) {
  auto drop = [&](std::vector<Behaviour*>& v, int& index) {
    if (index < 0) return;
    // Nulled rather than erased: a tick loop may be walking this vector, and erasing would shift
    // the others away from their stored indices.
    v[static_cast<size_t>(index)] = nullptr;
    index = -1;
    mListsDirty = true;
  };
  drop(mUpdate, b.mUpdateIndex);
  drop(mFixed, b.mFixedIndex);
  drop(mLate, b.mLateIndex);
}

// Closes the gaps while keeping call order. With A, null, C in a list, C's index goes from 2 to 1
// and the size becomes 2. It runs before a tick loop begins, not inside one.
void Scene::compactLists() {
  if (!mListsDirty) return;
  auto compact = [](std::vector<Behaviour*>& v, int Behaviour::*index) {
    size_t out = 0;
    for (Behaviour* b : v) {
      if (!b) continue;
      b->*index = static_cast<int>(out);
      v[out++] = b;
    }
    v.resize(out);
  };
  compact(mUpdate, &Behaviour::mUpdateIndex);
  compact(mFixed, &Behaviour::mFixedIndex);
  compact(mLate, &Behaviour::mLateIndex);
  mListsDirty = false;
}

void Scene::runFixedUpdate() {
  compactLists();
  // The count is taken up front, so a behaviour listed during the loop waits for the next run. The
  // entry is read afresh at each index, so one unlisted by an earlier call is skipped.
  for (size_t i = 0, n = mFixed.size(); i < n; ++i)
    if (Behaviour* b = mFixed[i]; b && b->mStarted) b->fixedUpdate();
}

void Scene::runStarts() {
  if (mStartQueue.empty()) return;
  std::vector<Behaviour*> batch;
  // Behaviours enabled from within a start() land in the now empty queue and wait for the next
  // call.
  batch.swap(mStartQueue);
  for (size_t i = 0; i < batch.size(); ++i) {
    Behaviour* b = batch[i];
    if (!b) continue;
    b->mStartQueued = false;
    // One that is disabled by now loses its place without being marked started, so
    // enableComponent() can queue it again later.
    if (!b->mStarted && b->isActiveAndEnabled() && !b->destroyPending()) {
      b->mStarted = true;
      b->start();
    }
  }
}

void Scene::runUpdate() {
  compactLists();
  for (size_t i = 0, n = mUpdate.size(); i < n; ++i)
    if (Behaviour* b = mUpdate[i]; b && b->mStarted) b->update();
}

void Scene::runLateUpdate() {
  compactLists();
  for (size_t i = 0, n = mLate.size(); i < n; ++i)
    if (Behaviour* b = mLate[i]; b && b->mStarted) b->lateUpdate();
}

// Systems of equal order keep the order they were added in: adding orders 0, 10, 5 runs as 0, 5,
// 10. Sorting moves only the unique pointers, so the raw pointers in the index stay valid.
void Scene::addSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
  mSystemIndex[type] = system.get();
  mSystems.push_back(std::move(system));
  std::stable_sort(mSystems.begin(), mSystems.end(),
                   [](auto& a, auto& b) { return a->order() < b->order(); });
}

void Scene::runSystemsFixedStep(float dt) {
  for (size_t i = 0; i < mSystems.size(); ++i) mSystems[i]->fixedStep(dt);
}
void Scene::runSystemsLateStep(float dt, float unscaledDt) {
  for (size_t i = 0; i < mSystems.size(); ++i) mSystems[i]->lateStep(dt, unscaledDt);
}
void Scene::runSystemsPreRender() {
  for (size_t i = 0; i < mSystems.size(); ++i) mSystems[i]->preRender();
}
void Scene::runSystemsEndFrame() {
  for (size_t i = 0; i < mSystems.size(); ++i) mSystems[i]->endFrame();
}

void Scene::broadcastFocus(bool focused) {
  std::vector<Behaviour*> all;
  findAll<Behaviour>(all);
  // A focus handler may destroy or disable behaviours further down the list, hence the refs and
  // the fresh check before each call.
  std::vector<Ref<Behaviour>> refs(all.begin(), all.end());
  for (auto& b : refs)
    if (b && b->isActiveAndEnabled()) b->onApplicationFocus(focused);
}

namespace {
// Recursion, not a stack of its own: searches run every frame (find<T>()),
// and a frame of steady play allocates nothing.
bool visitActiveFrom(SceneObject& o, const std::function<bool(SceneObject&)>& fn) {
  // True means carry on: an inactive object hides its whole subtree but does not end the search
  // among its siblings. False from fn ends the walk at every level.
  if (!o.activeInHierarchy()) return true;
  if (!fn(o)) return false;
  for (const auto& child : o.children())
    if (!visitActiveFrom(*child, fn)) return false;
  return true;
}

void visitAllFrom(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  fn(o);
  for (const auto& child : o.children()) visitAllFrom(*child, fn);
}
}  // namespace

void Scene::visitActive(const std::function<bool(SceneObject&)>& fn) const {
  for (const auto& root : mRoots)
    if (!visitActiveFrom(*root, fn)) return;
}

void Scene::visitAll(const std::function<void(SceneObject&)>& fn) const {
  for (const auto& root : mRoots) visitAllFrom(*root, fn);
}

size_t Scene::objectCount() const {
  size_t n = 0;
  visitAll([&](SceneObject&) { ++n; });
  return n;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  visitActive([&](SceneObject& o) {
    if (o.compareTag(tag)) found = &o;
    return found == nullptr;
  });
  return found;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  visitActive([&](SceneObject& o) {
    if (o.compareTag(tag)) out.push_back(&o);
    return true;
  });
}

SceneObject* Scene::findObject(std::string_view nameOrPath, bool includeInactive) const {
  // Any slash makes this a path, so an object whose own name contains one is not found by that
  // name. "/Level/Objectives/0" gives the root name "Level" and the rest "Objectives/0".
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view p = nameOrPath;
    if (p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view rootName = p.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    // Roots may share a name, so a failed lookup under one goes on to the next.
    for (auto& r : mRoots) {
      if (r->name() != rootName) continue;
      SceneObject* o = rest.empty() ? r.get() : r->findChild(rest);
      if (o && (includeInactive || o->activeInHierarchy())) return o;
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  if (includeInactive) {
    visitAll([&](SceneObject& o) {
      // visitAll() cannot be stopped early, so the test on found keeps the first match.
      if (!found && o.name() == nameOrPath) found = &o;
    });
  } else {
    visitActive([&](SceneObject& o) {
      if (o.name() == nameOrPath) found = &o;
      return found == nullptr;
    });
  }
  return found;
}

// Ends a subtree without freeing it. All components of an object are disabled before any of them
// gets onDestroy(), and parents go before children. The flags are cleared before each callback, so
// a second pass would not repeat them.
void Scene::teardown(SceneObject& o) {
  for (auto& c : o.mComponents) {
    if (c->mLive) disableComponent(*c);
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      mCtx.routines.stopAll(*b);
      mCtx.invokes.cancelAll(*b);
      if (b->mStartQueued) {
        // The queue holds raw pointers; a leftover entry would dangle once the behaviour is freed.
        // runStarts() skips the null.
        std::replace(mStartQueue.begin(), mStartQueue.end(), b, static_cast<Behaviour*>(nullptr));
        b->mStartQueued = false;
      }
    }
  }
  for (auto& c : o.mComponents)
    if (c->mAwoken) {
      c->mAwoken = false;
      c->onDestroy();
    }
  for (size_t i = 0; i < o.mChildren.size(); ++i) teardown(*o.mChildren[i]);
}

void Scene::destroyNow(SceneObject& o) {
  // Runs while the object is still linked in, so its callbacks can use its parent and scene. The
  // erase or reset afterwards frees it, and the reference is dead from then on.
  teardown(o);
  if (SceneObject* p = o.mParent) {
    auto& siblings = p->mChildren;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &o; });
    if (it != siblings.end()) siblings.erase(it);
  } else {
    releaseRoot(o).reset();
  }
}

void Scene::destroyNow(Component& c) {
  // Taken first, because the erase at the end frees the component.
  SceneObject& o = c.object();
  if (c.mLive) disableComponent(c);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    mCtx.routines.stopAll(*b);
    mCtx.invokes.cancelAll(*b);
    if (b->mStartQueued) {
      std::replace(mStartQueue.begin(), mStartQueue.end(), b, static_cast<Behaviour*>(nullptr));
      b->mStartQueued = false;
    }
  }
  if (c.mAwoken) {
    c.mAwoken = false;
    c.onDestroy();
  }
  auto& list = o.mComponents;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------------------
// World

World::World(Context& c) : ctx(c) {
  // Both first scenes are empty, so they are marked live directly instead of going through
  // activate().
  mPersistent = std::make_unique<Scene>(ctx, "persistent", -1);
  mPersistent->mLive = true;
  mActive = std::make_unique<Scene>(ctx, "empty", -1);
  mActive->mLive = true;
}

World::~World() {
  mQueued.reset();
  mActive.reset();
  mPersistent.reset();
}

World::SceneRange World::scenes() const {
  SceneRange out;
  out.items[out.count++] = mPersistent.get();
  if (mActive) out.items[out.count++] = mActive.get();
  return out;
}

void World::setActiveScene(std::unique_ptr<Scene> next,
                           const std::function<void(Scene&)>& afterActivate) {
  assert(next && "setActiveScene needs a scene");
  // Reset separately so that activeScene() is null while the old scene's callbacks run. Plain
  // assignment would install the new scene, not yet activated, before destroying the old one.
  mActive.reset();
  mActive = std::move(next);
  mActive->activate();
  if (afterActivate) afterActivate(*mActive);
}

void World::queueActiveScene(std::unique_ptr<Scene> next,
                             std::function<void(Scene&)> afterActivate) {
  // Replacing an earlier request destroys the scene it held. A null scene cancels the pending
  // swap.
  mQueued = std::move(next);
  mQueuedAfter = std::move(afterActivate);
}

// Changes the scene pointers, tick lists and start queues but not ownership; the caller must move
// the owning pointer. Moved behaviours go to the end of the target's lists.
void World::moveSubtree(SceneObject& root, Scene& target) {
  Scene& from = *root.mScene;
  if (&from == &target) return;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->mComponents) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b) continue;
      // Read before unlist(), which resets all three indices.
      bool listed = b->mUpdateIndex >= 0 || b->mFixedIndex >= 0 || b->mLateIndex >= 0;
      from.unlist(*b);
      if (listed) target.list(*b);
      if (b->mStartQueued) {
        std::replace(from.mStartQueue.begin(), from.mStartQueue.end(), b,
                     static_cast<Behaviour*>(nullptr));
        target.mStartQueue.push_back(b);
      }
    }
    o->mScene = &target;
    for (auto& ch : o->mChildren) stack.push_back(ch.get());
  }
}

void World::keepAcrossLoads(SceneObject& root) {
  if (root.parent()) {
    warnf("{}: only a root object can be kept across loads; it stays with its scene", root.path());
    return;
  }
  Scene& from = root.scene();
  if (&from == mPersistent.get()) return;
  // Held here between the two scenes: after the release neither root list owns the object until
  // adoptRoot() takes it.
  std::unique_ptr<SceneObject> owned = from.releaseRoot(root);
  moveSubtree(root, *mPersistent);
  mPersistent->adoptRoot(std::move(owned));
}

// Marks the whole subtree at once, so activation and pending starts pass it by for the rest of the
// frame, but queues only the top object. Destroying a child afterwards returns early, as it goes
// with its parent.
void World::destroy(SceneObject& object) {
  if (object.mDestroyPending) return;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->mDestroyPending = true;
    for (auto& c : o->mComponents) c->mDestroyPending = true;
    for (auto& ch : o->mChildren) stack.push_back(ch.get());
  }
  mDestroyObjects.push_back(object.handle());
}

void World::destroy(Component& component) {
  if (component.mDestroyPending) return;
  component.mDestroyPending = true;
  mDestroyComponents.push_back(component.handle());
}

void World::endFrame() {
  // onDestroy may destroy more; keep going until nothing is queued.
  while (!mDestroyObjects.empty() || !mDestroyComponents.empty()) {
    // Swapped out so that callbacks can queue more destroys while these are walked. Components go
    // before objects. Handles are used because an earlier destroy in the batch may have taken a
    // later target with it; one that no longer resolves is skipped.
    std::vector<ObjectHandle> comps, objs;
    comps.swap(mDestroyComponents);
    objs.swap(mDestroyObjects);
    for (ObjectHandle h : comps)
      if (auto* c = dynamic_cast<Component*>(Object::resolve(h))) c->scene().destroyNow(*c);
    for (ObjectHandle h : objs)
      if (auto* o = dynamic_cast<SceneObject*>(Object::resolve(h))) o->scene().destroyNow(*o);
  }
  if (mQueued) {
    // Both the callback and the scene are moved out before the swap, so a callback may queue
    // another swap; that one waits for the next endFrame().
    const auto after = std::exchange(mQueuedAfter, {});
    setActiveScene(std::move(mQueued), after);
  }
  // The range is taken after the swap, so a newly activated scene's systems get this call and the
  // old scene's do not.
  for (Scene* s : scenes()) s->runSystemsEndFrame();
}

SceneObject* World::findWithTag(std::string_view tag) const {
  for (Scene* s : scenes())
    if (SceneObject* o = s->findWithTag(tag)) return o;
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (Scene* s : scenes()) s->findAllWithTag(tag, out);
  return out;
}

SceneObject* World::findObject(std::string_view nameOrPath) const {
  for (Scene* s : scenes())
    if (SceneObject* o = s->findObject(nameOrPath)) return o;
  return nullptr;
}

void World::broadcastFocus(bool focused) {
  for (Scene* s : scenes()) s->broadcastFocus(focused);
}

// ---------------------------------------------------------------------------
// Context

Context::Context() = default;
Context::~Context() = default;

}  // namespace engine
