// The structure walk of scene and prefab files: the scene, its objects, their
// components and fields, prefab instances and their overrides. Each object
// key is read through its row of a key -> handler table (the same table
// makes the "expected one of: ..." of an unknown key); field values are read
// through the field-kind table (engine/core/field_kinds.hpp).
#include "engine/scene/scene_reader.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/field_kinds.hpp"

namespace engine::scene {

using data::Node;
using data::Reader;

// Counts the object itself plus its whole subtree: an object with two childless children gives 3.
size_t ObjectDesc::countObjects() const {
  size_t n = 1;
  for (const ObjectDesc& c : children) n += c.countObjects();
  return n;
}

size_t SceneDesc::countObjects() const {
  size_t n = 0;
  for (const ObjectDesc& r : roots) n += r.countObjects();
  return n;
}

namespace {

// Prefab instances inside prefabs; deeper is a prefab that contains itself.
constexpr int kMaxPrefabDepth = 16;
// Levels of "children" one file may nest (the walk recurses per level).
constexpr int kMaxObjectDepth = 32;

// Layers from the build list; assets through the asset library.
class SceneContext : public FieldContext {
 public:
  SceneContext(const Project& p, AssetLibrary& assets) : mProject(p), mAssets(assets) {}
  std::optional<int> layer(std::string_view name) const override { return mProject.layer(name); }
  AssetLoad loadAsset(std::string_view kind, std::string_view path) const override {
    return mAssets.load(kind, path);
  }

 private:
  const Project& mProject;
  AssetLibrary& mAssets;
};

// Carries the state of one file's walk. object() reads its keys through kObjectKeys, whose
// handlers call back into component(), object() and applyOverride(), so the recursion runs through
// the table. A prefab instance gets a Walk and a Reader of its own, because its errors belong to
// another file. The references must outlive the walk.
class Walk {
 public:
  Walk(const Project& project, Reader& r, const FieldContext& ctx, int prefabDepth)
      : project(project),
        r(r),
        ctx(ctx),
        file(std::make_shared<const std::string>(r.file())),
        prefabDepth(prefabDepth) {}

  // False when the object was refused (its errors are in the list).
  bool object(const Node& j, ObjectDesc& out);
  // Like object(), returns false once an error is recorded, and the caller then leaves the
  // component out.
  bool component(const Node& j, ComponentDesc& out);
  void fields(const Node& j, const TypeInfo& type, std::vector<FieldDesc>& out);
  void applyOverride(const Node& j, ObjectDesc& root);

  const Project& project;
  Reader& r;
  const FieldContext& ctx;
  // One shared string, handed to each description read from this file, so they need no copies of
  // the name.
  FileName file;
  // How many prefabs enclose what is being read; 0 for the objects of a scene file.
  int prefabDepth;
  // Counted per Walk, so a prefab's own nesting starts again at 0.
  int objectDepth = 0;
  // Set only for a scene's top walk. The walks inside prefabs leave it empty, so an instance
  // counts as one object, as it does in countObjects(const Node&).
  std::function<void()> onObjectRead;
};

// What an object key's handler reads into.
struct ObjectRead {
  Walk& walk;
  ObjectDesc& out;
  bool fromPrefab;
};

// The '/' ban keeps override paths unambiguous: overrideTarget() splits at every slash, so an
// object named "a/b" could not be reached.
void readName(Reader& r, const Node& v, ObjectRead& o) {
  if (!v.isString() || v.asString().empty()) r.failExpected("a non-empty name", v);
  if (v.asString().find('/') != std::string::npos) r.fail("a name cannot hold '/', paths use it");
  o.out.name = v.asString();
}

// Writes three floats starting at x, which relies on y and z following it directly in memory.
void readPosition(Reader& r, const Node& v, ObjectRead& o) { r.numbers(v, 3, &o.out.position.x); }

// A single number scales all axes alike: 2 becomes (2, 2, 2). Otherwise a list of three is
// expected.
void readScale(Reader& r, const Node& v, ObjectRead& o) {
  if (v.isNumber()) {
    const double d = v.asNumber();
    if (!std::isfinite(d)) r.fail("expected a finite scale");
    o.out.scale = Vec3(static_cast<float>(d));
    return;
  }
  r.numbers(v, 3, &o.out.scale.x);
}

// Appends to what is already there, so the components of a prefab instance come on top of those
// its prefab brought.
void readComponents(Reader& r, const Node& v, ObjectRead& o) {
  r.expectList(v, "a list of components");
  for (size_t i = 0; i < v.size(); ++i) {
    Reader::Seg s(r, i);
    ComponentDesc c;
    // A refused component is dropped but the loop goes on, so one read reports the errors of the
    // whole list.
    if (o.walk.component(v[i], c)) o.out.components.push_back(std::move(c));
  }
}

void readChildren(Reader& r, const Node& v, ObjectRead& o) {
  r.expectList(v, "a list of objects");
  for (size_t i = 0; i < v.size(); ++i) {
    Reader::Seg s(r, i);
    ObjectDesc child;
    if (o.walk.object(v[i], child)) o.out.children.push_back(std::move(child));
  }
}

void readOverrides(Reader& r, const Node& v, ObjectRead& o) {
  if (!o.fromPrefab)
    r.fail("\"overrides\" only apply to a prefab instance (this object has no \"prefab\")");
  r.expectList(v, "a list of overrides");
  for (size_t i = 0; i < v.size(); ++i) {
    Reader::Seg s(r, i);
    // Each override is a part of its own: a failure ends that override, and the next one is still
    // read.
    r.part([&] { o.walk.applyOverride(v[i], o.out); });
  }
}

// clang-format off
constexpr Reader::Key<ObjectRead> kObjectKeys[] = {
    {"name", readName},
    {"tag", [](Reader& r, const Node& v, ObjectRead& o) {
       if (!v.isString()) r.failExpected("a tag string", v);
       o.out.tag = v.asString(); }},
    {"layer", [](Reader& r, const Node& v, ObjectRead& o) {
       o.out.layer = readLayer(r, v, o.walk.ctx); }},
    {"active", [](Reader& r, const Node& v, ObjectRead& o) { o.out.active = r.boolean(v); }},
    {"keepAcrossLoads", [](Reader& r, const Node& v, ObjectRead& o) {
       o.out.keepAcrossLoads = r.boolean(v); }},
    {"position", readPosition},
    {"rotation", [](Reader& r, const Node& v, ObjectRead& o) {
       o.out.rotation = kinds::readRotation(r, v); }},
    {"scale", readScale},
    {"components", readComponents},
    {"children", readChildren},
    {"prefab", nullptr},  // read first, by Walk::object
    {"overrides", readOverrides},
    {"comment", nullptr},
};
// clang-format on

// The keys an override may set on an object of the prefab.
bool isObjectKeyOverride(std::string_view key) {
  // Each name here needs a row with a handler in kObjectKeys, since applyOverride() calls that
  // handler without testing it for nullptr. Keys that add components or children are not in the
  // list, so an override cannot grow the tree it points into.
  for (std::string_view k : {"active", "tag", "layer", "position", "rotation", "scale", "name"})
    if (key == k) return true;
  return false;
}

bool Walk::object(const Node& j, ObjectDesc& out) {
  if (!j.isObject()) {
    r.error("expected an object, got " + j.describe());
    return false;
  }
  // Reported before the depth check, so an object refused for its depth still moves the progress
  // on.
  if (onObjectRead) onObjectRead();
  // A root enters at depth 0, so a root with 31 levels below it passes and the 32nd level is
  // refused.
  if (objectDepth >= kMaxObjectDepth) {
    r.error(fmt::format("objects nested deeper than {} levels of children", kMaxObjectDepth));
    return false;
  }
  // Lowers the depth again on each of the returns below.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(++d) {}
    ~Level() { --depth; }
  } level(objectDepth);
  out.file = file;
  out.jsonPath = r.path();
  // Handlers record their errors and the read goes on. Comparing the count at the end refuses the
  // object if anything in it, a child included, added an error.
  const size_t before = r.errorCount();
  bool fromPrefab = false;
  // The prefab has to be expanded before the other keys, wherever it stands in the file, because
  // they are laid over its result.
  if (const Node p = j.find("prefab")) {
    Reader::Seg s(r, "prefab");
    const Project::Template* t = p.isString() ? project.prefabTemplate(p.asString()) : nullptr;
    if (!p.isString()) {
      r.error("expected a prefab name, got " + p.describe());
      return false;
    }
    if (!t) {
      r.error("unknown prefab " + p.describe());
      return false;
    }
    // The limit is what ends a prefab that contains itself: the walk at depth 16 refuses to open
    // another one, and the error then refuses each instance around it.
    if (prefabDepth >= kMaxPrefabDepth) {
      r.error("prefabs nest too deep (a prefab that contains itself?)");
      return false;
    }
    // Errors inside the prefab name the prefab's file and its place there, but land in the same
    // list.
    Reader inner(t->file, r.errors(), t->jsonPath);
    Walk walk(project, inner, ctx, prefabDepth + 1);
    // Set before the walk, so a prefab without a "name" key still passes the check for an empty
    // name. A name in the prefab or in the instance replaces it.
    out.name = t->name;
    if (!walk.object(t->value, out)) return false;
    // The inner walk marked the object with the prefab's file and path. The instance is the user's
    // place to look, so both are set back; the components and children from the prefab keep
    // theirs.
    out.file = file;
    // The "prefab" segment is still on the path here and is cut off to leave the path of the
    // instance.
    out.jsonPath = r.path().substr(0, s.pathLength());
    fromPrefab = true;
  }
  // Reads into the same description the prefab filled: a position given here replaces the
  // prefab's, while components and children are added to it.
  ObjectRead read{*this, out, fromPrefab};
  r.readKeys<ObjectRead>(j, kObjectKeys, read, "an object");
  if (r.errorCount() != before) return false;
  if (out.name.empty()) {
    r.error("an object needs a \"name\"");
    return false;
  }
  return true;
}

bool Walk::component(const Node& j, ComponentDesc& out) {
  if (!j.isObject()) {
    r.error("expected a component {\"type\": ..., \"fields\": {...}}, got " + j.describe());
    return false;
  }
  out.file = file;
  out.jsonPath = r.path();
  const size_t before = r.errorCount();
  const Node typeName = j.find("type");
  if (!typeName || !typeName.isString()) {
    r.error("expected a \"type\" naming a component");
    return false;
  }
  const TypeInfo* type = Registry::instance().find(typeName.asString());
  {
    // The segment lives only in this block, so errors about the name point at "type" while those
    // of the keys below do not.
    Reader::Seg s(r, "type");
    if (!type || !type->explicitlyRegistered) {
      r.error("unknown component type " + typeName.describe());
      return false;
    }
    // A type without a create function is known to the registry but cannot be instantiated.
    if (!type->create) {
      r.error(type->name + " cannot be added to an object (it is abstract)");
      return false;
    }
  }
  out.type = type;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.keyAt(i);
    if (key == "type" || key == "comment") continue;
    Reader::Seg s(r, key);
    // One bad key does not hide the errors of the others; the component is still refused at the
    // end.
    r.part([&] {
      if (key == "enabled")
        out.enabled = r.boolean(j.valueAt(i));
      else if (key == "fields")
        fields(j.valueAt(i), *type, out.fields);
      else
        r.fail(fmt::format(
            "unknown key \"{}\" of a component (expected one of: type, enabled, fields)", key));
    });
  }
  return r.errorCount() == before;
}

// Serves a component's own fields and also overrides, where `out` already holds the prefab's
// values. With speed 2 from the prefab and 5 from the override, the one entry is replaced and
// holds 5.
void Walk::fields(const Node& j, const TypeInfo& type, std::vector<FieldDesc>& out) {
  r.expectObject(j, "an object of fields");
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.keyAt(i);
    Reader::Seg s(r, key);
    r.part([&] {
      const FieldInfo* f = type.findField(key);
      if (!f) {
        // Lists the type's fields in the message, so a misspelt name can be corrected from the
        // error alone.
        std::string names;
        for (const FieldInfo* fi : type.allFields())
          names += (names.empty() ? "" : ", ") + fi->name;
        r.fail(fmt::format("unknown field \"{}\" of {}{}", key, type.name,
                           names.empty() ? " (it has none)" : " (fields: " + names + ")"));
      }
      // Keeps the file and path of the value itself, so a replaced entry points at the override
      // and no longer at the prefab.
      FieldDesc fd{f, fieldKind(f->type.kind).read(r, j.valueAt(i), f->type, ctx), file, r.path()};
      // A later value of the same field (an override) replaces the earlier one.
      auto same =
          std::find_if(out.begin(), out.end(), [&](const FieldDesc& d) { return d.field == f; });
      if (same != out.end())
        *same = std::move(fd);
      else
        out.push_back(std::move(fd));
    });
  }
}

// The object of the prefab at a path relative to its root ("Hinge/Pin").
ObjectDesc& overrideTarget(Reader& r, const Node& path, ObjectDesc& root) {
  if (!path.isString()) r.failExpected("a path inside the prefab", path);
  ObjectDesc* target = &root;
  const std::string& rest = path.asString();
  size_t start = 0;
  // For "Hinge/Pin" the first turn takes "Hinge" and sets start to 6, the second takes "Pin" and
  // breaks. The <= lets an empty path, or one ending in '/', make a turn with an empty part.
  while (start <= rest.size()) {
    const size_t slash = rest.find('/', start);
    const std::string part =
        rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty parts and "." stay on the current object, so "" and "." both mean the prefab's root.
    if (!part.empty() && part != ".") {
      ObjectDesc* next = nullptr;
      int matches = 0;
      // Goes through all children instead of stopping at the first match, because siblings may
      // share a name and such a path is refused.
      for (ObjectDesc& c : target->children)
        if (c.name == part) next = &c, ++matches;
      // fail() leaves the function; `next` is null in this case and must not become the target.
      if (matches == 0) r.fail("the prefab has no object \"" + part + "\" here");
      if (matches > 1)
        r.fail(fmt::format("\"{}\" is ambiguous in the prefab ({} objects with that name)", part,
                           matches));
      target = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return *target;
}

// One override of a prefab instance: an object by relative path, its flags,
// its transform, or the fields of one of its components.
void Walk::applyOverride(const Node& j, ObjectDesc& root) {
  if (!j.isObject())
    r.failExpected("an override {\"path\": ..., \"component\": ..., \"fields\": {...}}", j);
  // target and comp point into the vectors of the prefab's tree. They stay valid because an
  // override changes objects and appends fields, but adds no object or component.
  ObjectDesc* target = &root;
  // Path, component and index are looked up before the loop, so the order of keys in the file does
  // not matter.
  if (const Node p = j.find("path")) {
    Reader::Seg s(r, "path");
    target = &overrideTarget(r, p, root);
  }
  ComponentDesc* comp = nullptr;
  if (const Node c = j.find("component")) {
    Reader::Seg s(r, "component");
    const TypeInfo* type = c.isString() ? Registry::instance().find(c.asString()) : nullptr;
    if (!type) r.fail("unknown component type " + c.describe());
    // Counts from 0 among the components of exactly this type; without an "index" the first one is
    // meant.
    size_t index = 0;
    if (const Node ix = j.find("index"); ix && ix.isInteger() && ix.asInteger() >= 0)
      index = static_cast<size_t>(ix.asInteger());
    size_t seen = 0;
    // seen grows only on a type match. With index 1 and two matching components, the first
    // compares 0 and the second compares 1 and is taken.
    for (ComponentDesc& cd : target->components)
      if (cd.type == type && seen++ == index) comp = &cd;
    if (!comp)
      r.fail(fmt::format("the prefab's object \"{}\" has no {}{}", target->name, type->name,
                         index ? " number " + std::to_string(index) : std::string()));
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.keyAt(i);
    if (key == "path" || key == "component" || key == "index" || key == "comment") continue;
    Reader::Seg s(r, key);
    r.part([&] {
      const Node v = j.valueAt(i);
      if (key == "fields") {
        if (!comp) r.fail("\"fields\" need a \"component\"");
        fields(v, *comp->type, comp->fields);
      } else if (key == "enabled") {
        if (!comp || !v.isBool()) r.fail("\"enabled\" needs a \"component\" and true or false");
        comp->enabled = v.asBool();
      } else if (isObjectKeyOverride(key)) {
        // Uses the object's own handlers, so an override obeys the same rules, such as no '/' in a
        // name. fromPrefab can be false because "overrides" is not among the keys let through.
        ObjectRead read{*this, *target, false};
        for (const Reader::Key<ObjectRead>& k : kObjectKeys)
          if (k.key == key) k.read(r, v, read);
      } else {
        r.fail(fmt::format(
            "unknown key \"{}\" of an override (expected one of: path, component, index, fields, "
            "enabled, active, tag, layer, position, rotation, scale, name)",
            key));
      }
    });
  }
}

// Counts the entries written in the file, before any is read, as the total for the progress. A
// prefab instance counts once, whatever the prefab holds.
size_t countObjects(const Node& list) {
  size_t n = 0;
  if (!list.isList()) return 0;
  for (size_t i = 0; i < list.size(); ++i) {
    ++n;
    if (const Node c = list[i].find("children")) n += countObjects(c);
  }
  return n;
}

// Only remembers the "objects" node. The objects are walked after all the scene's keys are read,
// once the context and the total exist.
struct SceneRead {
  SceneDesc& desc;
  Node objects;
};

// clang-format off
constexpr Reader::Key<SceneRead> kSceneKeys[] = {
    {"format", [](Reader& r, const Node& v, SceneRead&) {
       if (!v.isInteger() || v.asInteger() != 1) r.failExpected("format 1", v); }},
    {"name", [](Reader& r, const Node& v, SceneRead& s) {
       if (!v.isString()) r.failExpected("a scene name", v);
       s.desc.name = v.asString(); }},
    {"objects", [](Reader&, const Node& v, SceneRead& s) { s.objects = v; }},
    {"comment", nullptr},
};
// clang-format on

}  // namespace

bool SceneReader::readScene(std::string_view text, const std::string& fileName, SceneDesc& out,
                            LoadErrors& errors, const std::function<void(float)>& progress) const {
  // The list may already hold errors of earlier reads, so only growth beyond this count refuses
  // the scene.
  const size_t before = errors.list.size();
  Reader r(fileName, errors);
  data::Document doc;
  if (!r.parse(text, doc)) return false;
  const Node root = doc.root();
  if (!root.isObject()) {
    r.error("expected a scene object {\"format\": 1, \"name\": ..., \"objects\": [...]}");
    return false;
  }
  // Filled locally and moved out at the very end, so `out` is untouched when the read fails.
  SceneDesc desc;
  desc.file = fileName;
  SceneRead scene{desc, {}};
  r.readKeys<SceneRead>(root, kSceneKeys, scene, "a scene");
  if (!scene.objects || !scene.objects.isList()) {
    r.error("expected \"objects\": a list of objects");
    return false;
  }
  SceneContext ctx(mProject, mAssets);
  Walk walk(mProject, r, ctx, 0);
  // Two roots, one with three children, give a total of 5, so each object read adds 0.2. The
  // minimum of 1 keeps the divisor above zero.
  size_t total = std::max<size_t>(1, countObjects(scene.objects)), read = 0;
  if (progress)
    walk.onObjectRead = [&] { progress(static_cast<float>(++read) / static_cast<float>(total)); };
  Reader::Seg s(r, "objects");
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    Reader::Seg si(r, i);
    ObjectDesc o;
    if (walk.object(scene.objects[i], o)) desc.roots.push_back(std::move(o));
  }
  // Also catches errors in the scene's own keys, which did not stop the objects from being read.
  if (errors.list.size() != before) return false;
  out = std::move(desc);
  return true;
}

bool SceneReader::readPrefab(std::string_view name, ObjectDesc& out, LoadErrors& errors) const {
  const Project::Template* t = mProject.prefabTemplate(name);
  if (!t) {
    errors.add("prefabs", "/", "unknown prefab \"" + std::string(name) + "\"");
    return false;
  }
  const size_t before = errors.list.size();
  Reader r(t->file, errors, t->jsonPath);
  SceneContext ctx(mProject, mAssets);
  // Starts at depth 1, because the prefab itself is already the first level.
  Walk walk(mProject, r, ctx, 1);
  ObjectDesc o;
  o.name = t->name;
  if (!walk.object(t->value, o) || errors.list.size() != before) return false;
  out = std::move(o);
  return true;
}

}  // namespace engine::scene
