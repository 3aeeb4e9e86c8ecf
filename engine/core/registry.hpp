// The component registry: every component type registers once, in its own
// source file, its name, its fields and its bindable methods. That one list
// feeds the scene reader, scheduled calls and routines started by name, button
// and animation-event bindings, copies of objects and the scene dump.
//
//   // player/look.cpp
//   void look::bind(ClassBuilder<look>& b) {
//     b.field("speed", &look::speed).field("cameraT", &look::cameraT);
//     b.method("resetC", &look::resetC);
//   }
//   GH_REGISTER_COMPONENT(look);
//
// Registration runs at static initialisation; link modules whole
// (grinhouse_link_modules in CMake) so no registrar is dropped.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

class SceneObject;
struct TypeInfo;

// A bit per layer (0..31), as the ray casts and the collision matrix use it.
struct LayerMask {
  uint32_t bits = 0xffffffffu;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static LayerMask only(int layer) { return {1u << layer}; }
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

enum class FieldKind : uint8_t {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Quat,
  Placement,
  Enum,
  LayerMask,
  ObjectRef,
  ComponentRef,
  Asset,
  List,
  Binding
};
std::string_view fieldKindName(FieldKind k);

// A call of a method by name on a component of a target object, set in scene
// data: a button's press, a cue. Checked when the scene loads.
struct MethodBinding {
  Ref<SceneObject> target;
  std::string component;  // type name; empty: the first component of target with the method
  std::string method;
  Value argument;  // empty, an int or a string

  // Calls it; returns "" or what went wrong.
  std::string invoke() const;
  // "" when the target has a component with the method and the argument fits.
  std::string check() const;
  friend bool operator==(const MethodBinding& a, const MethodBinding& b) {
    return a.target == b.target && a.component == b.component && a.method == b.method &&
           describe(a.argument) == describe(b.argument);
  }
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  const std::string* nameOf(int64_t v) const;
  bool valueOf(std::string_view name, int64_t& out) const;
};

struct FieldType {
  FieldKind kind = FieldKind::Int;
  const EnumInfo* enumInfo = nullptr;              // Enum
  const TypeInfo* refType = nullptr;               // ComponentRef: the component type referred to
  std::string_view assetKind;                      // Asset: "sound", "material", "mesh", ...
  std::shared_ptr<const FieldType> element;        // List
  int64_t minInt = INT64_MIN, maxInt = INT64_MAX;  // Int: range of the member type
  std::string describe() const;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<Value(const Component&)> get;
  // Returns an empty string, or what was expected ("expected a number, got \"fast\"").
  std::function<std::string(Component&, const Value&)> set;
};

enum class ArgKind : uint8_t { None, Int, String };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  bool isRoutine = false;
  // Calls the method; a routine method is started on the behaviour instead.
  std::function<void(Component&, const Value& arg)> call;
  std::function<Routine(Component&, const Value& arg)> makeRoutine;  // routines only
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool isBehaviour = false;
  bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false;
  bool explicitlyRegistered = false;

  // Search this type, then its registered bases.
  const FieldInfo* findField(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  bool isA(const TypeInfo& other) const;
  // Fields of the bases first, then this type's, in registration order.
  std::vector<const FieldInfo*> allFields() const;
};

class Registry {
 public:
  static Registry& instance();

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<const TypeInfo*> all() const;  // explicitly registered types, by name

  template <class T>
  TypeInfo& typeFor();
  void rename(TypeInfo& info, std::string name);

  // Creates a component of the type by name; nullptr when unknown or abstract.
  std::unique_ptr<Component> create(const TypeInfo& info) const;

  // Calls a registered method by name, with an optional argument. Routine
  // methods are started on the behaviour. Returns what went wrong, or "".
  static std::string callMethod(Component& target, std::string_view method, const Value& arg = {});

 private:
  std::deque<TypeInfo> mTypes;
  std::unordered_map<std::type_index, TypeInfo*> mByType;
  std::unordered_map<std::string, TypeInfo*> mByName;
};

template <class T>
const TypeInfo& typeInfoOf() {
  static const TypeInfo& info = Registry::instance().typeFor<T>();
  return info;
}

template <class E>
EnumInfo& enumInfoOf() {
  static EnumInfo info;
  return info;
}

// Registers the names of an enum's values (scene files may use either).
template <class E>
void registerEnum(std::string name, std::vector<std::pair<std::string, int64_t>> values) {
  EnumInfo& e = enumInfoOf<E>();
  e.name = std::move(name);
  e.values = std::move(values);
}

// ---------------------------------------------------------------------------
// Field traits: how a member type maps to a field kind and back.

template <class M, class = void>
struct FieldTraits;  // no specialisation: this member type cannot be registered

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

std::string expectedGot(std::string_view expected, const Value& got);

template <>
struct FieldTraits<bool> {
  static FieldType type() { return {FieldKind::Bool}; }
  static Value toValue(bool v) { return v; }
  static std::string fromValue(const Value& v, bool& out) {
    if (auto* b = v.as<bool>()) return out = *b, "";
    return expectedGot("true or false", v);
  }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static FieldType type() {
    FieldType t{FieldKind::Int};
    t.minInt = static_cast<int64_t>(std::numeric_limits<I>::min());
    t.maxInt = std::numeric_limits<I>::max() > static_cast<uint64_t>(INT64_MAX)
                   ? INT64_MAX
                   : static_cast<int64_t>(std::numeric_limits<I>::max());
    return t;
  }
  static Value toValue(I v) { return static_cast<int64_t>(v); }
  static std::string fromValue(const Value& v, I& out) {
    int64_t i;
    if (!v.toInt(i)) return expectedGot("an integer", v);
    FieldType t = type();
    if (i < t.minInt || i > t.maxInt) return expectedGot("an integer in range", v);
    out = static_cast<I>(i);
    return "";
  }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static FieldType type() { return {FieldKind::Float}; }
  static Value toValue(F v) { return static_cast<double>(v); }
  static std::string fromValue(const Value& v, F& out) {
    double d;
    if (!v.toDouble(d)) return expectedGot("a number", v);
    if (!std::isfinite(d)) return expectedGot("a finite number", v);
    out = static_cast<F>(d);
    return "";
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static FieldType type() {
    FieldType t{FieldKind::Enum};
    t.enumInfo = &enumInfoOf<E>();
    return t;
  }
  static Value toValue(E v) { return static_cast<int64_t>(v); }
  static std::string fromValue(const Value& v, E& out) {
    int64_t i;
    if (!v.toInt(i)) return expectedGot("an enum value", v);
    const EnumInfo& e = enumInfoOf<E>();
    if (!e.values.empty() && !e.nameOf(i)) return expectedGot("a value of " + e.name, v);
    out = static_cast<E>(i);
    return "";
  }
};

template <class V, FieldKind K, class = void>
struct PlainFieldTraits {
  static FieldType type() { return {K}; }
  static Value toValue(const V& v) { return v; }
  static std::string fromValue(const Value& v, V& out) {
    if (auto* p = v.as<V>()) return out = *p, "";
    return expectedGot(fieldKindName(K), v);
  }
};

template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Vec2> : PlainFieldTraits<Vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<Vec3> : PlainFieldTraits<Vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<Vec4> : PlainFieldTraits<Vec4, FieldKind::Vec4> {};
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<Quat> : PlainFieldTraits<Quat, FieldKind::Quat> {};
template <>
struct FieldTraits<Placement> : PlainFieldTraits<Placement, FieldKind::Placement> {};

template <>
struct FieldTraits<LayerMask> {
  static FieldType type() { return {FieldKind::LayerMask}; }
  static Value toValue(LayerMask m) { return static_cast<int64_t>(m.bits); }
  static std::string fromValue(const Value& v, LayerMask& out) {
    int64_t i;
    if (!v.toInt(i) || i < INT32_MIN || i > UINT32_MAX) return expectedGot("a layer mask", v);
    out.bits = static_cast<uint32_t>(i);
    return "";
  }
};

// A binding travels as [target handle, component, method, argument].
template <>
struct FieldTraits<MethodBinding> {
  static FieldType type() { return {FieldKind::Binding}; }
  static Value toValue(const MethodBinding& b) {
    return ValueList{Value(b.target.handle()), Value(b.component), Value(b.method), b.argument};
  }
  static std::string fromValue(const Value& v, MethodBinding& out);
};

template <class T>
struct FieldTraits<Ref<T>> {
  static FieldType type() {
    if constexpr (std::is_same_v<T, SceneObject>) {
      return {FieldKind::ObjectRef};
    } else {
      FieldType t{FieldKind::ComponentRef};
      t.refType = &typeInfoOf<T>();
      return t;
    }
  }
  static Value toValue(const Ref<T>& r) { return r.handle(); }
  static std::string fromValue(const Value& v, Ref<T>& out) {
    if (v.empty()) return out.reset(), "";
    auto* h = v.as<ObjectHandle>();
    if (!h) return expectedGot("a reference", v);
    Ref<T> r = Ref<T>::fromHandle(*h);
    if (!h->isNull() && !r) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        return "expected a reference to a scene object";
      } else {
        return "expected a reference to a " + typeInfoOf<T>().name;
      }
    }
    out = r;
    return "";
  }
};

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static FieldType type() {
    FieldType t{FieldKind::Asset};
    t.assetKind = T::kKind;
    return t;
  }
  static Value toValue(const std::shared_ptr<T>& a) { return std::static_pointer_cast<Asset>(a); }
  static std::string fromValue(const Value& v, std::shared_ptr<T>& out) {
    if (v.empty()) return out.reset(), "";
    auto* a = v.as<std::shared_ptr<Asset>>();
    if (!a) return expectedGot("an asset path", v);
    auto typed = std::dynamic_pointer_cast<T>(*a);
    if (*a && !typed) return "expected an asset of kind " + std::string(T::kKind);
    out = std::move(typed);
    return "";
  }
};

template <class X>
struct FieldTraits<std::vector<X>> {
  static FieldType type() {
    FieldType t{FieldKind::List};
    t.element = std::make_shared<FieldType>(FieldTraits<X>::type());
    return t;
  }
  static Value toValue(const std::vector<X>& list) {
    ValueList out;
    out.reserve(list.size());
    for (const X& x : list) out.push_back(FieldTraits<X>::toValue(x));
    return out;
  }
  static std::string fromValue(const Value& v, std::vector<X>& out) {
    auto* list = v.as<ValueList>();
    if (!list) return expectedGot("a list", v);
    std::vector<X> result(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      if constexpr (std::is_same_v<X, bool>) {
        bool b = false;
        if (std::string err = FieldTraits<bool>::fromValue((*list)[i], b); !err.empty())
          return "[" + std::to_string(i) + "]: " + err;
        result[i] = b;
      } else {
        if (std::string err = FieldTraits<X>::fromValue((*list)[i], result[i]); !err.empty())
          return "[" + std::to_string(i) + "]: " + err;
      }
    }
    out = std::move(result);
    return "";
  }
};

// ---------------------------------------------------------------------------
// ClassBuilder: what a type's bind() uses to list its fields and methods.

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(TypeInfo& info) : mInfo(info) {}

  template <class B>
  ClassBuilder& base() {
    static_assert(std::is_base_of_v<B, T>, "base<B>() needs B to be a base class of T");
    mInfo.base = &typeInfoOf<B>();
    return *this;
  }

  template <class M, class C>
  ClassBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field of another class");
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.get = [member](const Component& c) {
      return FieldTraits<M>::toValue(static_cast<const T&>(c).*member);
    };
    f.set = [member](Component& c, const Value& v) {
      return FieldTraits<M>::fromValue(v, static_cast<T&>(c).*member);
    };
    mInfo.fields.push_back(std::move(f));
    return *this;
  }

  // A field read and written through accessors (a light's intensity, a text's string).
  template <class Getter, class Setter>
  ClassBuilder& property(std::string name, Getter getter, Setter setter) {
    using M = std::decay_t<std::invoke_result_t<Getter, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.get = [getter](const Component& c) {
      return FieldTraits<M>::toValue(std::invoke(getter, static_cast<const T&>(c)));
    };
    f.set = [setter](Component& c, const Value& v) {
      M m{};
      std::string err = FieldTraits<M>::fromValue(v, m);
      if (err.empty()) std::invoke(setter, static_cast<T&>(c), m);
      return err;
    };
    mInfo.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  ClassBuilder& method(std::string name, void (C::*fn)()) {
    return addMethod(std::move(name), ArgKind::None,
                     [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class C>
  ClassBuilder& method(std::string name, void (C::*fn)(int)) {
    return addMethod(std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
      int64_t i = 0;
      v.toInt(i);
      (static_cast<T&>(c).*fn)(static_cast<int>(i));
    });
  }
  template <class C>
  ClassBuilder& method(std::string name, void (C::*fn)(const std::string&)) {
    return addMethod(std::move(name), ArgKind::String, [fn](Component& c, const Value& v) {
      auto* s = v.as<std::string>();
      (static_cast<T&>(c).*fn)(s ? *s : std::string());
    });
  }
  template <class C>
  ClassBuilder& method(std::string name, Routine (C::*fn)()) {
    return addRoutine(std::move(name), ArgKind::None,
                      [fn](Component& c, const Value&) { return (static_cast<T&>(c).*fn)(); });
  }
  template <class C>
  ClassBuilder& method(std::string name, Routine (C::*fn)(int)) {
    return addRoutine(std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
      int64_t i = 0;
      v.toInt(i);
      return (static_cast<T&>(c).*fn)(static_cast<int>(i));
    });
  }

 private:
  ClassBuilder& addMethod(std::string name, ArgKind arg,
                          std::function<void(Component&, const Value&)> call) {
    MethodInfo m;
    m.name = std::move(name);
    m.arg = arg;
    m.call = std::move(call);
    mInfo.methods.push_back(std::move(m));
    return *this;
  }
  ClassBuilder& addRoutine(std::string name, ArgKind arg,
                           std::function<Routine(Component&, const Value&)> make);

  TypeInfo& mInfo;
};

// Starts a routine made by a registered routine method (defined in behaviour.cpp).
void startRegisteredRoutine(Component& c, const MethodInfo& m, const Value& arg);

template <class T>
ClassBuilder<T>& ClassBuilder<T>::addRoutine(
    std::string name, ArgKind arg, std::function<Routine(Component&, const Value&)> make) {
  MethodInfo m;
  m.name = std::move(name);
  m.arg = arg;
  m.isRoutine = true;
  m.makeRoutine = std::move(make);
  mInfo.methods.push_back(std::move(m));
  MethodInfo& stored = mInfo.methods.back();
  stored.call = [name = stored.name](Component& c, const Value& v) {
    if (const MethodInfo* mi = c.type().findMethod(name)) startRegisteredRoutine(c, *mi, v);
  };
  return *this;
}

std::string demangle(const char* name);

template <class T>
TypeInfo& Registry::typeFor() {
  static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
  if (auto it = mByType.find(typeid(T)); it != mByType.end()) return *it->second;
  TypeInfo& info = mTypes.emplace_back();
  info.cppType = typeid(T);
  info.name = demangle(typeid(T).name());
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    info.isBehaviour = true;
    info.hasUpdate = !std::is_same_v<decltype(&T::update), decltype(&Behaviour::update)>;
    info.hasFixedUpdate =
        !std::is_same_v<decltype(&T::fixedUpdate), decltype(&Behaviour::fixedUpdate)>;
    info.hasLateUpdate =
        !std::is_same_v<decltype(&T::lateUpdate), decltype(&Behaviour::lateUpdate)>;
  }
  mByType[typeid(T)] = &info;
  return info;
}

template <class T>
struct Registrar {
  explicit Registrar(const char* name) {
    Registry& r = Registry::instance();
    TypeInfo& info = r.typeFor<T>();
    r.rename(info, name);
    info.explicitlyRegistered = true;
    if constexpr (requires(ClassBuilder<T> & b) { T::bind(b); }) {
      ClassBuilder<T> b(info);
      T::bind(b);
    }
  }
};

}  // namespace engine

// Registers a component type under its C++ name; its static bind() (if any)
// lists the fields and methods. Use once, in the type's own source file.
#define GH_CONCAT_INNER(a, b) a##b
#define GH_CONCAT(a, b) GH_CONCAT_INNER(a, b)
#define GH_REGISTER_COMPONENT(T) \
  static const ::engine::Registrar<T> GH_CONCAT(ghRegistrar_, __LINE__) { #T }
#define GH_REGISTER_COMPONENT_AS(T, NAME) \
  static const ::engine::Registrar<T> GH_CONCAT(ghRegistrar_, __LINE__) { NAME }
