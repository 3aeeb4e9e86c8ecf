/*
 * Turns JSON scenes and prefabs into live objects and checks them field by field, writes a scene
 * back out, and feeds the reader broken input. The tests of valid input share the "roundtrip"
 * scene, which a fixture's constructor loads, so their objects are live from the first line.
 * References are checked by address, so a lookalike object elsewhere in the scene would not pass.
 * Broken scenes sit in a table: one test body runs once per row, expects that row's message and
 * checks that the scene loaded before is still active.
 */
#include <gtest/gtest.h>

#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_reader.hpp"
#include "engine/scene/scene_writer.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace engine;
using namespace scenetest;
using engine::scene::LoadStatus;

namespace {

// Loads the scene in its constructor, after the SceneRuntime base is built. The checks there are
// EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
// constructor.
struct Loaded : SceneRuntime {
  Loaded() {
    EXPECT_TRUE(scenes->loadBuildList("scene/build.json"));
    auto load = scenes->loadScene("roundtrip");
    EXPECT_EQ(load->status(), LoadStatus::Ready) << load->error();
  }
  SceneObject& at(const char* path) {
    // Paths are absolute, from the scene's top. The path is printed on failure, as one test may
    // look up many.
    SceneObject* o = active().findObject(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
};

}  // namespace

TEST(SceneReader, EveryFieldKindArrivesAsWritten) {
  Loaded s;
  SceneObject& player = s.at("/Player");
  EXPECT_EQ(player.tag(), "Player");
  EXPECT_EQ(player.layer(), 8) << "layer by name from build.json";
  EXPECT_EQ(player.transform().localScale(), Vec3(2));
  auto* d = player.getComponent<Door>();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->enabled());
  EXPECT_EQ(d->speed, 3.5f);
  EXPECT_TRUE(d->open);
  EXPECT_EQ(d->count, -12);
  EXPECT_EQ(d->label, "player door");
  EXPECT_EQ(d->tint.toHex(), "#ff8000ff");
  EXPECT_EQ(d->axis, Vec3(0, 0, 1));
  // The angle passes through a quaternion and back, which rounds, so it is compared with a
  // tolerance where the plain fields are compared exactly.
  EXPECT_NEAR(eulerFromQuat(d->hinge).y, 90, 1e-3);
  EXPECT_EQ(d->pose.position, Vec3(1, 2, 3));
  EXPECT_EQ(d->kind, DoorKind::Glass);
  // The mask holds one bit per layer: layers 8 and 3 give 256 + 8 = 264. Bit 8 is the same layer
  // number the player itself has.
  EXPECT_EQ(d->mask.bits, (1u << 8) | (1u << 3));
  EXPECT_EQ(d->target.get(), &s.at("/Level/Objectives/0/lockedDoor"))
      << "absolute path into an inactive group";
  EXPECT_EQ(d->lock.get(), s.at("/Level/Gate/Left").getComponent<Lock>())
      << "component by path#Type";
  ASSERT_NE(d->creak, nullptr);
  ASSERT_EQ(d->hinges.size(), 3u);
  EXPECT_EQ(d->hinges[0].get(), &s.at("/Level/Gate/Left/Hinge"));
  EXPECT_EQ(d->hinges[1].get(), &s.at("/Level/Gate/Right/Hinge"))
      << "relative path climbing to the top";
  // An empty reference keeps its place in the list: the size above is still 3, and the entries
  // before it do not shift.
  EXPECT_FALSE(d->hinges[2]);
  EXPECT_EQ(d->codes, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(d->onOpen.invoke(), "");
  EXPECT_EQ(s.at("/Level/Gate/Right").getComponent<Lock>()->who, "player");
}

TEST(SceneReader, PrefabInstancesTakeOverridesAndPointIntoThemselves) {
  Loaded s;
  SceneObject& door = s.at("/Level/Objectives/0/lockedDoor");
  EXPECT_EQ(door.tag(), "interactable");
  EXPECT_EQ(door.layer(), 9);
  EXPECT_EQ(door.transform().localPosition(), Vec3(3, 0, 4));
  auto* d = door.getComponent<Door>();
  EXPECT_EQ(d->speed, 2);
  // Compared with this instance's own child: a reference left pointing at another instance's Hinge
  // would fail here.
  EXPECT_EQ(d->target.get(), door.findChild("Hinge")) << "relative reference inside the prefab";
  EXPECT_EQ(d->lock.get(), door.getComponent<Lock>());
  EXPECT_EQ(d->hinges[1].get(), door.findChild("Hinge/Pin"));
  EXPECT_EQ(d->onOpen.invoke(), "");
  EXPECT_EQ(door.getComponent<Lock>()->code, 7);

  // Left and Right both have the prefab's Door, so 9 here beside 2 on the left shows that an
  // override reaches one instance and does not write into the shared prefab.
  auto* right = s.at("/Level/Gate/Right").getComponent<Door>();
  EXPECT_EQ(right->speed, 9) << "override on a nested prefab's component";
  EXPECT_EQ(right->label, "right");
  EXPECT_EQ(s.at("/Level/Gate/Left").getComponent<Door>()->speed, 2)
      << "the sibling keeps the prefab's value";
  EXPECT_FALSE(s.at("/Level/Gate/Left/Hinge").activeSelf());
  // This is the world position, with the parents' transforms applied, unlike the local position
  // checked on the locked door above.
  EXPECT_EQ(s.at("/Level/Gate/Right").transform().position(), Vec3(12, 0, -5));
}

TEST(SceneReader, DumpReadsBackToTheSameDump) {
  Loaded s;
  // The dump must be taken before the load below, which replaces the active scene; the second dump
  // then describes the scene built from the first.
  std::string first = scene::dumpScene(s.active());
  auto again = s.scenes->loadSceneText(first, "dump.json");
  ASSERT_EQ(again->status(), LoadStatus::Ready) << again->error();
  std::string second = scene::dumpScene(s.active());
  EXPECT_EQ(first, second);
  // Equal dumps alone would not show a field that the writer leaves out both times, so an enum, a
  // component reference and a colour are also looked for in the text.
  EXPECT_NE(first.find("\"kind\": \"Glass\""), std::string::npos) << "enums dump by name";
  EXPECT_NE(first.find("\"lock\": \"/Level/Gate/Left#Lock\""), std::string::npos);
  EXPECT_NE(first.find("\"tint\": \"#ff8000ff\""), std::string::npos);
}

TEST(SceneReader, PrefabAtRunTimeIsAwokenAndSelfContained) {
  Loaded s;
  auto prefab = s.t.assets().get<scene::Prefab>("Door");
  ASSERT_NE(prefab, nullptr);
  // The counter is static and already includes the doors of the loaded scene, so only the
  // difference counts: one awake for each of the two instances, with no step() needed.
  int before = Door::sAwakes;
  SceneObject* a =
      scene::instantiatePrefab(*prefab, s.active(), Vec3(5, 0, 5), quatFromEuler({0, 90, 0}));
  // A second instance of the same prefab, placed without a position or rotation. With two alive at
  // once, the checks below show that each target is the instance's own Hinge and not one shared
  // between them.
  SceneObject* b = scene::instantiatePrefab(*prefab, s.active());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Door::sAwakes, before + 2);
  EXPECT_EQ(a->transform().position(), Vec3(5, 0, 5));
  EXPECT_EQ(a->getComponent<Door>()->target.get(), a->findChild("Hinge"));
  EXPECT_EQ(b->getComponent<Door>()->target.get(), b->findChild("Hinge"));
}

// Broken files: each is refused with the file, the JSON path and what was expected.
struct BadCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  const char* text;
  const char* message;  // the error text must contain this
};

class BadScenes : public testing::TestWithParam<BadCase> {};

TEST_P(BadScenes, AreRefusedAndThePreviousSceneStays) {
  SceneRuntime s;
  ASSERT_TRUE(s.scenes->loadBuildList("scene/build.json"));
  // A good scene goes live first, so there is something for the failed load to leave in place.
  ASSERT_EQ(s.scenes->loadScene("first")->status(), LoadStatus::Ready);
  // Capturing starts after the good load, so what is searched below was logged from the bad load
  // on.
  LogCapture logs;
  auto load = s.scenes->loadSceneText(GetParam().text, "bad.json");
  EXPECT_EQ(load->status(), LoadStatus::Failed);
  // A substring match: some rows give the whole message from the file name on, others only the
  // part that matters to them.
  EXPECT_NE(load->error().find(GetParam().message), std::string::npos) << load->error();
  EXPECT_EQ(s.active().name(), "first");
  EXPECT_TRUE(logs.containsSubstring("bad.json"));
}

// Wraps object text in a valid scene, so that the fault lies in the body alone. It joins string
// literals at compile time, which suits BadCase: its const char* members own nothing, and a
// temporary std::string would leave them dangling.
#define OBJ(body) "{\"format\":1,\"name\":\"bad\",\"objects\":[" body "]}"
// Indexes in the messages count from 0: the fourth object's second component is
// /objects/3/components/1. The 12 characters of not_json end too early, so its error is at column
// 13. 4294967296 is 2^32, which would wrap to 0 in 32 bits if it were not refused. 1e999 is too
// large for a double and fails in the JSON parser, with no path to the field; 1e20 parses, and is
// refused by the limit of 1e9 with its full path.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenes,
    testing::Values(
        BadCase{"not_json", "{\"format\":1,", "bad.json: line 1, column 13: not valid JSON"},
        BadCase{"wrong_format", "{\"format\":2,\"objects\":[]}",
                "bad.json: /format: expected format 1, got 2"},
        BadCase{"unknown_scene_key", "{\"format\":1,\"objects\":[],\"colour\":1}",
                "/colour: unknown key"},
        BadCase{"unknown_component", OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Nope\"}]}"),
                "bad.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadCase{
            "unknown_field",
            OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"sped\":1}}]}"),
            "/objects/0/components/0/fields/sped: unknown field \"sped\" of Door"},
        BadCase{"wrong_kind",
                OBJ("{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c\"},{\"name\":\"d\","
                    "\"components\":[{\"type\":"
                    "\"Lock\"},{\"type\":\"Door\",\"fields\":{\"speed\":\"fast\"}}]}"),
                "bad.json: /objects/3/components/1/fields/speed: expected a number, got \"fast\""},
        BadCase{"int_range",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"count\":"
                    "4294967296}}]}"),
                "fields/count: expected an integer from -2147483648 to 2147483647"},
        BadCase{"unknown_enum",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"kind\":"
                    "\"Stone\"}}]}"),
                "fields/kind: expected a value of DoorKind (Wooden, Metal, Glass)"},
        BadCase{"dangling_ref",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"target\":\"/"
                    "Level/nope\"}}]}"),
                "fields/target: no object \"Level\" under the scene's top"},
        BadCase{"ambiguous_ref",
                OBJ("{\"name\":\"x\"},{\"name\":\"x\"},{\"name\":\"a\",\"components\":[{\"type\":"
                    "\"Door\",\"fields\":"
                    "{\"target\":\"/x\"}}]}"),
                "\"x\" is ambiguous under the scene's top (2 objects with that name)"},
        BadCase{"wrong_component_ref",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"lock\":\".\"}"
                    "}]}"),
                "fields/lock: /a has no Lock"},
        BadCase{"unknown_method",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Lock\"},{\"type\":\"Door\","
                    "\"fields\":{\"onOpen\":{"
                    "\"target\":\".\",\"method\":\"close\"}}}]}"),
                "fields/onOpen: /a has no component with a method \"close\""},
        BadCase{"binding_argument",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Lock\"},{\"type\":\"Door\","
                    "\"fields\":{\"onOpen\":{"
                    "\"target\":\".\",\"method\":\"openWith\",\"arg\":\"seven\"}}}]}"),
                "openWith expected an int argument, got \"seven\""},
        BadCase{"unknown_asset",
                OBJ("{\"name\":\"a\",\"components\":[{\"type\":\"Door\",\"fields\":{\"creak\":"
                    "\"boom\"}}]}"),
                "fields/creak: no test clip \"boom\""},
        BadCase{"unknown_prefab", OBJ("{\"prefab\":\"Window\"}"),
                "/objects/0/prefab: unknown prefab \"Window\""},
        BadCase{"override_missing_child",
                OBJ("{\"prefab\":\"Door\",\"overrides\":[{\"path\":\"Knob\",\"active\":false}]}"),
                "/objects/0/overrides/0/path: the prefab has no object \"Knob\" here"},
        BadCase{"unknown_object_key", OBJ("{\"name\":\"a\",\"positon\":[0,0,0]}"),
                "/objects/0/positon: unknown key"},
        BadCase{"missing_name", OBJ("{\"tag\":\"x\"}"), "/objects/0: an object needs a \"name\""},
        BadCase{"bad_rotation", OBJ("{\"name\":\"a\",\"rotation\":[0,\"x\",0]}"),
                "/objects/0/rotation/1: expected a number, got \"x\""},
        BadCase{"layer_range", OBJ("{\"name\":\"a\",\"layer\":40}"),
                "/objects/0/layer: expected a layer 0..31"},
        BadCase{"overflowing_number", OBJ("{\"name\":\"a\",\"position\":[0,1e999,0]}"),
                "bad.json: /: not valid JSON: number overflow"},
        BadCase{"absurd_vector", OBJ("{\"name\":\"a\",\"position\":[0,1e20,0]}"),
                "/objects/0/position/1: expected a finite number of at most 1e9"},
        BadCase{"slash_name", OBJ("{\"name\":\"a/b\"}"), "a name cannot hold '/'"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef OBJ

TEST(SceneReader, AssetPathsOutsideTheAssetFolderAreRefused) {
  SceneRuntime s;
  // Two steps up would leave the asset folder. The message is checked as well as the status, so
  // that a file merely not found does not pass for a refusal. No build list is loaded, since the
  // scene is named by path.
  auto load = s.scenes->loadSceneFile("../../etc/passwd");
  EXPECT_EQ(load->status(), LoadStatus::Failed);
  EXPECT_NE(load->error().find("refused: asset paths stay inside the asset folder"),
            std::string::npos);
}
