// Clip and controller files: the examples shipped under assets/anim load, and
// broken files are refused with the file, the JSON path and what was expected.
#include <filesystem>
#include <fstream>

#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;

namespace {

// One row of a refusal table: the JSON text to parse and the message it must produce. The pointers
// own nothing, so they must point at storage that lasts for the whole run, as string literals and
// the namespace-level kTooDeep do. The name becomes part of a test name, so it has to be unique
// within its table and made of letters, digits or underscores.
struct Broken {
  const char* name;
  const char* json;
  const char* error;  // the whole message, or its start when it ends in "..."
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as Broken. Without it a failing case would be shown as the raw bytes of
// three pointers.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

// Reads a whole asset file as bytes, replacing whatever was in out. It returns false both when the
// file cannot be opened and when it is empty, since either way no bytes arrive. A caller that gets
// true can therefore take an index modulo out.size().
bool detailRead(const AssetLibrary& assets, const std::string& name, std::string& out) {
  std::ifstream in(assets.resolve(name), std::ios::binary);
  // istreambuf_iterator copies every byte, where istream_iterator<char> would skip spaces and line
  // breaks. The extra braces keep the text from being altered on the way in, so positions in it
  // match the file.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// Compares a message with a table entry. An entry ending in "..." is a prefix: the dots are
// dropped and only the text before them must match, so "syntax error..." accepts any detail that
// follows "syntax error". This suits messages whose tail comes from elsewhere, such as the JSON
// parser. Any other entry must match to the last character.
void expectError(const std::string& got, const std::string& want) {
  // The length test makes an entry of just "..." a literal string; as a prefix of length 0 it
  // would match every message.
  if (want.size() > 3 && want.ends_with("...")) {
    // substr clamps at the end of the string, so a message shorter than the prefix compares
    // unequal instead of throwing. The full message is streamed out because the comparison itself
    // would show only the cut part.
    EXPECT_EQ(got.substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

// A clip whose "curves" nests lists past what a data file may nest.
const std::string kTooDeep = R"({"curves": )" + std::string(150, '[') + std::string(150, ']') + "}";

// A valid first key and curve head, so each case breaks one thing.
#define POS_CURVE(keys) R"({"curves": [{"property": "position", "keys": )" keys "}]}"

// List indexes in the paths count from 0, so /curves/0/keys/1 is the first curve's second key.
// NotJson is 12 characters long, hence the error at column 13, just past its end. Rows for a bad
// property or component leave "keys" empty, which also pins the order of checks: the bad name must
// be reported before the missing keys. kTooDeep has to be defined above this table, because its
// c_str() is taken while the table is initialised, and it must not change afterwards.
const Broken kBrokenClips[] = {
    {"NotJson", R"({"curves": [)",
     "door.anim.json: line 1, column 13: not valid JSON: syntax error..."},
    {"NumberOutOfRange", POS_CURVE(R"([{"time": 0, "value": [0, 1e400, 0]}])"),
     "door.anim.json: /: not valid JSON: number overflow parsing '1e400'"},
    {"FieldValueNotANumber",
     R"({"curves": [{"component": "TestLamp", "property": "intensity",
         "keys": [{"time": 0, "value": 1}, {"time": 1, "value": "x"}]}]})",
     R"(door.anim.json: /curves/0/keys/1/value: expected a number, got "x")"},
    {"NonFiniteKey", POS_CURVE(R"([{"time": 0, "value": [0, "NaN", 0]}])"),
     R"(door.anim.json: /curves/0/keys/0/value/1: expected a number, got "NaN")"},
    {"NonFiniteTime", POS_CURVE(R"([{"time": "inf", "value": [0, 0, 0]}])"),
     R"(door.anim.json: /curves/0/keys/0/time: expected a number, got "inf")"},
    {"VectorOfTwo", POS_CURVE(R"([{"time": 1, "value": [0, 0]}])"),
     "door.anim.json: /curves/0/keys/0/value: expected a list of 3 numbers, got a list of 2"},
    {"KeysOutOfOrder",
     POS_CURVE(R"([{"time": 1, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, 0]}])"),
     "door.anim.json: /curves/0/keys/1/time: keys must be in time order: 0.5 comes after 1"},
    {"NegativeTime", POS_CURVE(R"([{"time": -1, "value": [0, 0, 0]}])"),
     "door.anim.json: /curves/0/keys/0/time: expected a time of 0 or more, got -1"},
    {"NoKeys", POS_CURVE("[]"), "door.anim.json: /curves/0/keys: a curve needs at least one key"},
    {"UnknownProperty", R"({"curves": [{"property": "postion", "keys": []}]})",
     "door.anim.json: /curves/0/property: unknown property \"postion\" (expected position, "
     "rotation, quaternion, scale or active; a component's field needs \"component\")"},
    {"UnknownComponent",
     R"({"curves": [{"component": "Lamp", "property": "intensity", "keys": []}]})",
     R"(door.anim.json: /curves/0/component: no component type "Lamp")"},
    {"UnknownField",
     R"({"curves": [{"component": "TestLamp", "property": "brightness", "keys": []}]})",
     R"(door.anim.json: /curves/0/property: TestLamp has no field "brightness")"},
    {"FieldNotAnimatable",
     R"({"curves": [{"component": "TestLamp", "property": "label", "keys": []}]})",
     "door.anim.json: /curves/0/property: TestLamp.label is a string and cannot be animated"},
    {"BoolWithLinearKeys",
     R"({"curves": [{"component": "TestLamp", "property": "lit", "interp": "linear",
         "keys": [{"time": 0, "value": true}]}]})",
     R"(door.anim.json: /curves/0/interp: TestLamp.lit holds steps: only "constant" keys)"},
    {"IntNotWhole",
     R"({"curves": [{"component": "TestLamp", "property": "level",
         "keys": [{"time": 1, "value": 1.5}]}]})",
     "door.anim.json: /curves/0/keys/0/value: expected an integer, got 1.5"},
    {"EnumUnknownName",
     R"({"curves": [{"component": "TestLamp", "property": "mode",
         "keys": [{"time": 1, "value": "strobe"}]}]})",
     R"(door.anim.json: /curves/0/keys/0/value: expected a value of LampMode (off, steady, blink), got "strobe")"},
    {"BadColour",
     R"({"curves": [{"component": "TestLamp", "property": "color",
         "keys": [{"time": 1, "value": "#12"}]}]})",
     R"(door.anim.json: /curves/0/keys/0/value: expected a colour "#rrggbb" or "#rrggbbaa", got "#12")"},
    {"ZeroQuaternion",
     R"({"curves": [{"property": "quaternion", "keys": [{"time": 1, "value": [0, 0, 0, 0]}]}]})",
     "door.anim.json: /curves/0/keys/0/value: expected a rotation (x, y, z, w) of non-zero length"},
    {"SameChannelTwice",
     R"({"curves": [{"property": "rotation", "keys": [{"time": 1, "value": [0, 0, 0]}]},
                    {"property": "quaternion", "keys": [{"time": 1, "value": [0, 0, 0, 1]}]}]})",
     "door.anim.json: /curves/1: curve 0 already animates rotation"},
    {"KeyAfterLength", R"({"length": 1, "curves": [{"property": "position",
         "keys": [{"time": 2, "value": [0, 0, 0]}]}]})",
     "door.anim.json: /curves/0/keys/0/time: 2 is after the clip's length 1"},
    {"NoLength", POS_CURVE(R"([{"time": 0, "value": [0, 0, 0]}])"),
     "door.anim.json: /: a clip needs \"length\" (seconds) or keys after time 0"},
    {"ZeroLength", R"({"length": 0, "curves": []})",
     "door.anim.json: /length: expected a length above 0 seconds, got 0"},
    {"MisspelledKey", R"({"lenght": 1, "curves": []})",
     "door.anim.json: /lenght: unknown key \"lenght\" (expected one of: length, wrap, curves, "
     "events)"},
    {"UnknownWrap", R"({"length": 1, "wrap": "pingpong", "curves": []})",
     R"(door.anim.json: /wrap: expected "loop" or "clamp", got "pingpong")"},
    {"EventPastTheEnd", R"({"length": 1, "curves": [], "events": [{"at": 1.5, "method": "grab"}]})",
     "door.anim.json: /events/0/at: expected a number from 0 to 1, got 1.5"},
    {"EventArgumentList",
     R"({"length": 1, "curves": [], "events": [{"at": 0.5, "method": "mark", "arg": [1]}]})",
     "door.anim.json: /events/0/arg: expected an integer or a string, got a list of 1"},
    {"NotAnObject", "[1, 2]", "door.anim.json: /: expected an object, got a list of 2"},
    {"MissingCurves", R"({"length": 1})", R"(door.anim.json: /: missing "curves")"},
    {"MissingKeyTime", POS_CURVE(R"([{"value": [0, 0, 0]}])"),
     R"(door.anim.json: /curves/0/keys/0: missing "time")"},
    {"CurvesNotAList", R"({"length": 1, "curves": {}})",
     "door.anim.json: /curves: expected a list, got an object"},
    {"MisspelledKeyKey", POS_CURVE(R"([{"time": 0, "vaule": [0, 0, 0]}])"),
     "door.anim.json: /curves/0/keys/0/vaule: unknown key \"vaule\" (expected one of: time, "
     "value, interp, inTangent, outTangent)"},
    {"TooDeep", kTooDeep.c_str(),
     "door.anim.json: line 1: nested deeper than 100 levels of lists and objects"},
};

// An empty fixture, there to give the clip table a suite name of its own. INSTANTIATE_TEST_SUITE_P
// binds rows to a suite by that name, so clip and controller rows stay apart although both are of
// type Broken.
class BrokenClip : public testing::TestWithParam<Broken> {};

TEST_P(BrokenClip, IsRefusedWithFileAndPath) {
  // The text comes straight from the row; the second argument is the name that each expected
  // message in the table starts with, so the two must be changed together.
  ClipRead r = parseClip(GetParam().json, "door.anim.json");
  EXPECT_FALSE(r.clip);
  expectError(r.error, GetParam().error);
}

// The lambda names each case after its row, giving
// Files/BrokenClip.IsRefusedWithFileAndPath/NoKeys rather than a number. A filter on one case then
// keeps working when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Files, BrokenClip, testing::ValuesIn(kBrokenClips),
                         [](const auto& info) { return std::string(info.param.name); });

// One layer "hands" with states "idle" and "pick"; each case swaps one piece.
#define HANDS(params, idle, extra)                                                           \
  R"({"parameters": [{"name": "open", "type": "bool"}, {"name": "speed", "type": "float"},)" \
  R"( {"name": "pickup", "type": "trigger"}, {"name": "count", "type": "int"})" params       \
  R"(], "layers": [{"name": "hands", "states": [{"name": "idle")" idle                       \
  R"(}, {"name": "pick"}])" extra "}]}"

// Each row fills one of three slots in HANDS. Text in the first follows four declared parameters,
// so an added one is /parameters/4. Text in the second lands inside the "idle" state,
// /layers/0/states/0; DuplicateState closes that object and opens another, which makes its second
// "idle" state 1 and moves "pick" to 2. Text in the third belongs to the layer. Rows also depend
// on the declared types: "open" is a bool, "speed" a float, "count" an int, and "pickup" a
// trigger, whose condition needs no mode.
const Broken kBrokenControllers[] = {
    {"UnknownDefaultState", HANDS("", "", R"(, "default": "idel")"),
     R"(hands.animator.json: /layers/0/default: no state "idel" in layer "hands")"},
    {"TransitionToMissingState",
     HANDS("", R"(, "transitions": [{"to": "pik", "conditions": [{"parameter": "pickup"}]}])", ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/to: no state "pik" in layer "hands")"},
    {"AnyStateToMissingState",
     HANDS("", "", R"(, "any": [{"to": "stun", "conditions": [{"parameter": "pickup"}]}])"),
     R"(hands.animator.json: /layers/0/any/0/to: no state "stun" in layer "hands")"},
    {"UnknownParameter",
     HANDS("", R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "pickupp"}]}])",
           ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0/parameter: no parameter "pickupp")"},
    {"MissingClip", HANDS("", R"(, "clip": "nothere.anim.json")", ""),
     R"(hands.animator.json: /layers/0/states/0/clip: cannot load clip "nothere.anim.json": nothere.anim.json: /: cannot read the file ...)"},
    {"ClipOutsideTheAssetFolder", HANDS("", R"(, "clip": "../secret.anim.json")", ""),
     R"(hands.animator.json: /layers/0/states/0/clip: cannot load clip "../secret.anim.json": ../secret.anim.json: /: refused: asset paths stay inside the asset folder)"},
    {"BrokenInlineClip",
     HANDS("",
           R"(, "clip": {"curves": [{"property": "scale", "keys": [{"time": 1, "value": 5}]}]})",
           ""),
     "hands.animator.json: /layers/0/states/0/clip/curves/0/keys/0/value: expected a list of 3 "
     "numbers, got 5"},
    {"ModeNotForBool",
     HANDS(
         "",
         R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "open", "mode": "greater", "value": 1}]}])",
         ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0/mode: mode "greater" does not apply to the bool "open")"},
    {"EqualsOnFloat",
     HANDS(
         "",
         R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "speed", "mode": "equals", "value": 1}]}])",
         ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0/mode: mode "equals" does not apply to the float "speed")"},
    {"FloatConditionWithoutMode",
     HANDS("", R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "speed"}]}])", ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0: a condition on the float "speed" needs a "mode" (greater, less))"},
    {"ConditionWithoutValue",
     HANDS(
         "",
         R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "count", "mode": "equals"}]}])",
         ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0: missing "value")"},
    {"IntConditionWithFraction",
     HANDS(
         "",
         R"(, "transitions": [{"to": "pick", "conditions": [{"parameter": "count", "mode": "equals", "value": 1.5}]}])",
         ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0/conditions/0/value: expected an integer, got 1.5)"},
    {"TransitionThatAlwaysFires", HANDS("", R"(, "transitions": [{"to": "pick"}])", ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0: a transition needs conditions or an "exitTime" (else it would fire every frame))"},
    {"NegativeDuration",
     HANDS("", R"(, "transitions": [{"to": "pick", "exitTime": 1, "duration": -0.1}])", ""),
     "hands.animator.json: /layers/0/states/0/transitions/0/duration: expected 0 or more "
     "seconds, got -0.1"},
    {"SelfFlagOutsideAnyState",
     HANDS("", R"(, "transitions": [{"to": "pick", "exitTime": 1, "canTransitionToSelf": true}])",
           ""),
     "hands.animator.json: /layers/0/states/0/transitions/0/canTransitionToSelf: unknown key "
     "\"canTransitionToSelf\" (expected one of: to, conditions, exitTime, duration, offset)"},
    {"DuplicateState", HANDS("", R"(}, {"name": "idle")", ""),
     R"(hands.animator.json: /layers/0/states/1/name: state "idle" is declared twice in layer "hands")"},
    {"SpeedParameterNotFloat", HANDS("", R"(, "speedParameter": "open")", ""),
     R"(hands.animator.json: /layers/0/states/0/speedParameter: parameter "open" is a bool; a speed multiplier is a float)"},
    {"NegativeStateSpeed", HANDS("", R"(, "speed": -1)", ""),
     "hands.animator.json: /layers/0/states/0/speed: expected a speed of 0 or more, got -1"},
    {"BaseLayerWeight", HANDS("", "", R"(, "weight": 0.5)"),
     "hands.animator.json: /layers/0/weight: layer 0 always plays at weight 1"},
    {"UnknownParameterType", HANDS(R"(, {"name": "x", "type": "double"})", "", ""),
     R"(hands.animator.json: /parameters/4/type: expected "bool", "float", "int" or "trigger", got "double")"},
    {"DuplicateParameter", HANDS(R"(, {"name": "open", "type": "bool"})", "", ""),
     R"(hands.animator.json: /parameters/4/name: parameter "open" is declared twice)"},
    {"TriggerWithDefault", HANDS(R"(, {"name": "t", "type": "trigger", "default": true})", "", ""),
     "hands.animator.json: /parameters/4/default: a trigger starts unset; it has no default"},
    {"NoLayers", R"({"layers": []})",
     "hands.animator.json: /layers: a controller needs at least one layer"},
    {"NoStates", R"({"layers": [{"states": []}]})",
     "hands.animator.json: /layers/0/states: a layer needs at least one state"},
    {"MissingLayers", R"({"parameters": []})", R"(hands.animator.json: /: missing "layers")"},
    {"MissingTransitionTarget", HANDS("", R"(, "transitions": [{"exitTime": 1}])", ""),
     R"(hands.animator.json: /layers/0/states/0/transitions/0: missing "to")"},
    {"LayersNotAList", R"({"layers": "hands"})",
     R"(hands.animator.json: /layers: expected a list, got "hands")"},
    {"TooDeepController", kTooDeep.c_str(),
     "hands.animator.json: line 1: nested deeper than 100 levels of lists and objects"},
    {"MisspelledStateKey", HANDS("", R"(, "clips": "x")", ""),
     "hands.animator.json: /layers/0/states/0/clips: unknown key \"clips\" (expected one of: "
     "name, clip, speed, speedParameter, loop, events, transitions)"},
};

// Separate from BrokenClip because these rows go through parseController, which also takes an
// asset library.
class BrokenController : public testing::TestWithParam<Broken> {};

TEST_P(BrokenController, IsRefusedWithFileAndPath) {
  // No asset folder is set up here, unlike in the tests further down. The rows that name a clip
  // file, MissingClip and ClipOutsideTheAssetFolder, both expect that load to fail. A row needing
  // a clip that loads would have to give it inline or call useAssets first.
  AssetLibrary assets;
  ControllerRead r = parseController(assets, GetParam().json, "hands.animator.json");
  EXPECT_FALSE(r.controller);
  expectError(r.error, GetParam().error);
}

// The prefix "Files" can be used again because it only has to be unique within one suite.
INSTANTIATE_TEST_SUITE_P(Files, BrokenController, testing::ValuesIn(kBrokenControllers),
                         [](const auto& info) { return std::string(info.param.name); });

// The control for the table above: with nothing inserted, the template must load. It shows that a
// refusal there comes from the inserted piece and not from the template.
TEST(ControllerFile, TheWellFormedTemplateLoads) {
  // The cases above break one piece each of this controller.
  AssetLibrary assets;
  // HANDS joins its arguments to the neighbouring string literals, so each must itself be a
  // literal; an unused slot is passed as "".
  ControllerRead r = parseController(assets, HANDS("", "", ""), "hands.animator.json");
  // Checked before the assertion below, so a refusal prints its reason before the test stops.
  EXPECT_EQ(r.error, "");
  ASSERT_TRUE(r.controller);
  EXPECT_EQ(r.controller->layers[0].states.size(), 2u);
}

// Loads a sound controller that names a broken clip, both written to a temporary folder. The
// clip's complete message, with its own file name and path, must appear inside the controller's,
// after the place where the clip was named.
TEST(ControllerFile, ABrokenClipFileIsNamedInsideTheControllersError) {
  // Declared before the library, so it is destroyed after it and the folder object outlives its
  // user.
  testsupport::TempDir dir;
  AssetLibrary assets;
  useAssets(assets, dir.path());
  // An ofstream does not create missing folders. Without this both writes would fail silently, and
  // the load would report a missing file instead of the bad key.
  std::filesystem::create_directory(dir.path() + "/anim");
  // The stream is a temporary, destroyed at the end of the statement. That flushes and closes the
  // file before anything loads it.
  std::ofstream(dir.path() + "/anim/grab.anim.json")
      << R"({"curves": [{"property": "scale", "keys": [{"time": 1, "value": "big"}]}]})";
  // The clip is named from the asset root, "anim/grab.anim.json", even though it lies in the same
  // folder as the controller.
  std::ofstream(dir.path() + "/anim/hands.animator.json")
      << R"({"layers": [{"states": [{"name": "grab", "clip": "anim/grab.anim.json"}]}]})";
  AssetLoad r = assets.load(AnimatorController::kKind, "anim/hands.animator.json");
  EXPECT_FALSE(r.asset);
  // Both files by their asset names, each with its own JSON path.
  EXPECT_EQ(r.error,
            "anim/hands.animator.json: /layers/0/states/0/clip: cannot load clip "
            "\"anim/grab.anim.json\": anim/grab.anim.json: /curves/0/keys/0/value: expected a list "
            "of 3 numbers, got \"big\"");
}

// Walks the shipped folder and loads each file by the kind its suffix tells. The iterator does not
// enter subfolders, and files with neither suffix are passed over.
TEST(ControllerFile, EveryExampleUnderAssetsLoads) {
  AssetLibrary assets;
  useAssets(assets);
  int controllers = 0, clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(assets.root() + "/anim")) {
    // Rebuilds the asset name, relative to the root and with a forward slash, because the iterator
    // yields full file system paths.
    const std::string name = "anim/" + entry.path().filename().string();
    if (name.ends_with(".animator.json")) {
      AssetLoad r = assets.load(AnimatorController::kKind, name);
      // An EXPECT rather than an ASSERT, so one run reports every example that fails to load, each
      // with its message.
      EXPECT_TRUE(r.asset) << r.error;
      ++controllers;
    } else if (name.ends_with(".anim.json")) {
      AssetLoad r = assets.load(AnimClip::kKind, name);
      EXPECT_TRUE(r.asset) << r.error;
      ++clips;
    }
  }
  // Lower bounds keep the test from passing on a folder where the loop found little or nothing to
  // load. New examples need no change here; removing some may.
  EXPECT_GE(controllers, 3);  // door, panel, rig
  EXPECT_GE(clips, 6);
}

// The controller is fetched first and loads its clips along the way; asking for the walk clip by
// name afterwards must give the same object, not a second copy with equal contents.
TEST(ControllerFile, ClipsAreSharedThroughTheAssetLibrary) {
  AssetLibrary assets;
  useAssets(assets);
  auto rig = assets.get<AnimatorController>("anim/rig.animator.json");
  auto walk = assets.get<AnimClip>("anim/rig_walk.anim.json");
  ASSERT_TRUE(rig && walk);
  // findState's result is used directly as an index, so the shipped rig has to keep a state called
  // "walk" in its first layer.
  EXPECT_EQ(rig->layers[0].states[rig->layers[0].findState("walk")].clip, walk);
}

}  // namespace

// Each round damages fresh copies of both files, so changes never add up: a text differs from the
// shipped one in at most one byte.
TEST(ControllerFile, DamagedFilesAreRefusedWithTheirNameNeverHalfRead) {
  // A thousand one-byte changes to a real clip and controller: each is read
  // whole or refused with a message that starts with the file's name.
  AssetLibrary assets;
  // The controller names its clips by file, so the library needs the real folder. Without it a
  // controller could be refused for a clip that was not found, whatever the damage.
  useAssets(assets);
  std::string clip, controller;
  // Stopping here on an empty read also protects the loop, where a size of 0 would make the modulo
  // a division by zero.
  ASSERT_TRUE(detailRead(assets, "anim/rig_walk.anim.json", clip));
  ASSERT_TRUE(detailRead(assets, "anim/rig.animator.json", controller));
  // Mostly characters that JSON itself uses: brackets, quotes, digits and the letters of true,
  // false and null. Damage of this sort can leave the syntax valid, so it can reach the checks on
  // keys, types and ranges behind the JSON parser.
  const char kBytes[] = "{}[]\",:0123456789.-e truefalsnul/#";
  // A fixed start value makes each run produce the same damage, so a failure can be repeated.
  uint32_t seed = 12345;
  // Advances the shared seed and returns it. The arithmetic is on uint32_t, where overflow wraps
  // by definition, so the sequence is the same on every platform.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int refused = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string c = clip, k = controller;
    // The "- 1" leaves out the terminating zero of kBytes. The chosen byte may equal the one it
    // replaces, which leaves the text intact, so a round is not bound to end in a refusal.
    c[next() % c.size()] = kBytes[next() % (sizeof kBytes - 1)];
    k[next() % k.size()] = kBytes[next() % (sizeof kBytes - 1)];
    ClipRead cr = parseClip(c, "walk.anim.json");
    ControllerRead kr = parseController(assets, k, "rig.animator.json");
    // Requires exactly one of clip and error. With a clip and no message the sides are false and
    // true, which passes; a clip with a message gives false and false, and neither of them gives
    // true and true, and both of those fail.
    EXPECT_NE(!cr.clip, cr.error.empty());
    EXPECT_NE(!kr.controller, kr.error.empty());
    if (!cr.clip) {
      // With a start position of 0, rfind can match only at the very beginning, so this is a
      // prefix test: 0 when the message starts with the name, npos otherwise.
      EXPECT_EQ(cr.error.rfind("walk.anim.json: ", 0), 0u) << cr.error;
    }
    if (!kr.controller) {
      EXPECT_EQ(kr.error.rfind("rig.animator.json: ", 0), 0u) << kr.error;
    }
    // Counts files, not rounds: each round adds 0, 1 or 2, so the total can reach 2000.
    refused += !cr.clip + !kr.controller;
  }
  // Guards against a run in which the readers accept nearly everything, since the checks in the
  // loop would also hold if no file were refused.
  EXPECT_GT(refused, 300);  // most single-byte damage is caught
}
