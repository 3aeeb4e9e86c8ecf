/*
 * Puts field types, enum values and handles into words, and holds the lookups that the field-kind
 * table's functions share. describe and needsResolve follow a List down to its element and
 * otherwise lean on the kind's row. handlePath produces the "path#Type" form that
 * resolveComponentRef splits, so a written reference can be read again.
 */
#include "engine/core/field_type.hpp"

#include "engine/core/field_kinds.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

std::string FieldType::describe() const {
  switch (kind) {
    case FieldKind::Enum: return "enum " + (enumInfo ? enumInfo->name : std::string("?"));
    case FieldKind::ComponentRef:
      return "reference to " + (refType ? refType->name : std::string("?"));
    case FieldKind::Asset: return std::string(assetKind) + " asset";
    case FieldKind::List: return "list of " + (element ? element->describe() : std::string("?"));
    default: return std::string(fieldKindName(kind));
  }
}

const std::string* EnumInfo::nameOf(int64_t v) const {
  // The first match wins, so of two names for one value the earlier is written. The pointer leads
  // into `values` and dies if that vector changes.
  for (auto& [n, value] : values)
    if (value == v) return &n;
  return nullptr;
}

bool EnumInfo::valueOf(std::string_view name, int64_t& out) const {
  for (auto& [n, value] : values)
    if (n == name) return out = value, true;
  return false;
}

std::string expectedGot(std::string_view expected, const Value& got) {
  return "expected " + std::string(expected) + ", got " + describe(got);
}

bool needsResolve(const FieldType& t) {
  // The List row always has a resolve function, so the answer must come from the element: a list
  // of floats needs none.
  if (t.kind == FieldKind::List) return t.element && needsResolve(*t.element);
  return fieldKind(t.kind).resolve != nullptr;
}

std::string handlePath(ObjectHandle h) {
  Object* o = Object::resolve(h);
  if (auto* so = dynamic_cast<SceneObject*>(o)) return so->path();
  if (auto* c = dynamic_cast<Component*>(o))
    return c->object().path() + "#" + std::string(c->typeName());
  return {};
}

int readLayer(data::Reader& r, const data::Node& n, const FieldContext& ctx) {
  if (n.isInteger()) {
    const int64_t v = n.asInteger();
    if (v < 0 || v > 31) r.failExpected("a layer 0..31", n);
    return static_cast<int>(v);
  }
  if (n.isString()) {
    // A name goes through the build list; only numbers are range-checked here.
    if (auto l = ctx.layer(n.asString())) return *l;
    r.fail("unknown layer " + n.describe() + " (layers are named in build.json)");
  }
  r.failExpected("a layer number or name", n);
}

}  // namespace engine
