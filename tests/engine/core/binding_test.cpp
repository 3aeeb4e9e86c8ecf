/*
 * Checks how text from data files is turned into something the engine can use: a method name into
 * a call on a component, and an asset path into a file path. The binding tests attach a small
 * component that records what it was called with, then compare that record and the returned
 * messages. There an empty string means success and other text is the reason for refusal. For
 * asset paths it is the other way round: an empty result is the refusal.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/asset.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {
class Panel : public Behaviour {
 public:
  // No test passes -1, so a 3 found here can only have come through the binding.
  int shown = -1;
  std::string named;
  void show(int i) { shown = i; }
  void rename(const std::string& s) { named = s; }
  // Bindings find methods by the strings given here, not by their C++ names; a method left out, or
  // a name such as "hide", is reported as missing.
  static void bind(ClassBuilder<Panel>& b) {
    b.method("show", &Panel::show).method("rename", &Panel::rename);
  }
};
GH_REGISTER_COMPONENT(Panel);
}  // namespace

TEST(MethodBinding, ChecksAndCallsTheTargetsMethod) {
  TestRuntime t;
  SceneObject& o = t.create("Panel");
  auto& p = o.addComponent<Panel>();
  // The empty second field names no component type, so any component of the object with a "show"
  // method will do. Naming "Button" further down makes the same method unreachable, as the object
  // has only a Panel.
  MethodBinding b{Ref<SceneObject>(o), "", "show", Value(int64_t{3})};
  EXPECT_EQ(b.check(), "");
  EXPECT_EQ(b.invoke(), "");
  EXPECT_EQ(p.shown, 3);

  MethodBinding wrongArg{Ref<SceneObject>(o), "", "show", Value(std::string("x"))};
  EXPECT_EQ(wrongArg.check(), "show expected an int argument, got \"x\"");
  MethodBinding missing{Ref<SceneObject>(o), "", "hide", {}};
  EXPECT_EQ(missing.check(), "/Panel has no component with a method \"hide\"");
  MethodBinding otherType{Ref<SceneObject>(o), "Button", "show", Value(int64_t{1})};
  EXPECT_NE(otherType.check(), "");
  // An empty reference must come back as a message from invoke() itself, with no check() called
  // beforehand.
  MethodBinding noTarget{{}, "", "show", {}};
  EXPECT_EQ(noTarget.invoke(), "the target object is missing");
}

TEST(MethodBinding, TravelsThroughValues) {
  TestRuntime t;
  SceneObject& o = t.create("Panel");
  o.addComponent<Panel>();
  MethodBinding b{Ref<SceneObject>(o), "Panel", "rename", Value(std::string("x"))};
  MethodBinding back;
  // fromValue() fills `back` and returns its error text, so this line must pass before the
  // comparison below means anything.
  EXPECT_EQ(FieldTraits<MethodBinding>::fromValue(FieldTraits<MethodBinding>::toValue(b), back),
            "");
  EXPECT_EQ(back, b);
}

struct ResolveCase {
  const char* path;
  bool accepted;
};
class AssetPaths : public testing::TestWithParam<ResolveCase> {};
TEST_P(AssetPaths, StayInsideTheAssetFolder) {
  const AssetLibrary lib;
  std::string r = lib.resolve(GetParam().path);
  EXPECT_EQ(!r.empty(), GetParam().accepted) << GetParam().path << " -> " << r;
}
// What counts is whether the path ever climbs above its start. "sounds/../scenes/game.json" goes
// down one, up one and down again, so it stays inside; "sounds/../../etc/passwd" goes down one and
// up two, ending outside.
INSTANTIATE_TEST_SUITE_P(Table, AssetPaths,
                         testing::Values(ResolveCase{"sounds/door.toml", true},
                                         ResolveCase{"sounds/../scenes/game.json", true},
                                         ResolveCase{"../secret", false},
                                         ResolveCase{"sounds/../../etc/passwd", false},
                                         ResolveCase{"/etc/passwd", false}, ResolveCase{"", false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AssetPaths, AnOverlayFileWinsOverTheRoots) {
  testsupport::TempDir root, overlay;
  // Opening for writing creates an empty file, which is enough here because resolve() is asked
  // only where a file is.
  auto touch = [](const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); };
  touch(root.path() + "/a.json");
  touch(overlay.path() + "/b.json");
  AssetLibrary lib;
  lib.setRoot(root.path());
  lib.setOverlay(overlay.path());
  EXPECT_EQ(lib.resolve("a.json"), root.path() + "/a.json");
  EXPECT_EQ(lib.resolve("b.json"), overlay.path() + "/b.json");
  EXPECT_EQ(lib.resolve("c.json"), root.path() + "/c.json")
      << "a missing file is named under the root";
  // Refused although b.json exists in the overlay: the overlay does not loosen the rule against
  // leaving the folder.
  EXPECT_EQ(lib.resolve("../b.json"), "");
}
