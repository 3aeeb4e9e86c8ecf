// The words of the field-kind table (field_kinds.hpp): a field's type, what
// reading a value needs from its file's world, and a row of the table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/data_file.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace engine {

class SceneObject;
struct TypeInfo;
template <class T>
const TypeInfo& typeInfoOf();  // registry.hpp
const std::string& typeNameOf(const TypeInfo& t);

// A bit per layer (0..31), as the ray casts and the collision matrix use it.
struct LayerMask {
  uint32_t bits = 0xffffffffu;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static LayerMask only(int layer) { return {1u << layer}; }
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

enum class FieldKind : uint8_t;  // field_kinds.hpp

struct MethodBinding;  // registry.hpp

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  const std::string* nameOf(int64_t v) const;
  bool valueOf(std::string_view name, int64_t& out) const;
};

struct FieldType {
  FieldKind kind{};
  const EnumInfo* enumInfo = nullptr;              // Enum
  const TypeInfo* refType = nullptr;               // ComponentRef: the component type referred to
  std::string_view assetKind;                      // Asset: "sound", "material", "mesh", ...
  std::shared_ptr<const FieldType> element;        // List
  int64_t minInt = INT64_MIN, maxInt = INT64_MAX;  // Int: range of the member type
  std::string describe() const;
};

// What resolving a value read from a file needs from the scene it went into:
// the objects its paths name, seen from the field's owner (the scene's
// instantiator provides it once every object exists).
class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // The object `path` names ("/Level/door", "../hands", "."); null with `error`.
  virtual ObjectHandle object(std::string_view path, std::string& error) const = 0;
  // The first component of that object that is a `typeName` (a registered
  // name; "" for any `want`), which must itself be a `want` (null: any).
  virtual ObjectHandle component(std::string_view path, std::string_view typeName,
                                 const TypeInfo* want, std::string& error) const = 0;
};

// What reading a value needs from the world of its file: the build list's
// named layers, and assets.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual std::optional<int> layer(std::string_view name) const = 0;
  virtual AssetLoad loadAsset(std::string_view kind, std::string_view path) const = 0;
};

struct FieldKindInfo {
  FieldKind kind;
  std::string_view name;
  // Data file -> Value; a refusal through the reader ends the part.
  Value (*read)(data::Reader&, const data::Node&, const FieldType&, const FieldContext&);
  // Value -> data file (the scene dump), read back by `read`.
  void (*write)(const Value&, const FieldType&, data::Out);
  // Read values hold paths (references, binding targets): `resolve` turns
  // them into handles once every object exists (null: nothing to resolve),
  // then `check` says what is wrong with the value set ("" if nothing; null:
  // nothing to check).
  bool (*resolve)(Value& v, const FieldType&, const PathResolver&, std::string& error);
  std::string (*check)(const Value& v, const FieldType&);
  // Floats an animation curve drives (0: it cannot be animated); stepped
  // values jump from key to key and are never blended.
  int animFloats;
  bool stepped;
  bool (*toFloats)(const Value&, float* out);
  Value (*fromFloats)(const float* v);
};

// A value read from a file, resolved (a List: any element kind that resolves).
bool needsResolve(const FieldType& t);

std::string expectedGot(std::string_view expected, const Value& got);
// The path of the object or "path#Type" of the component a handle names; "" if gone.
std::string handlePath(ObjectHandle h);
// A layer by number (0..31) or by the build list's name.
int readLayer(data::Reader& r, const data::Node& n, const FieldContext& ctx);

}  // namespace engine
