/*
 * Number conversions between the two numeric alternatives of a Value, and its rendering as text.
 * describe() visits the variant with Describer, whose overloads each format one alternative;
 * compound values call back into the others, and lists recurse through describe().
 */
#include "engine/core/value.hpp"

#include <cmath>

#include <fmt/format.h>

namespace engine {

bool Value::toDouble(double& out) const {
  // `out` is written only on success, here and in toInt(), so a caller's default survives a false
  // return.
  if (auto* d = as<double>()) return out = *d, true;
  if (auto* i = as<int64_t>()) return out = static_cast<double>(*i), true;
  return false;
}

bool Value::toInt(int64_t& out) const {
  if (auto* i = as<int64_t>()) return out = *i, true;
  if (auto* d = as<double>()) {
    // Only whole numbers pass: 3.0 gives 3, 3.5 is refused rather than rounded. Infinity equals
    // its own floor, so it needs the separate finite test.
    if (!std::isfinite(*d) || std::floor(*d) != *d) return false;
    return out = static_cast<int64_t>(*d), true;
  }
  return false;
}

namespace {
// std::visit must find a match for every alternative of Value::Storage, so a type added there
// needs an overload here.
struct Describer {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(int64_t i) const { return std::to_string(i); }
  std::string operator()(double d) const { return fmt::format("{:g}", d); }
  std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
  std::string operator()(const Vec2& v) const { return fmt::format("({:g}, {:g})", v.x, v.y); }
  std::string operator()(const Vec3& v) const {
    return fmt::format("({:g}, {:g}, {:g})", v.x, v.y, v.z);
  }
  std::string operator()(const Vec4& v) const {
    return fmt::format("({:g}, {:g}, {:g}, {:g})", v.x, v.y, v.z, v.w);
  }
  std::string operator()(const Color& c) const { return c.toHex(); }
  std::string operator()(const Quat& q) const {
    // Shown as Euler angles, since raw quaternion components are hard to read in a dump.
    Vec3 e = eulerFromQuat(q);
    return fmt::format("euler({:g}, {:g}, {:g})", e.x, e.y, e.z);
  }
  std::string operator()(const Placement& p) const {
    return (*this)(p.position) + " " + (*this)(p.rotation);
  }
  std::string operator()(const ObjectHandle& h) const {
    return h.isNull() ? "none" : fmt::format("ref#{}", h.index);
  }
  std::string operator()(const std::shared_ptr<Asset>& a) const {
    return a ? std::string(a->assetKind()) + ":" + a->path() : "none";
  }
  std::string operator()(const BindingValue& b) const {
    // An unresolved target shows its quoted path, a resolved one its handle. Path Door, no
    // component, method open and argument 2 give "Door".open(2); handle index 7 with component
    // Hinge gives ref#7#Hinge.open(2). Without an argument the parentheses stay empty.
    std::string target = b.target.isNull() ? "\"" + b.targetPath + "\"" : (*this)(b.target);
    std::string arg;
    if (auto* i = std::get_if<int64_t>(&b.argument)) arg = std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&b.argument)) arg = "\"" + *s + "\"";
    return target + (b.component.empty() ? "" : "#" + b.component) + "." + b.method + "(" + arg +
           ")";
  }
  std::string operator()(const ValueList& l) const {
    std::string s = "[";
    // The separator goes before each element but the first, so an empty list prints as [].
    for (size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + describe(l[i]);
    return s + "]";
  }
};
}  // namespace

std::string describe(const Value& v) { return std::visit(Describer{}, v.data); }

}  // namespace engine
