#include "engine/scene/instantiate.hpp"

#include "engine/core/log.hpp"

namespace engine::scene {

namespace {

bool hasBinding(const FieldType& t) {
  return t.kind == FieldKind::Binding ||
         (t.kind == FieldKind::List && t.element && hasBinding(*t.element));
}

// The child named `name` of `parent` (or the root of `scene`), if exactly one.
SceneObject* uniqueChild(const std::vector<std::unique_ptr<SceneObject>>& list,
                         std::string_view name, const std::string& where, std::string& error) {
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

// Replaces path strings in `v` by handles, guided by the field's type.
bool resolveValue(Value& v, const FieldType& t, SceneObject& owner, std::string& error) {
  switch (t.kind) {
    case FieldKind::ObjectRef: {
      auto* path = v.as<std::string>();
      if (!path) return true;  // null
      SceneObject* o = resolveObjectPath(*path, &owner, owner.scene(), error);
      if (!o) return false;
      v = o->handle();
      return true;
    }
    case FieldKind::ComponentRef: {
      auto* written = v.as<std::string>();  // "path" or "path#Type"
      if (!written) return true;
      std::string path = *written, typeName;
      if (auto hash = path.find('#'); hash != std::string::npos) {
        typeName = path.substr(hash + 1);
        path = path.substr(0, hash);
      }
      const TypeInfo* want = t.refType;
      if (!typeName.empty()) {
        const TypeInfo* named = Registry::instance().find(typeName);
        if (!named) {
          error = "unknown component type \"" + typeName + "\"";
          return false;
        }
        if (want && !named->isA(*want)) {
          error = typeName + " is not a " + want->name;
          return false;
        }
        want = named;
      }
      SceneObject* o = resolveObjectPath(path.empty() ? "." : path, &owner, owner.scene(), error);
      if (!o) return false;
      for (auto& c : o->components())
        if (!want || c->type().isA(*want)) {
          v = c->handle();
          return true;
        }
      error = o->path() + " has no " + (want ? want->name : std::string("component"));
      return false;
    }
    case FieldKind::Binding: {
      auto* b = v.as<BindingValue>();
      if (!b || b->targetPath.empty()) return true;
      SceneObject* o = resolveObjectPath(b->targetPath, &owner, owner.scene(), error);
      if (!o) return false;
      b->target = o->handle();
      b->targetPath.clear();
      return true;
    }
    case FieldKind::List: {
      auto* l = v.as<ValueList>();
      if (!l) return true;
      for (size_t i = 0; i < l->size(); ++i) {
        if (!resolveValue((*l)[i], *t.element, owner, error)) {
          error = "[" + std::to_string(i) + "]: " + error;
          return false;
        }
      }
      return true;
    }
    default: return true;
  }
}

// Checks the bindings inside a field's value, now that every object exists.
std::string checkBindings(const Value& v, const FieldType& t) {
  if (t.kind == FieldKind::Binding) {
    MethodBinding b;
    if (std::string err = FieldTraits<MethodBinding>::fromValue(v, b); !err.empty()) return err;
    return b.check();
  }
  if (t.kind == FieldKind::List)
    if (auto* l = v.as<ValueList>())
      for (size_t i = 0; i < l->size(); ++i)
        if (std::string err = checkBindings((*l)[i], *t.element); !err.empty())
          return "[" + std::to_string(i) + "]: " + err;
  return "";
}

}  // namespace

SceneObject* resolveObjectPath(std::string_view path, SceneObject* from, const Scene& scene,
                               std::string& error) {
  if (path.empty()) {
    error = "an empty path";
    return nullptr;
  }
  SceneObject* at = path.front() == '/' ? nullptr : from;
  bool atTop = path.front() == '/';
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty() && part != ".") {
      if (part == "..") {
        if (!at) {
          error = "\"" + std::string(path) + "\" climbs above the top of the scene";
          return nullptr;
        }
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

struct Instantiator::Pending {
  Ref<Component> component;
  const FieldDesc* field;
};

Instantiator::Instantiator(const std::vector<ObjectDesc>& roots, Scene& scene, SceneObject* parent,
                           LoadErrors& errors)
    : mScene(scene), mErrors(errors) {
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) mStack.push_back({&*it, parent, true});
  for (const ObjectDesc& r : roots) mTotal += r.countObjects();
}

Instantiator::~Instantiator() = default;

float Instantiator::progress() const {
  if (mDone) return 1;
  return mTotal == 0 ? 0.9f : 0.9f * static_cast<float>(mCreated) / static_cast<float>(mTotal);
}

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
    if (!resolveValue(v, p->field->field->type, c->object(), err) ||
        !(err = p->field->field->set(*c, v)).empty()) {
      mErrors.add(*p->field->file, p->field->jsonPath, err);
      mFailed = true;
    }
  }
  // Bindings are checked once every reference is in place: the target's
  // components must all exist.
  for (auto& p : mPending) {
    Component* c = p->component.get();
    if (!c || !hasBinding(p->field->field->type)) continue;
    if (std::string err = checkBindings(p->field->field->get(*c), p->field->field->type);
        !err.empty()) {
      mErrors.add(*p->field->file, p->field->jsonPath, err);
      mFailed = true;
    }
  }
  mPending.clear();
}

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
  std::vector<ObjectDesc> roots{prefab.desc};
  Instantiator inst(roots, scene, parent, errors);
  inst.run();
  SceneObject* root = inst.roots().empty() ? nullptr : inst.roots().front();
  if (inst.failed() || !root) {
    errorf("prefab \"{}\" not instantiated:\n{}", prefab.path(), errors.text());
    if (root) {
      Scene::Suspend quiet(scene);
      root->setActive(false);
      scene.ctx().world.destroy(*root);
    }
    return nullptr;
  }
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
