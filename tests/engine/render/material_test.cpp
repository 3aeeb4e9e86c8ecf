#include <gtest/gtest.h>

#include <set>

#include "engine/render/material.hpp"
#include "engine/render/procedural_textures.hpp"

using namespace engine;
using namespace engine::render;

TEST(Material, UnsetColoursReadWhiteBaseAndBlackEmission) {
  Material m;
  EXPECT_EQ(m.baseColor(), Color::white());
  EXPECT_EQ(m.emissionColor(), Color::black());
  EXPECT_FALSE(m.hasColor("_EmissionColor"));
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
  EXPECT_NEAR(m->baseColor().a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(m->emissionColor(), Color::rgba(0, 1, 0));
  EXPECT_EQ(m->color("_TopColor"), Color::rgba(0, 0, 1));
  ASSERT_TRUE(m->texture);
  EXPECT_EQ(m->texture->width(), 64);
  EXPECT_EQ(m->tiling, Vec2(0.5f, 2));
  EXPECT_TRUE(m->doubleSided);
  EXPECT_FALSE(m->fog);
  EXPECT_EQ(m->renderQueue, 3);
}

struct BadMaterial {
  const char* json;
  const char* mention;
};
class MaterialRefuses : public testing::TestWithParam<BadMaterial> {};

TEST_P(MaterialRefuses, SayingWhatWasExpected) {
  std::string error;
  AssetLibrary assets;
  EXPECT_FALSE(parseMaterial(assets, GetParam().json, error));
  EXPECT_NE(error.find(GetParam().mention), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MaterialRefuses,
    testing::Values(BadMaterial{"[1, 2]", "JSON object"}, BadMaterial{"{oops", "JSON object"},
                    BadMaterial{R"({"shader": "shiny"})", "\"shader\": expected one of"},
                    BadMaterial{R"({"color": "red"})", "\"color\": expected a colour"},
                    BadMaterial{R"({"texture": "marble"})", "no texture \"marble\""},
                    BadMaterial{R"({"tiling": [1]})", "\"tiling\": expected [u, v]"},
                    BadMaterial{R"({"colour": "#ffffff"})", "\"colour\": expected no such key"}),
    [](const testing::TestParamInfo<BadMaterial>& i) { return "case" + std::to_string(i.index); });

TEST(Material, CloneCopiesEveryPropertyAndIsIndependent) {
  Material m;
  m.shader = ShaderKind::Unlit;
  m.setColor("_Color", Color::red());
  auto c = m.clone();
  EXPECT_EQ(c->shader, ShaderKind::Unlit);
  EXPECT_EQ(c->baseColor(), Color::red());
  c->setColor("_Color", Color::white());
  EXPECT_EQ(m.baseColor(), Color::red());
}

TEST(ProceduralTextures, EveryNameGivesASmallTileableTextureTheSameEachTime) {
  for (std::string_view name : proceduralTextureNames()) {
    auto a = makeProceduralTexture(name), b = makeProceduralTexture(name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->pixels(), b->pixels()) << name << " is deterministic";
    std::set<uint32_t> distinct;
    for (size_t i = 0; i < a->pixels().size(); i += 4)
      distinct.insert(a->pixels()[i] | a->pixels()[i + 1] << 8 | a->pixels()[i + 2] << 16 |
                      static_cast<uint32_t>(a->pixels()[i + 3]) << 24);
    EXPECT_GT(distinct.size(), 16u) << name << " has some texture to it";
  }
  EXPECT_FALSE(makeProceduralTexture("marble"));
  EXPECT_NE(makeProceduralTexture("brick", 1)->pixels(),
            makeProceduralTexture("brick", 2)->pixels());
}
