#include "engine/scene/scene_writer.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/scene/project.hpp"

namespace engine::scene {

using ojson = nlohmann::ordered_json;

namespace {

// Floats print at their shortest exact form, not as 17-digit doubles.
double tidy(float f) { return std::stod(fmt::format("{}", f)); }
// Angles round to 1e-4 degrees so a dump reads back to the same dump.
double tidyAngle(float deg) {
  double d = std::round(static_cast<double>(deg) * 1e4) / 1e4;
  return d == 0 ? 0.0 : (d >= 360.0 ? d - 360.0 : d);  // no "-0", no 360
}

ojson vec(const float* v, int n) {
  ojson a = ojson::array();
  for (int i = 0; i < n; ++i) a.push_back(tidy(v[i]));
  return a;
}

ojson euler(const Quat& q) {
  Vec3 e = eulerFromQuat(q);
  return ojson::array({tidyAngle(e.x), tidyAngle(e.y), tidyAngle(e.z)});
}

ojson refPath(ObjectHandle h) {
  Object* o = Object::resolve(h);
  if (auto* so = dynamic_cast<SceneObject*>(o)) return so->path();
  if (auto* c = dynamic_cast<Component*>(o))
    return c->object().path() + "#" + std::string(c->typeName());
  return nullptr;
}

ojson toJson(const Value& v, const FieldType& t) {
  switch (t.kind) {
    case FieldKind::Bool: return v.as<bool>() ? ojson(*v.as<bool>()) : ojson(nullptr);
    case FieldKind::Int:
    case FieldKind::LayerMask: {
      int64_t i = 0;
      v.toInt(i);
      return i;
    }
    case FieldKind::Float: {
      double d = 0;
      v.toDouble(d);
      return tidy(static_cast<float>(d));
    }
    case FieldKind::String: return v.as<std::string>() ? ojson(*v.as<std::string>()) : ojson("");
    case FieldKind::Vec2: return v.as<Vec2>() ? vec(&v.as<Vec2>()->x, 2) : ojson(nullptr);
    case FieldKind::Vec3: return v.as<Vec3>() ? vec(&v.as<Vec3>()->x, 3) : ojson(nullptr);
    case FieldKind::Vec4: return v.as<Vec4>() ? vec(&v.as<Vec4>()->x, 4) : ojson(nullptr);
    case FieldKind::Color: return v.as<Color>() ? ojson(v.as<Color>()->toHex()) : ojson(nullptr);
    case FieldKind::Quat: return v.as<Quat>() ? euler(*v.as<Quat>()) : ojson(nullptr);
    case FieldKind::Placement: {
      auto* p = v.as<Placement>();
      if (!p) return nullptr;
      return ojson{{"position", vec(&p->position.x, 3)}, {"rotation", euler(p->rotation)}};
    }
    case FieldKind::Enum: {
      int64_t i = 0;
      v.toInt(i);
      if (t.enumInfo)
        if (const std::string* n = t.enumInfo->nameOf(i)) return *n;
      return i;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      return v.as<ObjectHandle>() ? refPath(*v.as<ObjectHandle>()) : ojson(nullptr);
    case FieldKind::Asset: {
      auto* a = v.as<std::shared_ptr<Asset>>();
      return a && *a ? ojson((*a)->path()) : ojson(nullptr);
    }
    case FieldKind::List: {
      ojson a = ojson::array();
      if (auto* l = v.as<ValueList>())
        for (const Value& e : *l) a.push_back(toJson(e, *t.element));
      return a;
    }
    case FieldKind::Binding: {
      MethodBinding b;
      if (!FieldTraits<MethodBinding>::fromValue(v, b).empty()) return nullptr;
      ojson o;
      o["target"] = b.target ? ojson(b.target->path()) : ojson(nullptr);
      if (!b.component.empty()) o["component"] = b.component;
      o["method"] = b.method;
      if (auto* i = b.argument.as<int64_t>()) o["arg"] = *i;
      if (auto* s = b.argument.as<std::string>()) o["arg"] = *s;
      return o;
    }
  }
  return nullptr;
}

ojson objectJson(const SceneObject& o) {
  ojson j;
  j["name"] = o.name();
  if (o.tag() != "Untagged") j["tag"] = o.tag();
  if (o.layer() != 0) j["layer"] = o.layer();
  if (!o.activeSelf()) j["active"] = false;
  const Transform& t = o.transform();
  j["position"] = vec(&t.localPosition().x, 3);
  j["rotation"] = euler(t.localRotation());
  j["scale"] = vec(&t.localScale().x, 3);
  if (!o.components().empty()) {
    ojson comps = ojson::array();
    for (auto& c : o.components()) {
      ojson cj;
      cj["type"] = c->type().name;
      if (!c->enabled()) cj["enabled"] = false;
      ojson fields = ojson::object();
      for (const FieldInfo* f : c->type().allFields())
        fields[f->name] = toJson(f->get(*c), f->type);
      if (!fields.empty()) cj["fields"] = std::move(fields);
      comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
  }
  if (o.childCount()) {
    ojson children = ojson::array();
    for (auto& c : o.children()) children.push_back(objectJson(*c));
    j["children"] = std::move(children);
  }
  return j;
}

}  // namespace

std::string dumpObject(const SceneObject& object) { return objectJson(object).dump(2); }

std::string dumpScene(const Scene& scene) {
  ojson j;
  j["format"] = 1;
  j["name"] = scene.name();
  ojson objects = ojson::array();
  for (auto& r : scene.roots()) objects.push_back(objectJson(*r));
  j["objects"] = std::move(objects);
  return j.dump(2) + "\n";
}

}  // namespace engine::scene
