// Field kinds: what a registered field can hold, in one table. A row per
// kind says its name, how it reads from a data file and writes back, how the
// paths it holds become handles once every object exists (and what is then
// checked), and whether an animation curve can drive it (as how many floats).
// The registry, the scene reader and writer, the instantiator and the
// animator all go through the table.
//
// A new kind: its FieldKind, its member type's FieldTraits (how the C++
// member reads and writes as a Value) and its row in kFieldKinds, all in this
// file, and its case in tests/engine/core/field_kinds_test.cpp. (A kind whose
// value is a new C++ type also adds that type to Value, value.hpp.)
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/data_file.hpp"
#include "engine/core/data_rotation.hpp"
#include "engine/core/field_type.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

// clang-format off
enum class FieldKind : uint8_t {
  // The order is load-bearing: a kind's number is its index into kFieldKinds, so a new kind goes
  // in at the same place in both. Count is the number of kinds, not a kind itself, and stays last.
  Bool, Int, Float, String, Vec2, Vec3, Vec4, Color, Quat, Placement, Enum, LayerMask,
  ObjectRef, ComponentRef, Asset, List, Binding, Count
};
// clang-format on

inline const FieldKindInfo& fieldKind(FieldKind k);
// Declared ahead of the table because PlainFieldTraits and the list functions look rows up, while
// the rows in turn hold pointers to those functions.
inline std::string_view fieldKindName(FieldKind k);

// ---------------------------------------------------------------------------
// Field traits: how a member type maps to a field kind and back.

template <class M, class = void>
struct FieldTraits;  // no specialisation: this member type cannot be registered

// In these traits toValue cannot fail, while fromValue returns "" on success or a message on
// refusal. The shown bodies leave `out` as it was when they refuse.
template <>
struct FieldTraits<bool> {
  static FieldType type() { return {FieldKind::Bool}; }
  static Value toValue(bool v) { return v; }
  static std::string fromValue(const Value& v, bool& out) {
    // The comma expression assigns first and then returns the empty string that means success.
    if (auto* b = v.as<bool>()) return out = *b, "";
    return expectedGot("true or false", v);
  }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  // The limits of the C++ type travel with the field, so readInt can refuse a number while it
  // still has the file's node at hand. A uint8_t gives 0..255.
  static FieldType type() {
    FieldType t{FieldKind::Int};
    t.minInt = static_cast<int64_t>(std::numeric_limits<I>::min());
    // A Value holds integers as int64_t, so the top of a wider unsigned type is cut to INT64_MAX:
    // a uint64_t field takes 0..INT64_MAX. Casting its real maximum would give -1 and an empty
    // range.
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
    // Checked again here because a Value need not come from readInt. Without it the cast below
    // would wrap: 300 would become 44 in a uint8_t.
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
EnumInfo& enumInfoOf() {
  static EnumInfo info;
  return info;
}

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
    // While no names are registered for E, any integer is let through. Once there are some, only a
    // listed value is accepted, so with values 0 and 1 registered a 2 is refused.
    if (!e.values.empty() && !e.nameOf(i)) return expectedGot("a value of " + e.name, v);
    out = static_cast<E>(i);
    return "";
  }
};

// A member type that is its own Value storage.
template <class V, FieldKind K>
struct PlainFieldTraits {
  static FieldType type() { return {K}; }
  static Value toValue(const V& v) { return v; }
  static std::string fromValue(const Value& v, V& out) {
    // V must be exactly the type the Value stores, as nothing is converted here. The refusal uses
    // the row's name, so a Color field says "expected colour, got ...".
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
  // The mask goes out as a non-negative number: all layers is 4294967295, not -1.
  static Value toValue(LayerMask m) { return static_cast<int64_t>(m.bits); }
  static std::string fromValue(const Value& v, LayerMask& out) {
    int64_t i;
    // Both spellings of 32 bits are taken, signed and unsigned. -1 and 4294967295 end up as the
    // same bits, 0xffffffff.
    if (!v.toInt(i) || i < INT32_MIN || i > UINT32_MAX) return expectedGot("a layer mask", v);
    out.bits = static_cast<uint32_t>(i);
    return "";
  }
};

template <>
struct FieldTraits<MethodBinding> {
  static FieldType type() { return {FieldKind::Binding}; }
  // Only declared here, since field_type.hpp gives MethodBinding no more than a forward
  // declaration.
  static Value toValue(const MethodBinding& b);
  static std::string fromValue(const Value& v, MethodBinding& out);
};

template <class T>
struct FieldTraits<Ref<T>> {
  static FieldType type() {
    // An object reference needs no further type. A component reference records which component it
    // wants, and resolveComponentRef hands that to the PathResolver.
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
    // An empty Value is how a null in the data file arrives (see readRef), so it clears the
    // reference and counts as success.
    if (v.empty()) return out.reset(), "";
    auto* h = v.as<ObjectHandle>();
    if (!h) return expectedGot("a reference", v);
    Ref<T> r = Ref<T>::fromHandle(*h);
    // A null handle may give a null reference. A handle that names something but yields an empty
    // Ref is refused, or a reference of the wrong type would silently turn into null.
    if (!h->isNull() && !r) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        return "expected a reference to a scene object";
      } else {
        return "expected a reference to a " + typeNameOf(typeInfoOf<T>());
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
  // Cast up to the base pointer, because fromValue asks the Value for exactly shared_ptr<Asset>
  // and would not find a shared_ptr<T>.
  static Value toValue(const std::shared_ptr<T>& a) { return std::static_pointer_cast<Asset>(a); }
  static std::string fromValue(const Value& v, std::shared_ptr<T>& out) {
    if (v.empty()) return out.reset(), "";
    auto* a = v.as<std::shared_ptr<Asset>>();
    if (!a) return expectedGot("an asset path", v);
    // The cast shares ownership with the Value's pointer. It gives null both for a null asset and
    // for one of another kind, so the next line looks at *a to tell them apart.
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
    // The element type is built by the same traits, so lists nest: vector<vector<int>> becomes a
    // List of List of Int. Copies of the FieldType share this one element.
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
    // Filled on the side and moved into `out` only when every element has been accepted, so a bad
    // element leaves the member's old list whole.
    std::vector<X> result(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      // vector<bool> packs its bits and has no bool& to hand out, so the element is read into a
      // local and then stored.
      if constexpr (std::is_same_v<X, bool>) {
        bool b = false;
        if (std::string err = FieldTraits<bool>::fromValue((*list)[i], b); !err.empty())
          return "[" + std::to_string(i) + "]: " + err;
        result[i] = b;
      } else {
        // The index goes in front of the element's own message, and nested lists stack them: a bad
        // third number in the second list reads "[1]: [2]: expected an integer, got ...".
        if (std::string err = FieldTraits<X>::fromValue((*list)[i], result[i]); !err.empty())
          return "[" + std::to_string(i) + "]: " + err;
      }
    }
    out = std::move(result);
    return "";
  }
};

// ---------------------------------------------------------------------------
// The rows' reading, writing and animation, kind by kind.

namespace kinds {

using data::Node;
using data::Out;
using data::Reader;

// The pair for kinds with 0 animated floats. It keeps both function pointers in the row callable,
// so no null test is needed before a call.
inline Value none(const float*) { return {}; }
inline bool noFloats(const Value&, float*) { return false; }
inline Value readBool(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  return r.boolean(n);
}
inline void writeBool(const Value& v, const FieldType&, Out out) {
  // A Value without a bool is written as null rather than as false. The vector, colour, rotation
  // and placement writers do the same.
  if (auto* b = v.as<bool>()) return out.boolean(*b);
  out.null();
}

inline Value readInt(Reader& r, const Node& n, const FieldType& t, const FieldContext&) {
  return r.integerIn(n, t.minInt, t.maxInt);
}
// Also the writer of the LayerMask row, whose Value is an int64_t too. The result of toInt is not
// tested, so `i` starts at 0.
inline void writeInt(const Value& v, const FieldType&, Out out) {
  int64_t i = 0;
  v.toInt(i);
  out.integer(i);
}
inline bool intToFloats(const Value& v, float* out) {
  int64_t i;
  // out[0] is written only when the value is an integer, then the comma yields true. A float holds
  // whole numbers exactly up to 2^24, so 16777217 arrives as 16777216.
  return v.toInt(i) && (out[0] = static_cast<float>(i), true);
}
// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain
// cast would turn 2.999 into 2.
inline Value intFromFloats(const float* v) { return static_cast<int64_t>(std::lround(v[0])); }

inline Value readFloat(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  return r.number(n);
}
inline void writeFloat(const Value& v, const FieldType&, Out out) {
  double d = 0;
  v.toDouble(d);
  // Narrowed because toValue widened the member to double. A value that began as a float comes
  // back exactly, without the extra digits that 0.1f shows as a double.
  out.number(static_cast<float>(d));
}

inline Value readString(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  return r.string(n);
}
inline void writeString(const Value& v, const FieldType&, Out out) {
  auto* s = v.as<std::string>();
  out.string(s ? *s : std::string());
}

// Vec2, Vec3, Vec4: a list of N numbers.
template <class V, int N>
Value readVec(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  V v(0);
  // The N numbers go straight into the vector through the address of x. This relies on the
  // components being floats that lie side by side in the order x, y, z, w, as do writeVec,
  // vecToFloats and vecFromFloats.
  r.numbers(n, N, &v.x);
  return v;
}
template <class V, int N>
void writeVec(const Value& v, const FieldType&, Out out) {
  if (auto* p = v.as<V>()) return out.numbers(&p->x, N);
  out.null();
}
template <class V, int N>
bool vecToFloats(const Value& v, float* out) {
  auto* p = v.as<V>();
  // The caller's buffer must have room for N floats, the animFloats of the same row. It is left
  // untouched when the Value is not a V.
  return p && (std::copy(&p->x, &p->x + N, out), true);
}
template <class V, int N>
Value vecFromFloats(const float* f) {
  V v(0);
  std::copy(f, f + N, &v.x);
  return v;
}

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
inline Value readColor(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  Color c;
  if (n.isString()) {
    if (!Color::parseHex(n.asString(), c))
      r.failExpected("a colour \"#rrggbb\" or \"#rrggbbaa\"", n);
    return c;
  }
  // The size is settled before the numbers are read, since it becomes the count for a buffer of
  // four.
  if (!n.isList() || (n.size() != 3 && n.size() != 4))
    r.failExpected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1", n);
  // Alpha starts at 1, so a list of three is opaque: [0.2, 0.4, 0.6] fills the first three places
  // and gives {0.2, 0.4, 0.6, 1}.
  float v[4] = {0, 0, 0, 1};
  r.numbers(n, static_cast<int>(n.size()), v);
  return Color{v[0], v[1], v[2], v[3]};
}
inline void writeColor(const Value& v, const FieldType&, Out out) {
  // Written in the hex form whichever form the file used; readColor takes it back through its
  // string branch.
  if (auto* c = v.as<Color>()) return out.string(c->toHex());
  out.null();
}
inline bool colorToFloats(const Value& v, float* out) {
  auto* c = v.as<Color>();
  // The order r, g, b, a is shared with colorFromFloats. Change one and the channels of animated
  // colours swap.
  return c && (out[0] = c->r, out[1] = c->g, out[2] = c->b, out[3] = c->a, true);
}
inline Value colorFromFloats(const float* v) { return Color{v[0], v[1], v[2], v[3]}; }

inline Value readQuat(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  return readRotation(r, n);
}
inline void writeQuat(const Value& v, const FieldType&, Out out) {
  // Goes out through writeEuler, the same form that writePlacement uses for its rotation.
  if (auto* q = v.as<Quat>()) return writeEuler(*q, out);
  out.null();
}

// {"position": [x, y, z], "rotation": a rotation}
inline Value readPlacement(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  // Each key carries a plain function that fills its part of the Placement. The lambdas must
  // capture nothing to convert to function pointers.
  static constexpr Reader::Key<Placement> kKeys[] = {
      {"position", [](Reader& r, const Node& v, Placement& p) { r.numbers(v, 3, &p.position.x); }},
      {"rotation", [](Reader& r, const Node& v, Placement& p) { p.rotation = readRotation(r, v); }},
  };
  if (!n.isObject())
    r.failExpected("a placement {\"position\": [x, y, z], \"rotation\": [p, y, r]}", n);
  // A key the file leaves out never runs its function, so that part keeps what a default Placement
  // holds.
  Placement p;
  // readKeys reports failure by returning false, so the stop is thrown here. Otherwise a half-read
  // placement would be returned as a good value.
  if (!r.readKeys<Placement>(n, kKeys, p, "a placement")) throw Reader::Stop{};
  return p;
}
inline void writePlacement(const Value& v, const FieldType&, Out out) {
  auto* p = v.as<Placement>();
  if (!p) return out.null();
  out.member("position").numbers(&p->position.x, 3);
  writeEuler(p->rotation, out.member("rotation"));
}

inline Value readEnum(Reader& r, const Node& n, const FieldType& t, const FieldContext&) {
  // Stands in when the type has no EnumInfo. It has no names, only words for a message, and is
  // static so that the reference stays good.
  static const EnumInfo kUnnamed{"the enum", {}};
  return r.enumValue(n, t.enumInfo ? *t.enumInfo : kUnnamed);
}
inline void writeEnum(const Value& v, const FieldType& t, Out out) {
  int64_t i = 0;
  v.toInt(i);
  // A named value is written by name, which survives a renumbering of the enum. With {"Open", 1}
  // registered, 1 is written as "Open" and 7 as the number 7.
  if (const std::string* name = t.enumInfo ? t.enumInfo->nameOf(i) : nullptr)
    return out.string(*name);
  out.integer(i);
}

// A number, "Everything", "Nothing" or a list of layers.
inline Value readLayerMask(Reader& r, const Node& n, const FieldType&, const FieldContext& ctx) {
  if (n.isInteger()) {
    const int64_t v = n.asInteger();
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
      r.failExpected("a 32-bit layer mask", n);
    // Going through uint32_t gives each mask one stored form: -1 in the file is kept as
    // 4294967295, just as LayerMask's toValue would give it.
    return static_cast<int64_t>(static_cast<uint32_t>(v));
  }
  if (n.isString() && (n.asString() == "Everything" || n.asString() == "Nothing"))
    return static_cast<int64_t>(n.asString() == "Everything" ? 0xffffffffu : 0u);
  if (!n.isList())
    r.failExpected("a layer mask: a number, \"Everything\", \"Nothing\" or a list of layers", n);
  // Starts with no layer, so an empty list means the same as "Nothing".
  uint32_t bits = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    Reader::Seg s(r, i);
    // Layers may be numbers or names, mixed and repeated, as the bits are only or-ed: [0, 3, 3]
    // gives 1 | 8 = 9. The 1 is unsigned so that layer 31 can be shifted into the top bit.
    bits |= 1u << readLayer(r, n[i], ctx);
  }
  return static_cast<int64_t>(bits);
}

// ObjectRef "path", ComponentRef "path" or "path#Type": kept as written until resolved.
inline Value readRef(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  // Null becomes an empty Value, which the resolve functions below pass over and Ref's fromValue
  // turns into a null reference.
  if (n.isNull()) return {};
  if (!n.isString() || n.asString().empty())
    r.failExpected("a path to an object (\"/Level/door\", \"../hands\") or null", n);
  // The Value is a string for now and becomes an ObjectHandle when the row's resolve succeeds.
  // Ref's fromValue refuses the string, so resolving has to come first.
  return n.asString();
}
inline bool resolveObjectRef(Value& v, const FieldType&, const PathResolver& p,
                             std::string& error) {
  const std::string* path = v.as<std::string>();
  if (!path) return true;  // null
  const ObjectHandle h = p.object(*path, error);
  // Storing the handle destroys the string that `path` points to, so it must come after the
  // lookup. On failure the Value keeps its path and `error` is the resolver's.
  return !h.isNull() && (v = h, true);
}
inline bool resolveComponentRef(Value& v, const FieldType& t, const PathResolver& p,
                                std::string& error) {
  // No string means null or already a handle, so resolving a second time does no harm.
  const std::string* written = v.as<std::string>();
  if (!written) return true;
  std::string_view path = *written, typeName;
  // Split at the first '#': "../hands#Grip" gives the path "../hands" and the type "Grip". Without
  // a '#' the type name stays empty, and the first component that fits t.refType is taken.
  if (size_t hash = path.find('#'); hash != std::string_view::npos) {
    typeName = path.substr(hash + 1);
    path = path.substr(0, hash);
  }
  // "#Grip" alone leaves an empty path, which becomes ".", the object the field's owner sits on.
  // Both views point into the Value's string, so `v` may be assigned only after this call.
  const ObjectHandle h = p.component(path.empty() ? "." : path, typeName, t.refType, error);
  return !h.isNull() && (v = h, true);
}
inline void writeRef(const Value& v, const FieldType&, Out out) {
  auto* h = v.as<ObjectHandle>();
  // Expects a resolved value. A handle whose object is gone has an empty path and is written as
  // null; a component comes out as "path#Type", which resolveComponentRef can split again.
  std::string path = h ? handlePath(*h) : std::string();
  if (path.empty()) return out.null();
  out.string(path);
}

inline Value readAsset(Reader& r, const Node& n, const FieldType& t, const FieldContext& ctx) {
  if (n.isNull()) return {};
  if (!n.isString())
    r.failExpected("the path or name of a " + std::string(t.assetKind) + " asset", n);
  // Assets are loaded while reading, unlike references, since they do not depend on the scene's
  // objects. That is why the Asset row has no resolve.
  AssetLoad a = ctx.loadAsset(t.assetKind, n.asString());
  // The loader's own message is reported, so a missing asset is refused at its place in the file
  // instead of becoming a null pointer.
  if (!a.asset) r.fail(a.error);
  return a.asset;
}
inline void writeAsset(const Value& v, const FieldType&, Out out) {
  auto* a = v.as<std::shared_ptr<Asset>>();
  // Only the path is written, never the content. An empty Value and a null pointer both become
  // null.
  if (a && *a) return out.string((*a)->path());
  out.null();
}

inline Value readList(Reader& r, const Node& n, const FieldType& t, const FieldContext& ctx) {
  r.expectList(n);
  ValueList list;
  list.reserve(n.size());
  for (size_t i = 0; i < n.size(); ++i) {
    Reader::Seg s(r, i);
    // Each element goes through its own kind's row, so a list of lists comes back into this
    // function with the inner element type.
    list.push_back(fieldKind(t.element->kind).read(r, n[i], *t.element, ctx));
  }
  return list;
}
inline bool resolveList(Value& v, const FieldType& t, const PathResolver& p, std::string& error) {
  auto* list = v.as<ValueList>();
  // Null when the elements hold no paths, as in a list of floats, and then the list is done
  // without a walk.
  const auto resolve = fieldKind(t.element->kind).resolve;
  if (!list || !resolve) return true;
  for (size_t i = 0; i < list->size(); ++i)
    if (!resolve((*list)[i], *t.element, p, error)) {
      // The old message is copied into the new string before `error` is replaced. The first
      // failure ends the walk, and the elements before it stay resolved.
      error = std::string("[").append(std::to_string(i)).append("]: ").append(error);
      return false;
    }
  return true;
}
// Walks as resolveList does but changes nothing, and reports the first bad element only. Meant for
// after resolving, when the elements hold handles.
inline std::string checkList(const Value& v, const FieldType& t) {
  auto* list = v.as<ValueList>();
  const auto check = fieldKind(t.element->kind).check;
  if (!list || !check) return "";
  for (size_t i = 0; i < list->size(); ++i)
    if (std::string err = check((*list)[i], *t.element); !err.empty())
      return "[" + std::to_string(i) + "]: " + err;
  return "";
}
inline void writeList(const Value& v, const FieldType& t, Out out) {
  // Comes before the elements so that an empty list is still written as a list.
  out.list();
  if (auto* l = v.as<ValueList>())
    for (const Value& e : *l) fieldKind(t.element->kind).write(e, *t.element, out.append());
}

// {"target": path, "component": type, "method": name, "arg": int or string}
inline Value readBinding(Reader& r, const Node& n, const FieldType&, const FieldContext&) {
  static constexpr Reader::Key<BindingValue> kKeys[] = {
      {"target", [](Reader& r, const Node& v, BindingValue& b) { b.targetPath = r.string(v); }},
      {"component", [](Reader& r, const Node& v, BindingValue& b) { b.component = r.string(v); }},
      {"method", [](Reader& r, const Node& v, BindingValue& b) { b.method = r.string(v); }},
      {"arg",
       [](Reader& r, const Node& v, BindingValue& b) {
         // The argument's type follows the file: 3 is kept as an integer and "3" as a string. Null
         // does the same as leaving the key out, and a fraction, boolean, list or object is
         // refused.
         if (v.isInteger())
           b.argument = v.asInteger();
         else if (v.isString())
           b.argument = v.asString();
         else if (!v.isNull())
           r.failExpected("an int or string argument", v);
       }},
  };
  if (!n.isObject())
    r.failExpected("a binding {\"target\": path, \"method\": name, \"arg\": value}", n);
  BindingValue b;
  if (!r.readKeys<BindingValue>(n, kKeys, b, "a binding")) throw Reader::Stop{};
  // Keys left out leave these strings empty, so this one test covers both a missing key and an
  // empty one. The component is optional.
  if (b.targetPath.empty() || b.method.empty())
    r.failExpected("a binding with a target and a method", n);
  return b;
}
inline bool resolveBinding(Value& v, const FieldType&, const PathResolver& p, std::string& error) {
  auto* b = v.as<BindingValue>();
  // An empty targetPath means the target is already a handle, so a second call changes nothing.
  if (!b || b->targetPath.empty()) return true;
  const ObjectHandle h = p.object(b->targetPath, error);
  if (h.isNull()) return false;
  b->target = h;
  // Keeps a binding in one of two states, a path still to resolve or a handle. The path is cleared
  // only after the lookup succeeds, so a failed binding still says what it was looking for.
  b->targetPath.clear();
  return true;
}
// The target has a component with the method, and the argument fits it
// (registry.cpp, beside MethodBinding).
std::string checkBinding(const Value& v, const FieldType&);
inline void writeBinding(const Value& v, const FieldType&, Out out) {
  auto* b = v.as<BindingValue>();
  if (!b) return out.null();
  // Before resolving the path is written as it was read, afterwards it is made from the handle. It
  // is empty when the target object is gone, hence the null below.
  const std::string target = b->target.isNull() ? b->targetPath : handlePath(b->target);
  if (target.empty())
    out.member("target").null();
  else
    out.member("target").string(target);
  if (!b->component.empty()) out.member("component").string(b->component);
  out.member("method").string(b->method);
  // The argument holds one type at a time, so at most one of these two lines writes. With neither
  // an integer nor a string the "arg" key is left out, which readBinding accepts.
  if (auto* i = std::get_if<int64_t>(&b->argument)) out.member("arg").integer(*i);
  if (auto* s = std::get_if<std::string>(&b->argument)) out.member("arg").string(*s);
}

}  // namespace kinds

// clang-format off
// kind, name, read, write, resolve, check, animated floats, stepped, to floats, from floats
inline constexpr FieldKindInfo kFieldKinds[] = {
    {FieldKind::Bool, "bool", kinds::readBool, kinds::writeBool, nullptr, nullptr, 1, true,
     [](const Value& v, float* out) { auto* b = v.as<bool>(); return b && (out[0] = *b ? 1.0f : 0.0f, true); },
     [](const float* v) { return Value(v[0] >= 0.5f); }},
    {FieldKind::Int, "int", kinds::readInt, kinds::writeInt, nullptr, nullptr, 1, true,
     kinds::intToFloats, kinds::intFromFloats},
    {FieldKind::Float, "float", kinds::readFloat, kinds::writeFloat, nullptr, nullptr, 1, false,
     [](const Value& v, float* out) { double d; return v.toDouble(d) && (out[0] = static_cast<float>(d), true); },
     [](const float* v) { return Value(static_cast<double>(v[0])); }},
    {FieldKind::String, "string", kinds::readString, kinds::writeString, nullptr, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::Vec2, "vec2", kinds::readVec<Vec2, 2>, kinds::writeVec<Vec2, 2>,
     nullptr, nullptr, 2, false,
     kinds::vecToFloats<Vec2, 2>, kinds::vecFromFloats<Vec2, 2>},
    {FieldKind::Vec3, "vec3", kinds::readVec<Vec3, 3>, kinds::writeVec<Vec3, 3>,
     nullptr, nullptr, 3, false,
     kinds::vecToFloats<Vec3, 3>, kinds::vecFromFloats<Vec3, 3>},
    {FieldKind::Vec4, "vec4", kinds::readVec<Vec4, 4>, kinds::writeVec<Vec4, 4>,
     nullptr, nullptr, 4, false,
     kinds::vecToFloats<Vec4, 4>, kinds::vecFromFloats<Vec4, 4>},
    {FieldKind::Color, "colour", kinds::readColor, kinds::writeColor, nullptr, nullptr, 4, false,
     kinds::colorToFloats, kinds::colorFromFloats},
    {FieldKind::Quat, "rotation", kinds::readQuat, kinds::writeQuat, nullptr, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::Placement, "placement", kinds::readPlacement, kinds::writePlacement,
     nullptr, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::Enum, "enum", kinds::readEnum, kinds::writeEnum, nullptr, nullptr, 1, true,
     kinds::intToFloats, kinds::intFromFloats},
    {FieldKind::LayerMask, "layer mask", kinds::readLayerMask, kinds::writeInt,
     nullptr, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::ObjectRef, "object reference", kinds::readRef, kinds::writeRef,
     kinds::resolveObjectRef, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::ComponentRef, "component reference", kinds::readRef, kinds::writeRef,
     kinds::resolveComponentRef, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::Asset, "asset", kinds::readAsset, kinds::writeAsset, nullptr, nullptr, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::List, "list", kinds::readList, kinds::writeList,
     kinds::resolveList, kinds::checkList, 0, false,
     kinds::noFloats, kinds::none},
    {FieldKind::Binding, "method binding", kinds::readBinding, kinds::writeBinding,
     kinds::resolveBinding, kinds::checkBinding, 0, false,
     kinds::noFloats, kinds::none},
};
// clang-format on
constexpr bool rowsInKindOrder() {
  // Runs at compile time. With the Int and Float rows swapped, row 1 would carry kind 2 and the
  // build would stop, instead of integer fields being read as floats.
  for (size_t i = 0; i < std::size(kFieldKinds); ++i)
    if (static_cast<size_t>(kFieldKinds[i].kind) != i) return false;
  // Catches a kind added to the enum without a row, which the loop alone would miss.
  return std::size(kFieldKinds) == static_cast<size_t>(FieldKind::Count);
}
static_assert(rowsInKindOrder(), "every FieldKind has its row, in the enum's order");

// A bare array index with no bounds test, so `k` must be a real kind and never Count. The row
// order checked above is what makes it right.
inline const FieldKindInfo& fieldKind(FieldKind k) { return kFieldKinds[static_cast<size_t>(k)]; }
inline std::string_view fieldKindName(FieldKind k) { return fieldKind(k).name; }

}  // namespace engine
