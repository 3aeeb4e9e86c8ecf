// The field-kind table: every kind reads what a data file says, writes it
// back in the form it reads, says whether it resolves and how it animates.
// A new kind needs its row here (EveryKindHasItsCase fails without one).
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/registry.hpp"

using namespace engine;

namespace {

// The gap between 0 and 3 tells a value from its position: Gloss is the second name but has the
// value 3, so code that mixed up the two would fail the enum row.
enum class Finish { Matte = 0, Gloss = 3 };

class Marker : public Asset {
 public:
  static constexpr std::string_view kKind = "marker";
  std::string_view assetKind() const override { return kKind; }
};

// Layer "Player" is 8; the only asset is the marker "flag".
class Context : public FieldContext {
 public:
  std::optional<int> layer(std::string_view name) const override {
    if (name == "Player") return 8;
    return std::nullopt;
  }
  AssetLoad loadAsset(std::string_view kind, std::string_view path) const override {
    // A refusal is a null asset plus a message, and the asset row of the table expects this very
    // message for "pole".
    if (kind != Marker::kKind || path != "flag")
      return {nullptr, "no marker \"" + std::string(path) + "\""};
    auto m = std::make_shared<Marker>();
    // The path is what names the marker: the asset row expects it to be written back as "flag",
    // and the marker has no other member of its own to hold that.
    m->setPath("flag");
    return {m, {}};
  }
};

struct KindCase {
  const char* name;
  // A function and not a ready FieldType, so the table holds plain pointers and numbers and asks
  // for no type until a test calls it. The enum's names are registered by then.
  FieldType (*type)();
  const char* in;
  const char* out;  // the dump of what was read; "" when it needs resolving first
  int animFloats;
  const char* refused;  // a text the kind refuses
  const char* message;  // and what it says
};

// GoogleTest finds this by argument lookup and prints the case's name in its output; without it
// the struct would show as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

template <class M>
FieldType typeOf() {
  return FieldTraits<M>::type();
}

// Some rows read one form and write another. Layer mask: "Player" is bit 8 and 3 is bit 3, so 256
// + 8 = 264. Colour: 0.5 of 255 rounds to 128, which is 80 in hex, and the alpha left out becomes
// ff. Rotation: a quaternion with y = w = 0.7071068 is a turn of 90 degrees about y. An int may be
// written -12.0 as long as it is whole.
const KindCase kCases[] = {
    {"bool", typeOf<bool>, "true", "true", 1, "1", "expected true or false, got 1"},
    {"int", typeOf<int16_t>, "-12.0", "-12", 1, "40000",
     "expected an integer from -32768 to 32767, got 40000"},
    {"float", typeOf<float>, "0.1", "0.1", 1, "\"fast\"", "expected a number, got \"fast\""},
    {"string", typeOf<std::string>, "\"door\"", "\"door\"", 0, "3", "expected a string, got 3"},
    {"vec2", typeOf<Vec2>, "[1, 2.5]", "[1.0,2.5]", 2, "[1]",
     "expected a list of 2 numbers, got a list of 1"},
    {"vec3", typeOf<Vec3>, "[0, 0, 1]", "[0.0,0.0,1.0]", 3, "[0, \"x\", 0]",
     "/1: expected a number, got \"x\""},
    {"vec4", typeOf<Vec4>, "[1, 2, 3, 4]", "[1.0,2.0,3.0,4.0]", 4, "[0, 0, 0, 1e20]",
     "/3: expected a finite number of at most 1e9, got 1e+20"},
    {"colour", typeOf<Color>, "[1, 0.5, 0]", "\"#ff8000ff\"", 4, "\"#12\"",
     "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"#12\""},
    {"rotation", typeOf<Quat>, "{\"quat\": [0, 0.7071068, 0, 0.7071068]}", "[0.0,90.0,0.0]", 0,
     "{\"quat\": [0, 0, 0, 0]}", "/quat: expected a non-zero quaternion [x, y, z, w]"},
    {"placement", typeOf<Placement>, "{\"position\": [1, 2, 3], \"rotation\": [0, 90, 0]}",
     "{\"position\":[1.0,2.0,3.0],\"rotation\":[0.0,90.0,0.0]}", 0, "{\"pos\": [1, 2, 3]}",
     "/pos: unknown key \"pos\" of a placement (expected one of: position, rotation)"},
    {"enum", typeOf<Finish>, "3", "\"Gloss\"", 1, "\"Satin\"",
     "expected a value of Finish (Matte, Gloss), got \"Satin\""},
    {"layer mask", typeOf<LayerMask>, "[\"Player\", 3]", "264", 0, "[\"Roof\"]",
     "/0: unknown layer \"Roof\" (layers are named in build.json)"},
    {"object reference", typeOf<Ref<SceneObject>>, "\"../hands\"", "", 0, "\"\"",
     "expected a path to an object (\"/Level/door\", \"../hands\") or null, got \"\""},
    {"component reference", typeOf<Ref<Component>>, "\"/Level/door#Door\"", "", 0, "4",
     "expected a path to an object (\"/Level/door\", \"../hands\") or null, got 4"},
    {"asset", typeOf<std::shared_ptr<Marker>>, "\"flag\"", "\"flag\"", 0, "\"pole\"",
     "no marker \"pole\""},
    {"list", typeOf<std::vector<int32_t>>, "[1, 2, 3]", "[1,2,3]", 0, "[1, true]",
     "/1: expected an integer, got true"},
    {"method binding", typeOf<MethodBinding>,
     "{\"target\": \".\", \"method\": \"open\", \"arg\": 3}", "", 0, "{\"target\": \".\"}",
     "expected a binding with a target and a method, got an object"},
};

// The initialiser runs the registration during static initialisation, before main() starts the
// tests, so the enum row can read and write names. The bool exists to give the call a place to
// run.
const bool kFinishNamed = [] {
  registerEnum<Finish>("Finish", {{"Matte", 0}, {"Gloss", 3}});
  return true;
}();

class FieldKinds : public testing::TestWithParam<KindCase> {};

// Parses `text` and hands its root to the reader of the type's kind. If the parse fails, v stays a
// default Value, so success has to be judged by `errors` and not by the result.
Value read(const FieldType& t, const char* text, data::Errors& errors) {
  data::Reader r("kind.json", errors);
  data::Document doc;
  Value v;
  if (r.parse(text, doc)) r.part([&] { v = fieldKind(t.kind).read(r, doc.root(), t, Context()); });
  return v;
}

}  // namespace

TEST_P(FieldKinds, ReadWriteResolveAndAnimate) {
  const KindCase& c = GetParam();
  const FieldType t = c.type();
  const FieldKindInfo& kind = fieldKind(t.kind);
  EXPECT_EQ(kind.name, c.name);
  EXPECT_EQ(kind.kind, t.kind);

  data::Errors errors;
  const Value v = read(t, c.in, errors);
  // Stops the case here, since the checks below compare against v and would mean nothing after a
  // failed read.
  ASSERT_TRUE(errors.ok()) << errors.text();
  EXPECT_EQ(needsResolve(t), c.out[0] == '\0') << "only what holds paths waits to be resolved";
  if (c.out[0]) {
    nlohmann::ordered_json j;
    kind.write(v, t, data::Out(j));
    EXPECT_EQ(j.dump(), c.out);
    data::Errors again;
    // Compares the values and not the texts, because the written form may differ from the input:
    // the enum row reads 3, writes "Gloss", and must get the same value from both.
    EXPECT_EQ(describe(read(t, j.dump().c_str(), again)), describe(v)) << "writes what it reads";
  }

  EXPECT_EQ(kind.animFloats, c.animFloats);
  if (kind.animFloats > 0) {
    // Four floats fit the widest kinds in the table, vec4 and colour. A kind that animates more
    // needs a larger array, or toFloats would write past it.
    float f[4] = {};
    ASSERT_TRUE(kind.toFloats(v, f));
    EXPECT_EQ(describe(kind.fromFloats(f)), describe(v)) << "floats carry the value";
  }

  data::Errors refusal;
  read(t, c.refused, refusal);
  // One bad text must give exactly one error, so a reader may not report the same fault again on
  // its way out. Path and message are joined because some rows expect both, such as "/1: expected
  // an integer, got true" for the second element of a list.
  ASSERT_EQ(refusal.list.size(), 1u) << refusal.text();
  const std::string said = refusal.list[0].path + ": " + refusal.list[0].message;
  EXPECT_NE(said.find(c.message), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Table, FieldKinds, testing::ValuesIn(kCases), [](const auto& info) {
  // GoogleTest takes letters, digits and underscores in a test name, so "layer mask" becomes
  // "layer_mask".
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

TEST(FieldKinds, EveryKindHasItsCase) {
  std::set<FieldKind> covered;
  // The kind comes from the type itself and not from the row's name, so a mislabelled row cannot
  // count as covering another kind.
  for (const KindCase& c : kCases) covered.insert(c.type().kind);
  for (const FieldKindInfo& k : kFieldKinds)
    EXPECT_TRUE(covered.count(k.kind)) << "no case for the kind \"" << k.name << "\"";
}

namespace {

// Every object path is object 7, every component path component 9; the calls
// are recorded.
class Paths : public PathResolver {
 public:
  // Mutable because the resolver's methods are const yet have to record their calls, in order.
  mutable std::vector<std::string> asked;
  ObjectHandle object(std::string_view path, std::string& error) const override {
    asked.push_back("object " + std::string(path));
    // The comma expression sets the error first and then returns a null handle, which is how a
    // resolver reports failure.
    if (path == "gone") return error = "no object \"gone\"", ObjectHandle{};
    return {7, 1};
  }
  ObjectHandle component(std::string_view path, std::string_view typeName, const TypeInfo*,
                         std::string&) const override {
    asked.push_back("component " + std::string(path) + " " + std::string(typeName));
    return {9, 1};
  }
};

}  // namespace

TEST(FieldKinds, PathsBecomeHandlesThroughTheScenesResolver) {
  struct Case {
    FieldType (*type)();
    const char* in;
    std::vector<std::string> asked;
    ObjectHandle (*handle)(const Value&);
  };
  // A value that holds no handle gives a null one, so a path left unresolved fails the check below
  // instead of dereferencing a null pointer.
  const auto plain = [](const Value& v) {
    return v.as<ObjectHandle>() ? *v.as<ObjectHandle>() : ObjectHandle{};
  };
  // Looks at the second element, so a resolver that stopped after the first would be caught.
  const auto second = [](const Value& v) {
    auto* l = v.as<ValueList>();
    return l && l->size() == 2 && (*l)[1].as<ObjectHandle>() ? *(*l)[1].as<ObjectHandle>()
                                                             : ObjectHandle{};
  };
  // Wants the path emptied as well as the handle set: a resolved binding no longer carries its
  // path.
  const auto target = [](const Value& v) {
    auto* b = v.as<BindingValue>();
    return b && b->targetPath.empty() ? b->target : ObjectHandle{};
  };
  // A component path is split at '#': "/Level/door#Door" asks for Door on /Level/door, and
  // "#Door", with nothing before the sign, asks on ".".
  const Case cases[] = {
      {typeOf<Ref<SceneObject>>, "\"../hands\"", {"object ../hands"}, plain},
      {typeOf<Ref<Component>>, "\"/Level/door#Door\"", {"component /Level/door Door"}, plain},
      {typeOf<Ref<Component>>, "\"#Door\"", {"component . Door"}, plain},
      {typeOf<std::vector<Ref<SceneObject>>>, "[\"a\", \"b\"]", {"object a", "object b"}, second},
      {typeOf<MethodBinding>, "{\"target\": \".\", \"method\": \"open\"}", {"object ."}, target},
  };
  for (const Case& c : cases) {
    const FieldType t = c.type();
    data::Errors errors;
    Value v = read(t, c.in, errors);
    ASSERT_TRUE(errors.ok()) << errors.text();
    // A fresh resolver for each case, so `asked` holds the calls of this one alone.
    Paths paths;
    std::string error;
    ASSERT_TRUE(fieldKind(t.kind).resolve(v, t, paths, error)) << c.in << ": " << error;
    EXPECT_EQ(paths.asked, c.asked) << c.in;
    EXPECT_FALSE(c.handle(v).isNull()) << c.in << " holds a handle once resolved";
  }
  // A list names the element that did not resolve.
  const FieldType list = typeOf<std::vector<Ref<SceneObject>>>();
  data::Errors errors;
  // Reading succeeds with "gone" in the list, as paths are not looked up until resolve(). The
  // index in the message counts from 0, so the second element is [1].
  Value v = read(list, "[\"a\", \"gone\"]", errors);
  std::string error;
  EXPECT_FALSE(fieldKind(list.kind).resolve(v, list, Paths(), error));
  EXPECT_EQ(error, "[1]: no object \"gone\"");
}
