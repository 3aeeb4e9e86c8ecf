/*
 * Builds JSON from live objects by walking each tree from its root down. The ordered JSON type
 * keeps keys in the order they are set, so equal scenes give equal text. Field values go through
 * the same field-kind table the reader uses. Prefab instances come out as plain objects with all
 * their components and children written out.
 */
#include "engine/scene/scene_writer.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/field_kinds.hpp"
#include "engine/scene/project.hpp"

namespace engine::scene {

using ojson = nlohmann::ordered_json;

namespace {

ojson vec(const float* v, int n) {
  ojson a;
  data::Out(a).numbers(v, n);
  return a;
}

ojson euler(const Quat& q) {
  ojson a;
  kinds::writeEuler(q, data::Out(a));
  return a;
}

ojson toJson(const Value& v, const FieldType& t) {
  ojson j;
  fieldKind(t.kind).write(v, t, data::Out(j));
  return j;
}

// Tag, layer, active and enabled are written only when they differ from the defaults, while the
// transform is always written.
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
      // Writes every field of the type, including those still at their default.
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
  // Only the whole-scene dump ends with a newline; dumpObject() returns bare JSON.
  return j.dump(2) + "\n";
}

}  // namespace engine::scene
