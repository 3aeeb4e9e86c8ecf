#include "engine/scene/scene_reader.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/nesting.hpp"

namespace engine::scene {

// Ordered: objects iterate in file order (errors come in file order) and the
// small flat maps parse faster than std::map.
using json = nlohmann::ordered_json;

struct Project::Template {
  json value;
  std::string file;
  std::string jsonPath;
};

// ---------------------------------------------------------------------------
// Errors

std::string LoadError::text() const { return file + ": " + jsonPath + ": " + message; }

void LoadErrors::add(std::string file, std::string jsonPath, std::string message) {
  list.push_back(
      {std::move(file), jsonPath.empty() ? "/" : std::move(jsonPath), std::move(message)});
}

std::string LoadErrors::text() const {
  std::string out;
  for (const LoadError& e : list) out += (out.empty() ? "" : "\n") + e.text();
  return out;
}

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

constexpr int kMaxPrefabDepth = 16;
// Levels of "children" one file may nest (the reader recurses per level).
constexpr int kMaxObjectDepth = 32;

// What a JSON value looks like, short, for "expected ..., got ..." messages.
std::string shown(const json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Parses JSON text; a syntax error names its line and column.
bool parseJson(std::string_view text, const std::string& file, json& out, LoadErrors& errors) {
  if (Nesting n = jsonNesting(text); n.tooDeep()) {
    errors.add(file, "line " + std::to_string(n.tooDeepAt),
               fmt::format("nested deeper than {} levels of lists and objects", kMaxDataNesting));
    return false;
  }
  try {
    out = json::parse(text.begin(), text.end());
    return true;
  } catch (const json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    errors.add(file, "line " + std::to_string(line) + ", column " + std::to_string(col),
               "not valid JSON: " + what);
    return false;
  } catch (const json::exception& e) {  // a number out of range, ...
    errors.add(file, "/", std::string("not valid JSON: ") + e.what());
    return false;
  }
}

class Reader {
 public:
  Reader(const Project& project, LoadErrors& errors, std::string file, int depth = 0)
      : mProject(project),
        mErrors(errors),
        mFile(std::make_shared<const std::string>(std::move(file))),
        mDepth(depth) {}

  // A segment of the JSON path, undone when it goes out of scope.
  struct Seg {
    Seg(Reader& r, std::string_view key) : reader(r), length(r.mPath.size()) {
      r.mPath += '/';
      r.mPath += key;
    }
    Seg(Reader& r, size_t index) : Seg(r, std::to_string(index)) {}
    ~Seg() { reader.mPath.resize(length); }
    Reader& reader;
    size_t length;
  };

  void error(std::string message) { mErrors.add(*mFile, mPath, std::move(message)); }
  const std::string& path() const { return mPath; }
  void setPath(std::string p) { mPath = std::move(p); }

  std::function<void()> onObjectRead;

  bool readObject(const json& j, ObjectDesc& out);
  bool readComponent(const json& j, ComponentDesc& out);
  bool readFields(const json& j, const TypeInfo& type, std::vector<FieldDesc>& out);
  bool convert(const json& j, const FieldType& t, Value& out);

 private:
  bool readObjectKeys(const json& j, ObjectDesc& out, bool fromPrefab);
  bool readOverride(const json& j, ObjectDesc& root);
  bool readVec(const json& j, int n, float* out);
  bool readRotation(const json& j, Quat& out);
  bool readLayer(const json& j, int& out);

  const Project& mProject;
  LoadErrors& mErrors;
  FileName mFile;
  std::string mPath;
  int mDepth;
  int mObjectDepth = 0;
};

bool Reader::readVec(const json& j, int n, float* out) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    error("expected an array of " + std::to_string(n) + " numbers, got " + shown(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) {
      error("expected an array of " + std::to_string(n) + " numbers, got " + shown(j));
      return false;
    }
    double d = j[static_cast<size_t>(i)].get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e9) {
      error("expected finite numbers, got " + shown(j));
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool Reader::readRotation(const json& j, Quat& out) {
  float v[4];
  if (j.is_array()) {
    if (!readVec(j, 3, v)) return false;
    out = quatFromEuler({v[0], v[1], v[2]});
    return true;
  }
  if (j.is_object() && j.size() == 1 && j.contains("euler")) {
    Seg s(*this, "euler");
    if (!readVec(j["euler"], 3, v)) return false;
    out = quatFromEuler({v[0], v[1], v[2]});
    return true;
  }
  if (j.is_object() && j.size() == 1 && j.contains("quat")) {
    Seg s(*this, "quat");
    if (!readVec(j["quat"], 4, v)) return false;
    Quat q(v[3], v[0], v[1], v[2]);
    float len = glm::length(q);
    if (!(len > 1e-6f)) {
      error("expected a non-zero quaternion [x, y, z, w]");
      return false;
    }
    out = q / len;
    return true;
  }
  error(
      "expected a rotation: [pitch, yaw, roll] in degrees, {\"euler\": [...]} or {\"quat\": [x, y, "
      "z, w]}, got " +
      shown(j));
  return false;
}

bool Reader::readLayer(const json& j, int& out) {
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < 0 || v > 31) {
      error("expected a layer 0..31, got " + shown(j));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_string()) {
    if (auto l = mProject.layer(j.get<std::string>())) {
      out = *l;
      return true;
    }
    error("unknown layer " + shown(j) + " (layers are named in build.json)");
    return false;
  }
  error("expected a layer number or name, got " + shown(j));
  return false;
}

bool Reader::convert(const json& j, const FieldType& t, Value& out) {
  auto expected = [&](const std::string& what) {
    error("expected " + what + ", got " + shown(j));
    return false;
  };
  switch (t.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return expected("true or false");
      out = j.get<bool>();
      return true;
    case FieldKind::Int: {
      int64_t v;
      if (j.is_number_integer()) {
        v = j.get<int64_t>();
      } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                 std::abs(j.get<double>()) < 9e15) {
        v = static_cast<int64_t>(j.get<double>());
      } else {
        return expected("an integer");
      }
      if (v < t.minInt || v > t.maxInt)
        return expected("an integer from " + std::to_string(t.minInt) + " to " +
                        std::to_string(t.maxInt));
      out = v;
      return true;
    }
    case FieldKind::Float: {
      if (!j.is_number()) return expected("a number");
      double d = j.get<double>();
      if (!std::isfinite(d)) return expected("a finite number");
      out = d;
      return true;
    }
    case FieldKind::String:
      if (!j.is_string()) return expected("a string");
      out = j.get<std::string>();
      return true;
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4: {
      int n = t.kind == FieldKind::Vec2 ? 2 : t.kind == FieldKind::Vec3 ? 3 : 4;
      float v[4] = {0, 0, 0, 0};
      if (!readVec(j, n, v)) return false;
      if (n == 2) out = Vec2(v[0], v[1]);
      if (n == 3) out = Vec3(v[0], v[1], v[2]);
      if (n == 4) out = Vec4(v[0], v[1], v[2], v[3]);
      return true;
    }
    case FieldKind::Color: {
      Color c;
      if (j.is_string()) {
        if (!Color::parseHex(j.get<std::string>(), c))
          return expected("a colour \"#rrggbb\" or \"#rrggbbaa\"");
        out = c;
        return true;
      }
      if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {0, 0, 0, 1};
        if (!readVec(j, static_cast<int>(j.size()), v)) return false;
        out = Color{v[0], v[1], v[2], v[3]};
        return true;
      }
      return expected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1");
    }
    case FieldKind::Quat: {
      Quat q;
      if (!readRotation(j, q)) return false;
      out = q;
      return true;
    }
    case FieldKind::Placement: {
      if (!j.is_object())
        return expected("a placement {\"position\": [x, y, z], \"rotation\": [p, y, r]}");
      Placement p;
      for (auto& [key, val] : j.items()) {
        Seg s(*this, key);
        if (key == "position") {
          float v[3];
          if (!readVec(val, 3, v)) return false;
          p.position = {v[0], v[1], v[2]};
        } else if (key == "rotation") {
          if (!readRotation(val, p.rotation)) return false;
        } else {
          error("unknown key \"" + key + "\" of a placement (expected position, rotation)");
          return false;
        }
      }
      out = p;
      return true;
    }
    case FieldKind::Enum: {
      const EnumInfo* e = t.enumInfo;
      if (j.is_string()) {
        int64_t v;
        if (e && e->valueOf(j.get<std::string>(), v)) {
          out = v;
          return true;
        }
        std::string names;
        if (e)
          for (auto& [n, v2] : e->values) names += (names.empty() ? "" : ", ") + n;
        return expected("a value of " + (e ? e->name : std::string("the enum")) + " (" + names +
                        ")");
      }
      if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (e && !e->values.empty() && !e->nameOf(v)) return expected("a value of " + e->name);
        out = v;
        return true;
      }
      return expected("an enum value name or number");
    }
    case FieldKind::LayerMask: {
      if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
          return expected("a 32-bit layer mask");
        out = static_cast<int64_t>(static_cast<uint32_t>(v));
        return true;
      }
      if (j.is_string() && (j == "Everything" || j == "Nothing")) {
        out = static_cast<int64_t>(j == "Everything" ? 0xffffffffu : 0u);
        return true;
      }
      if (j.is_array()) {
        uint32_t bits = 0;
        for (size_t i = 0; i < j.size(); ++i) {
          Seg s(*this, i);
          int layer;
          if (!readLayer(j[i], layer)) return false;
          bits |= 1u << layer;
        }
        out = static_cast<int64_t>(bits);
        return true;
      }
      return expected("a layer mask: a number, \"Everything\", \"Nothing\" or a list of layers");
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      if (j.is_null()) {
        out = Value{};
        return true;
      }
      if (!j.is_string() || j.get<std::string>().empty())
        return expected("a path to an object (\"/Level/door\", \"../hands\") or null");
      out = j.get<std::string>();  // resolved once every object exists
      return true;
    case FieldKind::Asset: {
      if (j.is_null()) {
        out = Value{};
        return true;
      }
      if (!j.is_string())
        return expected("the path or name of a " + std::string(t.assetKind) + " asset");
      AssetLoad a = AssetLibrary::instance().load(t.assetKind, j.get<std::string>());
      if (!a.asset) {
        error(a.error);
        return false;
      }
      out = a.asset;
      return true;
    }
    case FieldKind::List: {
      if (!j.is_array()) return expected("a list");
      ValueList list;
      list.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        Seg s(*this, i);
        Value v;
        if (!convert(j[i], *t.element, v)) return false;
        list.push_back(std::move(v));
      }
      out = std::move(list);
      return true;
    }
    case FieldKind::Binding: {
      if (!j.is_object())
        return expected("a binding {\"target\": path, \"method\": name, \"arg\": value}");
      std::string target, component, method;
      Value arg;
      for (auto& [key, val] : j.items()) {
        Seg s(*this, key);
        if (key == "target" || key == "component" || key == "method") {
          if (!val.is_string()) {
            error("expected a string, got " + shown(val));
            return false;
          }
          (key == "target"      ? target
           : key == "component" ? component
                                : method) = val.get<std::string>();
        } else if (key == "arg") {
          if (val.is_number_integer()) {
            arg = val.get<int64_t>();
          } else if (val.is_string()) {
            arg = val.get<std::string>();
          } else if (!val.is_null()) {
            error("expected an int or string argument, got " + shown(val));
            return false;
          }
        } else {
          error("unknown key \"" + key +
                "\" of a binding (expected target, component, method, arg)");
          return false;
        }
      }
      if (target.empty() || method.empty()) return expected("a binding with a target and a method");
      out = ValueList{Value(target), Value(component), Value(method), arg};
      return true;
    }
  }
  return expected("a value");
}

bool Reader::readFields(const json& j, const TypeInfo& type, std::vector<FieldDesc>& out) {
  if (!j.is_object()) {
    error("expected an object of fields, got " + shown(j));
    return false;
  }
  bool ok = true;
  for (auto& [key, val] : j.items()) {
    Seg s(*this, key);
    const FieldInfo* f = type.findField(key);
    if (!f) {
      std::string names;
      for (const FieldInfo* fi : type.allFields()) names += (names.empty() ? "" : ", ") + fi->name;
      error("unknown field \"" + key + "\" of " + type.name +
            (names.empty() ? " (it has none)" : " (fields: " + names + ")"));
      ok = false;
      continue;
    }
    FieldDesc fd{f, {}, mFile, mPath};
    if (!convert(val, f->type, fd.value)) {
      ok = false;
      continue;
    }
    // A later value of the same field (an override) replaces the earlier one.
    auto same =
        std::find_if(out.begin(), out.end(), [&](const FieldDesc& d) { return d.field == f; });
    if (same != out.end()) {
      *same = std::move(fd);
    } else {
      out.push_back(std::move(fd));
    }
  }
  return ok;
}

bool Reader::readComponent(const json& j, ComponentDesc& out) {
  if (!j.is_object()) {
    error("expected a component {\"type\": ..., \"fields\": {...}}, got " + shown(j));
    return false;
  }
  out.file = mFile;
  out.jsonPath = mPath;
  auto typeIt = j.find("type");
  if (typeIt == j.end() || !typeIt->is_string()) {
    error("expected a \"type\" naming a component");
    return false;
  }
  const TypeInfo* type = Registry::instance().find(typeIt->get<std::string>());
  if (!type || !type->explicitlyRegistered) {
    Seg s(*this, "type");
    error("unknown component type " + shown(*typeIt));
    return false;
  }
  if (!type->create) {
    Seg s(*this, "type");
    error(type->name + " cannot be added to an object (it is abstract)");
    return false;
  }
  out.type = type;
  bool ok = true;
  for (auto& [key, val] : j.items()) {
    if (key == "type" || key == "comment") continue;
    Seg s(*this, key);
    if (key == "enabled") {
      if (!val.is_boolean()) {
        error("expected true or false, got " + shown(val));
        ok = false;
      } else {
        out.enabled = val.get<bool>();
      }
    } else if (key == "fields") {
      ok = readFields(val, *type, out.fields) && ok;
    } else {
      error("unknown key \"" + key + "\" of a component (expected type, enabled, fields)");
      ok = false;
    }
  }
  return ok;
}

bool Reader::readObjectKeys(const json& j, ObjectDesc& out, bool fromPrefab) {
  bool ok = true;
  for (auto& [key, val] : j.items()) {
    if (key == "prefab" || key == "comment") continue;
    Seg s(*this, key);
    if (key == "name") {
      if (!val.is_string() || val.get<std::string>().empty()) {
        error("expected a non-empty name, got " + shown(val));
        ok = false;
      } else if (val.get<std::string>().find('/') != std::string::npos) {
        error("a name cannot hold '/', paths use it");
        ok = false;
      } else {
        out.name = val.get<std::string>();
      }
    } else if (key == "tag") {
      if (!val.is_string()) {
        error("expected a tag string, got " + shown(val));
        ok = false;
      } else {
        out.tag = val.get<std::string>();
      }
    } else if (key == "layer") {
      ok = readLayer(val, out.layer) && ok;
    } else if (key == "active" || key == "keepAcrossLoads") {
      if (!val.is_boolean()) {
        error("expected true or false, got " + shown(val));
        ok = false;
      } else {
        (key == "active" ? out.active : out.keepAcrossLoads) = val.get<bool>();
      }
    } else if (key == "position") {
      float v[3];
      if (readVec(val, 3, v)) {
        out.position = {v[0], v[1], v[2]};
      } else {
        ok = false;
      }
    } else if (key == "rotation") {
      ok = readRotation(val, out.rotation) && ok;
    } else if (key == "scale") {
      float v[3];
      if (val.is_number()) {
        double d = val.get<double>();
        if (!std::isfinite(d)) {
          error("expected a finite scale");
          ok = false;
        } else {
          out.scale = Vec3(static_cast<float>(d));
        }
      } else if (readVec(val, 3, v)) {
        out.scale = {v[0], v[1], v[2]};
      } else {
        ok = false;
      }
    } else if (key == "components") {
      if (!val.is_array()) {
        error("expected a list of components, got " + shown(val));
        ok = false;
        continue;
      }
      for (size_t i = 0; i < val.size(); ++i) {
        Seg si(*this, i);
        ComponentDesc c;
        if (readComponent(val[i], c)) {
          out.components.push_back(std::move(c));
        } else {
          ok = false;
        }
      }
    } else if (key == "children") {
      if (!val.is_array()) {
        error("expected a list of objects, got " + shown(val));
        ok = false;
        continue;
      }
      for (size_t i = 0; i < val.size(); ++i) {
        Seg si(*this, i);
        ObjectDesc child;
        if (readObject(val[i], child)) {
          out.children.push_back(std::move(child));
        } else {
          ok = false;
        }
      }
    } else if (key == "overrides") {
      if (!fromPrefab) {
        error("\"overrides\" only apply to a prefab instance (this object has no \"prefab\")");
        ok = false;
        continue;
      }
      if (!val.is_array()) {
        error("expected a list of overrides, got " + shown(val));
        ok = false;
        continue;
      }
      for (size_t i = 0; i < val.size(); ++i) {
        Seg si(*this, i);
        ok = readOverride(val[i], out) && ok;
      }
    } else {
      error("unknown key \"" + key +
            "\" of an object (expected name, tag, layer, active, keepAcrossLoads, position, "
            "rotation, scale, "
            "components, children, prefab, overrides)");
      ok = false;
    }
  }
  return ok;
}

// One override of a prefab instance: an object by relative path, its flags,
// its transform, or the fields of one of its components.
bool Reader::readOverride(const json& j, ObjectDesc& root) {
  if (!j.is_object()) {
    error("expected an override {\"path\": ..., \"component\": ..., \"fields\": {...}}, got " +
          shown(j));
    return false;
  }
  ObjectDesc* target = &root;
  if (auto p = j.find("path"); p != j.end()) {
    Seg s(*this, "path");
    if (!p->is_string()) {
      error("expected a path inside the prefab, got " + shown(*p));
      return false;
    }
    std::string rest = p->get<std::string>();
    size_t start = 0;
    while (start <= rest.size()) {
      size_t slash = rest.find('/', start);
      std::string part =
          rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!part.empty() && part != ".") {
        ObjectDesc* next = nullptr;
        int matches = 0;
        for (ObjectDesc& c : target->children)
          if (c.name == part) {
            next = &c;
            ++matches;
          }
        if (matches != 1) {
          error(matches == 0 ? "the prefab has no object \"" + part + "\" here"
                             : "\"" + part + "\" is ambiguous in the prefab (" +
                                   std::to_string(matches) + " objects with that name)");
          return false;
        }
        target = next;
      }
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  ComponentDesc* comp = nullptr;
  if (auto c = j.find("component"); c != j.end()) {
    Seg s(*this, "component");
    const TypeInfo* type =
        c->is_string() ? Registry::instance().find(c->get<std::string>()) : nullptr;
    if (!type) {
      error("unknown component type " + shown(*c));
      return false;
    }
    size_t index = 0;
    if (auto ix = j.find("index"); ix != j.end() && ix->is_number_unsigned())
      index = ix->get<size_t>();
    size_t seen = 0;
    for (ComponentDesc& cd : target->components)
      if (cd.type == type && seen++ == index) comp = &cd;
    if (!comp) {
      error("the prefab's object \"" + target->name + "\" has no " + type->name +
            (index ? " number " + std::to_string(index) : std::string()));
      return false;
    }
  }
  bool ok = true;
  for (auto& [key, val] : j.items()) {
    if (key == "path" || key == "component" || key == "index" || key == "comment") continue;
    Seg s(*this, key);
    if (key == "fields") {
      if (!comp) {
        error("\"fields\" need a \"component\"");
        ok = false;
        continue;
      }
      ok = readFields(val, *comp->type, comp->fields) && ok;
    } else if (key == "enabled") {
      if (!comp || !val.is_boolean()) {
        error("\"enabled\" needs a \"component\" and true or false");
        ok = false;
        continue;
      }
      comp->enabled = val.get<bool>();
    } else if (key == "active" || key == "tag" || key == "layer" || key == "position" ||
               key == "rotation" || key == "scale" || key == "name") {
      json one = json::object();
      one[key] = val;
      mPath.resize(s.length);  // readObjectKeys adds the key itself
      ok = readObjectKeys(one, *target, false) && ok;
    } else {
      error("unknown key \"" + key +
            "\" of an override (expected path, component, index, fields, enabled, active, tag, "
            "layer, position, "
            "rotation, scale, name)");
      ok = false;
    }
  }
  return ok;
}

bool Reader::readObject(const json& j, ObjectDesc& out) {
  if (!j.is_object()) {
    error("expected an object, got " + shown(j));
    return false;
  }
  if (onObjectRead) onObjectRead();
  if (mObjectDepth >= kMaxObjectDepth) {
    error(fmt::format("objects nested deeper than {} levels of children", kMaxObjectDepth));
    return false;
  }
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(++d) {}
    ~Level() { --depth; }
  } level(mObjectDepth);
  out.file = mFile;
  out.jsonPath = mPath;
  bool fromPrefab = false;
  if (auto p = j.find("prefab"); p != j.end()) {
    Seg s(*this, "prefab");
    if (!p->is_string()) {
      error("expected a prefab name, got " + shown(*p));
      return false;
    }
    const Project::Template* t = mProject.prefabTemplate(p->get<std::string>());
    if (!t) {
      error("unknown prefab " + shown(*p));
      return false;
    }
    if (mDepth >= kMaxPrefabDepth) {
      error("prefabs nest too deep (a prefab that contains itself?)");
      return false;
    }
    Reader inner(mProject, mErrors, t->file, mDepth + 1);
    inner.setPath(t->jsonPath);
    if (!inner.readObject(t->value, out)) return false;
    out.file = mFile;
    out.jsonPath = mPath.substr(0, s.length);
    fromPrefab = true;
  }
  bool ok = readObjectKeys(j, out, fromPrefab);
  if (out.name.empty() && ok) {
    error("an object needs a \"name\"");
    ok = false;
  }
  return ok;
}

size_t countObjects(const json& list) {
  size_t n = 0;
  if (!list.is_array()) return 0;
  for (const json& o : list) {
    ++n;
    if (o.is_object())
      if (auto c = o.find("children"); c != o.end()) n += countObjects(*c);
  }
  return n;
}

}  // namespace

bool SceneReader::readScene(std::string_view text, const std::string& fileName, SceneDesc& out,
                            LoadErrors& errors, const std::function<void(float)>& progress) const {
  size_t before = errors.list.size();
  json j;
  if (!parseJson(text, fileName, j, errors)) return false;
  Reader r(mProject, errors, fileName);
  if (!j.is_object()) {
    r.error("expected a scene object {\"format\": 1, \"name\": ..., \"objects\": [...]}");
    return false;
  }
  SceneDesc desc;
  desc.file = fileName;
  const json* objects = nullptr;
  for (auto& [key, val] : j.items()) {
    Reader::Seg s(r, key);
    if (key == "format") {
      if (val != 1) r.error("expected format 1, got " + shown(val));
    } else if (key == "name") {
      if (!val.is_string()) {
        r.error("expected a scene name, got " + shown(val));
      } else {
        desc.name = val.get<std::string>();
      }
    } else if (key == "objects") {
      objects = &val;
    } else if (key != "comment") {
      r.error("unknown key \"" + key + "\" of a scene (expected format, name, objects)");
    }
  }
  if (!objects || !objects->is_array()) {
    r.error("expected \"objects\": a list of objects");
    return false;
  }
  size_t total = std::max<size_t>(1, countObjects(*objects)), read = 0;
  if (progress)
    r.onObjectRead = [&] { progress(static_cast<float>(++read) / static_cast<float>(total)); };
  Reader::Seg s(r, "objects");
  for (size_t i = 0; i < objects->size(); ++i) {
    Reader::Seg si(r, i);
    ObjectDesc o;
    if (r.readObject((*objects)[i], o)) desc.roots.push_back(std::move(o));
  }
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
  size_t before = errors.list.size();
  Reader r(mProject, errors, t->file, 1);
  r.setPath(t->jsonPath);
  ObjectDesc o;
  if (!r.readObject(t->value, o) || errors.list.size() != before) return false;
  out = std::move(o);
  return true;
}

// ---------------------------------------------------------------------------
// Project

Project::Project() = default;
Project::~Project() = default;
Project::Project(Project&&) noexcept = default;
Project& Project::operator=(Project&&) noexcept = default;

Project& Project::current() {
  static Project p;
  return p;
}

void Project::clear() {
  mScenes.clear();
  mLayers.clear();
  mPrefabs.clear();
}

int Project::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < mScenes.size(); ++i)
    if (mScenes[i].name == name) return static_cast<int>(i);
  return -1;
}

std::optional<int> Project::layer(std::string_view nameOrNumber) const {
  if (auto it = mLayers.find(std::string(nameOrNumber)); it != mLayers.end()) return it->second;
  if (nameOrNumber == "Default") return 0;
  if (!nameOrNumber.empty() && nameOrNumber.size() <= 2 &&
      std::all_of(nameOrNumber.begin(), nameOrNumber.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    int v = std::stoi(std::string(nameOrNumber));
    if (v <= 31) return v;
  }
  return std::nullopt;
}

std::string Project::layerName(int index) const {
  for (auto& [n, i] : mLayers)
    if (i == index) return n;
  return index == 0 ? "Default" : std::to_string(index);
}

const Project::Template* Project::prefabTemplate(std::string_view name) const {
  auto it = mPrefabs.find(std::string(name));
  return it == mPrefabs.end() ? nullptr : it->second.get();
}

std::vector<std::string> Project::prefabNames() const {
  std::vector<std::string> out;
  for (auto& [n, t] : mPrefabs) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

bool Project::addPrefabs(std::string_view text, const std::string& fileName, LoadErrors& errors) {
  json j;
  if (!parseJson(text, fileName, j, errors)) return false;
  auto prefabs = j.is_object() ? j.find("prefabs") : j.end();
  if (!j.is_object() || prefabs == j.end() || !prefabs->is_object()) {
    errors.add(fileName, "/",
               "expected a prefab file {\"format\": 1, \"prefabs\": {\"Name\": {object}}}");
    return false;
  }
  bool ok = true;
  for (auto& [name, tmpl] : prefabs->items()) {
    if (!tmpl.is_object()) {
      errors.add(fileName, "/prefabs/" + name, "expected an object");
      ok = false;
      continue;
    }
    if (mPrefabs.count(name)) {
      errors.add(fileName, "/prefabs/" + name, "a prefab named \"" + name + "\" already exists");
      ok = false;
      continue;
    }
    auto t = std::make_unique<Template>();
    t->value = tmpl;
    if (!t->value.contains("name")) t->value["name"] = name;
    t->file = fileName;
    t->jsonPath = "/prefabs/" + name;
    mPrefabs[name] = std::move(t);
  }
  return ok;
}

bool Project::load(const std::string& buildFile, LoadErrors& errors) {
  size_t before = errors.list.size();
  std::string text;
  if (!readAssetText(buildFile, text, errors)) return false;
  json j;
  if (!parseJson(text, buildFile, j, errors)) return false;
  Project next;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    errors.add(buildFile, "/",
               "expected {\"format\": 1, \"scenes\": [{\"name\": ..., \"file\": ...}], ...}");
    return false;
  }
  for (auto& [key, val] : j.items()) {
    if (key == "scenes") {
      for (size_t i = 0; i < val.size(); ++i) {
        const json& e = val[i];
        std::string at = "/scenes/" + std::to_string(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            !e.contains("file") || !e["file"].is_string()) {
          errors.add(buildFile, at, "expected {\"name\": ..., \"file\": ...}");
          continue;
        }
        next.mScenes.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
      }
    } else if (key == "layers") {
      if (!val.is_object()) {
        errors.add(buildFile, "/layers", "expected {\"Name\": number}");
        continue;
      }
      for (auto& [name, num] : val.items()) {
        if (!num.is_number_integer() || num.get<int>() < 0 || num.get<int>() > 31) {
          errors.add(buildFile, "/layers/" + name, "expected a layer 0..31, got " + shown(num));
          continue;
        }
        next.mLayers[name] = num.get<int>();
      }
    } else if (key == "prefabs") {
      if (!val.is_array()) {
        errors.add(buildFile, "/prefabs", "expected a list of prefab files");
        continue;
      }
      for (size_t i = 0; i < val.size(); ++i) {
        if (!val[i].is_string()) {
          errors.add(buildFile, "/prefabs/" + std::to_string(i), "expected a file name");
          continue;
        }
        std::string ptext, pfile = val[i].get<std::string>();
        if (readAssetText(pfile, ptext, errors)) next.addPrefabs(ptext, pfile, errors);
      }
    } else if (key != "format" && key != "comment") {
      errors.add(buildFile, "/" + key, "unknown key (expected format, scenes, layers, prefabs)");
    }
  }
  if (errors.list.size() != before) return false;
  *this = std::move(next);
  return true;
}

}  // namespace engine::scene
