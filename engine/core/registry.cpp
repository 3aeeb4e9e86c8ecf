/*
 * Looks up component types, fields and methods by name and turns those names into calls. Types
 * link to their bases, and member searches walk that chain from the derived end. A MethodBinding
 * converts to and from a Value, check() tests it without calling, and invoke() finds the receiver
 * afresh each time before passing the call to Registry::callMethod. Binding and call failures come
 * back as text, with an empty string for success.
 */
#include "engine/core/registry.hpp"

#include <cxxabi.h>
#include <algorithm>

#include "engine/core/scene_object.hpp"

namespace engine {

const std::string& typeNameOf(const TypeInfo& t) { return t.name; }

// The nearest type wins, so a field hides one of the same name in a base; allFields() still lists
// both.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = mByName.find(std::string(name));
  return it == mByName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = mByType.find(type);
  return it == mByType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : mTypes)
    if (t.explicitlyRegistered) out.push_back(&t);
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

// typeFor() enters a type under its C++ type only, so this is what makes it findable by name. The
// old entry is erased only if it is this type's own, and a name already taken passes to the latest
// type.
void Registry::rename(TypeInfo& info, std::string name) {
  if (auto it = mByName.find(info.name); it != mByName.end() && it->second == &info)
    mByName.erase(it);
  info.name = std::move(name);
  mByName[info.name] = &info;
}

std::unique_ptr<Component> Registry::create(const TypeInfo& info) const {
  return info.create ? info.create() : nullptr;
}

std::string Registry::callMethod(Component& target, std::string_view method, const Value& arg) {
  const MethodInfo* m = target.type().findMethod(method);
  if (!m) return std::string(target.typeName()) + " has no method \"" + std::string(method) + "\"";
  // Checked before the call because the wrappers made by ClassBuilder ignore a mismatch and would
  // pass on 0 or an empty string.
  switch (m->arg) {
    case ArgKind::None: break;
    case ArgKind::Int: {
      int64_t i;
      if (!arg.toInt(i))
        return "method \"" + std::string(method) + "\" " + expectedGot("an int argument", arg);
      break;
    }
    case ArgKind::String:
      if (!arg.as<std::string>())
        return "method \"" + std::string(method) + "\" " + expectedGot("a string argument", arg);
      break;
  }
  m->call(target, arg);
  return "";
}

Value FieldTraits<MethodBinding>::toValue(const MethodBinding& b) {
  BindingValue v;
  v.target = b.target.handle();
  v.component = b.component;
  v.method = b.method;
  // An argument that is neither an int nor a string leaves v.argument at its default.
  if (auto* i = b.argument.as<int64_t>()) v.argument = *i;
  if (auto* s = b.argument.as<std::string>()) v.argument = *s;
  return v;
}

std::string FieldTraits<MethodBinding>::fromValue(const Value& v, MethodBinding& out) {
  auto* b = v.as<BindingValue>();
  if (!b) return expectedGot("a method binding", v);
  // A target path must have been turned into a handle before this point. out is written only after
  // both checks, so a failure leaves it unchanged.
  if (b->target.isNull() && !b->targetPath.empty())
    return "expected a binding whose target is resolved, got \"" + b->targetPath + "\"";
  out.target = Ref<SceneObject>::fromHandle(b->target);
  out.component = b->component;
  out.method = b->method;
  out.argument = std::visit([](const auto& a) { return Value(a); }, b->argument);
  return "";
}

std::string kinds::checkBinding(const Value& v, const FieldType&) {
  MethodBinding b;
  if (std::string err = FieldTraits<MethodBinding>::fromValue(v, b); !err.empty()) return err;
  return b.check();
}

namespace {
// The component of the binding's target that should receive the call.
Component* bindingReceiver(const MethodBinding& b, std::string& error) {
  SceneObject* target = b.target.get();
  if (!target) {
    error = "the target object is missing";
    return nullptr;
  }
  // Components are tried in order, and the first with the method wins. A named component must
  // match the name of its own type(), so naming a base type does not select a derived one.
  for (auto& c : target->components()) {
    if (!b.component.empty() && c->type().name != b.component) continue;
    if (c->type().findMethod(b.method)) return c.get();
  }
  error = target->path() + " has no " +
          (b.component.empty() ? std::string("component") : b.component) + " with a method \"" +
          b.method + "\"";
  return nullptr;
}
}  // namespace

std::string MethodBinding::check() const {
  std::string error;
  Component* c = bindingReceiver(*this, error);
  if (!c) return error;
  // Not null: bindingReceiver() returns only components whose type has the method.
  const MethodInfo* m = c->type().findMethod(method);
  int64_t i;
  if (m->arg == ArgKind::Int && !argument.toInt(i))
    return method + " " + expectedGot("an int argument", argument);
  if (m->arg == ArgKind::String && !argument.as<std::string>())
    return method + " " + expectedGot("a string argument", argument);
  return "";
}

std::string MethodBinding::invoke() const {
  std::string error;
  Component* c = bindingReceiver(*this, error);
  if (!c) return error;
  return Registry::callMethod(*c, method, argument);
}

std::string demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // __cxa_demangle returns a malloc'd buffer the caller must free, or null on failure, when the
  // mangled name is kept; free() accepts null.
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

}  // namespace engine
