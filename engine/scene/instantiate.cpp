/*
 * Builds scene objects from parsed descriptions in two passes. Instantiator walks the object tree
 * with an explicit stack, so the work can be cut into steps; plain fields are set as each
 * component is made, while path fields wait in a list until the stack is empty. Those are then
 * resolved through resolveObjectPath, as seen from the object that owns the field. Errors are
 * collected rather than ending the build, so a caller must ask failed() and discard the result
 * itself, as buildPrefab does.
 */
#include "engine/scene/instantiate.hpp"

#include "engine/core/log.hpp"

namespace engine::scene {

namespace {

// The child named `name` of `parent` (or the root of `scene`), if exactly one.
SceneObject* uniqueChild(const std::vector<std::unique_ptr<SceneObject>>& list,
                         std::string_view name, const std::string& where, std::string& error) {
  // Counting goes on past the first match so that a shared name is refused with its count instead
  // of silently picking one object.
  SceneObject* found = nullptr;
  int matches = 0;
  for (auto& c : list)
    if (c->name() == name) {
      found = c.get();
      ++matches;
    }
  if (matches == 1) return found;
  error = matches == 0 ? "no object \"" + std::string(name) + "\" under " + where
                       : "\"" + std::string(name) + "\" is ambiguous under " + where + " (" +
                             std::to_string(matches) + " objects with that name)";
  return nullptr;
}

// Paths seen from a field's owner, in its scene: what the field kinds'
// `resolve` asks for.
class OwnerPaths : public PathResolver {
 public:
  explicit OwnerPaths(SceneObject& owner) : mOwner(owner) {}

  ObjectHandle object(std::string_view path, std::string& error) const override {
    SceneObject* o = resolveObjectPath(path, &mOwner, mOwner.scene(), error);
    return o ? o->handle() : ObjectHandle{};
  }

  // A given type name must fit `want` and then replaces it, so the narrower type drives the
  // search. With neither, the first component of any type matches.
  ObjectHandle component(std::string_view path, std::string_view typeName, const TypeInfo* want,
                         std::string& error) const override {
    if (!typeName.empty()) {
      const TypeInfo* named = Registry::instance().find(typeName);
      if (!named) {
        error = "unknown component type \"" + std::string(typeName) + "\"";
        return {};
      }
      if (want && !named->isA(*want)) {
        error = std::string(typeName) + " is not a " + want->name;
        return {};
      }
      want = named;
    }
    SceneObject* o = resolveObjectPath(path, &mOwner, mOwner.scene(), error);
    if (!o) return {};
    for (auto& c : o->components())
      if (!want || c->type().isA(*want)) return c->handle();
    error = o->path() + " has no " + (want ? want->name : std::string("component"));
    return {};
  }

 private:
  SceneObject& mOwner;
};

}  // namespace

SceneObject* resolveObjectPath(std::string_view path, SceneObject* from, const Scene& scene,
                               std::string& error) {
  if (path.empty()) {
    error = "an empty path";
    return nullptr;
  }
  SceneObject* at = path.front() == '/' ? nullptr : from;
  // A null `at` can mean the scene's top, where the next name is looked up among the roots, or a
  // missing starting object, which is an error. This flag tells the two apart.
  bool atTop = path.front() == '/';
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Empty parts and "." are skipped, so "hands//left/" reads like "hands/left", and "/" alone
    // ends without an object and fails below.
    if (!part.empty() && part != ".") {
      if (part == "..") {
        if (!at) {
          error = "\"" + std::string(path) + "\" climbs above the top of the scene";
          return nullptr;
        }
        // From a root object this reaches the top: "../Sky" from the root "Level" finds the root
        // "Sky", while "../../Sky" fails at its second "..".
        at = at->parent();
        atTop = at == nullptr;
      } else if (atTop) {
        at = uniqueChild(scene.roots(), part, "the scene's top", error);
        atTop = false;
        if (!at) return nullptr;
      } else {
        if (!at) {
          error = "\"" + std::string(path) + "\" has no starting object";
          return nullptr;
        }
        at = uniqueChild(at->children(), part, at->path(), error);
        if (!at) return nullptr;
      }
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (!at) error = "\"" + std::string(path) + "\" names the top of the scene, not an object";
  return at;
}

// `field` points into the caller's descriptions, which must stay alive and unmoved until
// resolveAll() has run.
struct Instantiator::Pending {
  Ref<Component> component;
  const FieldDesc* field;
};

Instantiator::Instantiator(const std::vector<ObjectDesc>& roots, Scene& scene, SceneObject* parent,
                           LoadErrors& errors)
    : mScene(scene), mErrors(errors) {
  // Pushed in reverse so that popping from the back follows the written order, depth first: A with
  // children A1 and A2, then B, is created as A, A1, A2, B.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) mStack.push_back({&*it, parent, true});
  for (const ObjectDesc& r : roots) mTotal += r.countObjects();
}

Instantiator::~Instantiator() = default;

// Creation fills the first 0.9 and the rest waits for the references: 50 of 200 objects give
// 0.225.
float Instantiator::progress() const {
  if (mDone) return 1;
  return mTotal == 0 ? 0.9f : 0.9f * static_cast<float>(mCreated) / static_cast<float>(mTotal);
}

// createNext() fills both lists together, so one index means the same root in each. The
// descriptions must still exist here.
std::vector<SceneObject*> Instantiator::keptRoots() const {
  std::vector<SceneObject*> out;
  for (size_t i = 0; i < mRoots.size() && i < mRootDescs.size(); ++i)
    if (mRootDescs[i]->keepAcrossLoads) out.push_back(mRoots[i]);
  return out;
}

void Instantiator::createNext() {
  Frame f = mStack.back();
  mStack.pop_back();
  const ObjectDesc& d = *f.desc;
  SceneObject& o = mScene.createObject(d.name, f.parent);
  ++mCreated;
  if (f.root) {
    mRoots.push_back(&o);
    mRootDescs.push_back(&d);
  }
  o.setTag(d.tag);
  o.setLayer(d.layer);
  o.setActive(d.active);
  Transform& t = o.transform();
  t.setLocalPosition(d.position);
  t.setLocalRotation(d.rotation);
  t.setLocalScale(d.scale);
  for (const ComponentDesc& cd : d.components) {
    Component* c = o.addComponent(*cd.type);
    if (!c) {
      mErrors.add(*cd.file, cd.jsonPath, cd.type->name + " cannot be created");
      mFailed = true;
      continue;
    }
    c->setEnabled(cd.enabled);
    for (const FieldDesc& fd : cd.fields) {
      // The path may name an object that is not created yet, such as a later sibling, so the field
      // waits for resolveAll().
      if (needsResolve(fd.field->type)) {
        mPending.push_back(std::make_unique<Pending>(Pending{Ref<Component>(c), &fd}));
        continue;
      }
      if (std::string err = fd.field->set(*c, fd.value); !err.empty()) {
        mErrors.add(*fd.file, fd.jsonPath, err);
        mFailed = true;
      }
    }
  }
  for (auto it = d.children.rbegin(); it != d.children.rend(); ++it)
    mStack.push_back({&*it, &o, false});
}

void Instantiator::resolveAll() {
  for (auto& p : mPending) {
    Component* c = p->component.get();
    if (!c) continue;
    Value v = p->field->value;
    std::string err;
    const FieldType& type = p->field->field->type;
    // A failed resolve leaves its reason in `err` and skips the set; otherwise `err` takes the
    // result of set, where empty means success.
    if (!fieldKind(type.kind).resolve(v, type, OwnerPaths(c->object()), err) ||
        !(err = p->field->field->set(*c, v)).empty()) {
      mErrors.add(*p->field->file, p->field->jsonPath, err);
      mFailed = true;
    }
  }
  // Bindings are checked once every reference is in place: the target's
  // components must all exist.
  for (auto& p : mPending) {
    Component* c = p->component.get();
    const FieldType& type = p->field->field->type;
    const auto check = fieldKind(type.kind).check;
    if (!c || !check) continue;
    // Read back from the component, because the description still holds the unresolved path.
    if (std::string err = check(p->field->field->get(*c), type); !err.empty()) {
      mErrors.add(*p->field->file, p->field->jsonPath, err);
      mFailed = true;
    }
  }
  mPending.clear();
}

// The budget limits creation only: the call that creates the last object also resolves all
// references, however many there are.
bool Instantiator::step(size_t budget) {
  if (mDone) return true;
  Scene::Suspend quiet(mScene);
  for (size_t n = 0; n < budget && !mStack.empty(); ++n) createNext();
  if (!mStack.empty()) return false;
  resolveAll();
  mDone = true;
  return true;
}

bool Instantiator::run() {
  while (!step(SIZE_MAX)) {
  }
  return !mFailed;
}

namespace {
SceneObject* buildPrefab(const Prefab& prefab, Scene& scene, SceneObject* parent,
                         const Placement* pose) {
  LoadErrors errors;
  // Must be declared before `inst`, whose frames and pending fields point into this copy.
  std::vector<ObjectDesc> roots{prefab.desc};
  Instantiator inst(roots, scene, parent, errors);
  inst.run();
  SceneObject* root = inst.roots().empty() ? nullptr : inst.roots().front();
  if (inst.failed() || !root) {
    errorf("prefab \"{}\" not instantiated:\n{}", prefab.path(), errors.text());
    // A failed build has already put objects into the scene, so they are taken out again through
    // their root.
    if (root) {
      Scene::Suspend quiet(scene);
      root->setActive(false);
      scene.ctx().world.destroy(*root);
    }
    return nullptr;
  }
  // Placed before activation, so that the callbacks it triggers see the final pose.
  if (pose) root->transform().setPositionAndRotation(pose->position, pose->rotation);
  scene.activateSubtree(*root);
  return root;
}
}  // namespace

SceneObject* instantiatePrefab(const Prefab& prefab, Scene& scene, SceneObject* parent) {
  return buildPrefab(prefab, scene, parent, nullptr);
}

SceneObject* instantiatePrefab(const Prefab& prefab, Scene& scene, const Vec3& position,
                               const Quat& rotation, SceneObject* parent) {
  Placement pose{position, rotation};
  return buildPrefab(prefab, scene, parent, &pose);
}

}  // namespace engine::scene
