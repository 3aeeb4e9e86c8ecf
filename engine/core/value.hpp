// Value: the generic form of a registered field's content, used by the scene
// reader, the scene dump, copies of objects and animation of fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

struct Value;
using ValueList = std::vector<Value>;

// A method binding as a value (MethodBinding, registry.hpp, in the form the
// readers, copies and dumps handle): read from a file, the target is the path
// written there; once the scene's objects exist it is the target's handle.
struct BindingValue {
  std::string targetPath;  // as written, until resolved
  ObjectHandle target;
  std::string component;  // empty: the first component of the target with the method
  std::string method;
  std::variant<std::monostate, int64_t, std::string> argument;
  friend bool operator==(const BindingValue&, const BindingValue&) = default;
};

struct Value {
  // Enums are held as their number, references as the target's handle.
  using Storage =
      std::variant<std::monostate, bool, int64_t, double, std::string, Vec2, Vec3, Vec4, Color,
                   Quat, Placement, ObjectHandle, std::shared_ptr<Asset>, BindingValue, ValueList>;
  Storage data;

  Value() = default;
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, Value>) Value(T&& v) : data(std::forward<T>(v)) {}

  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&data);
  }
  bool empty() const { return std::holds_alternative<std::monostate>(data); }

  // Numbers convert between int and float; anything else must match exactly.
  bool toDouble(double& out) const;
  bool toInt(int64_t& out) const;
};

// Short readable rendering for dumps and error messages.
std::string describe(const Value& v);

}  // namespace engine
