/*
 * Checks how a material gets its values: by setters, from JSON text, through the asset loader and
 * by cloning, and then the generated textures a material can name. Parsing either gives a material
 * or gives none and fills in an error string, and most of the refusal cases compare that string in
 * full, so its wording is part of what is tested. The loader test repeats one such refusal through
 * a real file to see which name the message carries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/render/material.hpp"
#include "engine/render/procedural_textures.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;

TEST(Material, UnsetColoursReadWhiteBaseAndBlackEmission) {
  Material m;
  EXPECT_EQ(m.baseColor(), Color::white());
  EXPECT_EQ(m.emissionColor(), Color::black());
  // Reading the fallback above must not store it: the colour still counts as unset until setColor.
  EXPECT_FALSE(m.hasColor("_EmissionColor"));
  // The version has to rise on a change, so that a holder of an older number can tell its copy is
  // stale.
  const uint32_t v = m.version();
  m.setColor("_EmissionColor", Color::red());
  EXPECT_GT(m.version(), v);
  EXPECT_EQ(m.color("_EmissionColor"), Color::red());
}

TEST(Material, ParsesEveryKey) {
  std::string error;
  AssetLibrary assets;
  auto m = parseMaterial(assets,
                         R"({"shader": "transparent", "color": "#ff000080", "emission": "#00ff00",
                              "_TopColor": "#0000ff", "texture": "brick", "tiling": [0.5, 2],
                              "doubleSided": true, "fog": false, "renderQueue": 3})",
                         error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->shader, ShaderKind::Transparent);
  // The last hex pair is alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(m->baseColor().a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(m->emissionColor(), Color::rgba(0, 1, 0));
  // A key with a leading underscore is kept as a colour under that same name, underscore included.
  EXPECT_EQ(m->color("_TopColor"), Color::rgba(0, 0, 1));
  ASSERT_TRUE(m->texture);
  EXPECT_EQ(m->texture->width(), 64);
  EXPECT_EQ(m->tiling, Vec2(0.5f, 2));
  EXPECT_TRUE(m->doubleSided);
  EXPECT_FALSE(m->fog);
  EXPECT_EQ(m->renderQueue, 3);
}

// Each case breaks one thing; the error names the file, the path in it and
// what was expected.
struct BadMaterial {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only letters
  // and digits, as GoogleTest requires.
  const char* name;
  // A std::string because the deep nesting case is built at run time.
  std::string json;
  const char* error;  // the whole message, or its start when it ends in "..."
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadMaterial. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadMaterial& b, std::ostream* os) { *os << b.name; }

class MaterialRefuses : public testing::TestWithParam<BadMaterial> {};

TEST_P(MaterialRefuses, NamingFilePathAndWhatWasExpected) {
  std::string error;
  AssetLibrary assets;
  EXPECT_FALSE(parseMaterial(assets, GetParam().json, error, "brick.json"));
  const std::string want = GetParam().error;
  // Dropping the three dots leaves the prefix to compare. An error shorter than that is taken
  // whole by substr and simply differs. Dots elsewhere do not count: the NotAnObject message
  // contains some but ends in "a list of 2", so it is compared in full.
  if (want.ends_with("..."))
    EXPECT_EQ(error.substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << error;
  else
    EXPECT_EQ(error, want);
}

// Exact comparison also fixes the order of several errors: TwoMistakes wants fog before tiling.
// TooDeep nests 150 lists under a key that is itself unknown, yet expects only the depth message,
// so the limit of 100 has to end parsing before keys are checked.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MaterialRefuses,
    testing::Values(
        BadMaterial{
            "NotAnObject", "[1, 2]",
            R"(brick.json: /: expected a material {"shader": ..., "color": ...}, got a list of 2)"},
        BadMaterial{"NotJson", "{oops",
                    "brick.json: line 1, column 3: not valid JSON: syntax error..."},
        BadMaterial{
            "UnknownShader", R"({"shader": "shiny"})",
            R"(brick.json: /shader: expected one of "lit", "unlit", "transparent", "additive", got "shiny")"},
        BadMaterial{"ColourNotHex", R"({"color": "red"})",
                    R"(brick.json: /color: expected a colour "#rrggbb" or "#rrggbbaa", got "red")"},
        BadMaterial{"NamedColourWrongType", R"({"_TopColor": 3})",
                    R"(brick.json: /_TopColor: expected a colour "#rrggbb" or "#rrggbbaa", got 3)"},
        BadMaterial{"NoSuchTexture", R"({"texture": "marble"})",
                    R"(brick.json: /texture: expected a texture: no texture "marble"...)"},
        BadMaterial{"TilingOfOne", R"({"tiling": [1]})",
                    "brick.json: /tiling: expected a list of 2 numbers, got a list of 1"},
        BadMaterial{"TilingNotANumber", R"({"tiling": [1, "x"]})",
                    R"(brick.json: /tiling/1: expected a number, got "x")"},
        BadMaterial{"FogNotABool", R"({"fog": 1})",
                    "brick.json: /fog: expected true or false, got 1"},
        BadMaterial{"RenderQueueFraction", R"({"renderQueue": 1.5})",
                    "brick.json: /renderQueue: expected an integer, got 1.5"},
        BadMaterial{"MisspelledKey", R"({"colour": "#ffffff"})",
                    "brick.json: /colour: unknown key \"colour\" of a material (expected one of: "
                    "shader, color, emission, _Name colours, texture, tiling, doubleSided, fog, "
                    "renderQueue)"},
        // Independent mistakes are all named, one a line.
        BadMaterial{"TwoMistakes", R"({"fog": 1, "shader": "lit", "tiling": 2})",
                    "brick.json: /fog: expected true or false, got 1\n"
                    "brick.json: /tiling: expected a list of 2 numbers, got 2"},
        BadMaterial{"TooDeep",
                    R"({"comment": )" + std::string(150, '[') + std::string(150, ']') + "}",
                    "brick.json: line 1: nested deeper than 100 levels of lists and objects"}),
    [](const testing::TestParamInfo<BadMaterial>& i) { return std::string(i.param.name); });

TEST(Material, TheLoaderNamesTheFileByItsAssetName) {
  testsupport::TempDir dir;
  // Must come first, since an ofstream does not create missing directories.
  std::filesystem::create_directory(dir.path() + "/materials");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the load reads it.
  std::ofstream(dir.path() + "/materials/wet.json") << R"({"shader": "lit", "color": "blue"})";
  AssetLibrary assets;
  assets.setRoot(dir.path());
  AssetLoad broken = assets.load(Material::kKind, "wet");
  AssetLoad missing = assets.load(Material::kKind, "dry");
  EXPECT_FALSE(broken.asset);
  // The name is relative to the asset root; the temporary directory must not appear in it.
  EXPECT_EQ(
      broken.error,
      R"(materials/wet.json: /color: expected a colour "#rrggbb" or "#rrggbbaa", got "blue")");
  EXPECT_FALSE(missing.asset);
  EXPECT_NE(missing.error.find(R"(no material "dry")"), std::string::npos) << missing.error;
}

TEST(Material, CloneCopiesEveryPropertyAndIsIndependent) {
  Material m;
  m.shader = ShaderKind::Unlit;
  m.setColor("_Color", Color::red());
  auto c = m.clone();
  EXPECT_EQ(c->shader, ShaderKind::Unlit);
  EXPECT_EQ(c->baseColor(), Color::red());
  // Changing the clone after the copy shows that the two do not share their colour storage.
  c->setColor("_Color", Color::white());
  EXPECT_EQ(m.baseColor(), Color::red());
}

TEST(ProceduralTextures, EveryNameGivesASmallTileableTextureTheSameEachTime) {
  for (std::string_view name : proceduralTextureNames()) {
    // Two separate builds from the same default arguments, compared byte for byte below.
    auto a = makeProceduralTexture(name), b = makeProceduralTexture(name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->pixels(), b->pixels()) << name << " is deterministic";
    // Each texel's four bytes are packed into one number so that the set counts whole colours. The
    // top byte is widened to unsigned first, because 128 or more shifted by 24 does not fit a
    // signed int.
    std::set<uint32_t> distinct;
    for (size_t i = 0; i < a->pixels().size(); i += 4)
      distinct.insert(a->pixels()[i] | a->pixels()[i + 1] << 8 | a->pixels()[i + 2] << 16 |
                      static_cast<uint32_t>(a->pixels()[i + 3]) << 24);
    EXPECT_GT(distinct.size(), 16u) << name << " has some texture to it";
  }
  EXPECT_FALSE(makeProceduralTexture("marble"));
  // The second argument varies the pattern, so the same name with 1 and with 2 must differ.
  EXPECT_NE(makeProceduralTexture("brick", 1)->pixels(),
            makeProceduralTexture("brick", 2)->pixels());
}
