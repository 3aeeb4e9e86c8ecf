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
#include "engine/core/field_kinds.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

class SceneObject;
struct TypeInfo;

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

// Registers the names of an enum's values (scene files may use either).
template <class E>
void registerEnum(std::string name, std::vector<std::pair<std::string, int64_t>> values) {
  EnumInfo& e = enumInfoOf<E>();
  e.name = std::move(name);
  e.values = std::move(values);
}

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
