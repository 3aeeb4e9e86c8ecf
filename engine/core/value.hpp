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

struct Value {
  // Enums are held as their number, references as the target's handle.
  using Storage =
      std::variant<std::monostate, bool, int64_t, double, std::string, Vec2, Vec3, Vec4, Color,
                   Quat, Placement, ObjectHandle, std::shared_ptr<Asset>, ValueList>;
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
