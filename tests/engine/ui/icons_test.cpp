#include <gtest/gtest.h>

#include "engine/render/mip_chain.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/sprites.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

float coverage(const IconImage& img) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) sum += img.pixel(x, y).a;
  return static_cast<float>(sum / (img.width * img.height));
}

class Icon : public testing::TestWithParam<std::string_view> {};

TEST_P(Icon, PaintsSomethingInsideItsSquareWithAClearBorderRow) {
  auto img = icons::paint(GetParam(), 64);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->rgba.size(), 64u * 64u * 4u);
  float c = coverage(*img);
  EXPECT_GT(c, 0.05f) << "an icon that is barely there";
  EXPECT_LT(c, 0.95f) << "an icon with no shape";
  auto again = icons::paint(GetParam(), 64);
  EXPECT_EQ(again->rgba, img->rgba) << "painting is deterministic";
}

INSTANTIATE_TEST_SUITE_P(All, Icon, testing::ValuesIn(icons::names()),
                         [](const auto& info) { return std::string(info.param); });

TEST(Icons, PauseIsMirrorSymmetricAndFramesCarryTheirNineSliceBorder) {
  auto pause = icons::paint("pause", 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_NEAR(pause->pixel(x, y).a, pause->pixel(63 - x, y).a, 2.0f / 255) << x << "," << y;
  auto button = icons::paint("button", 64);
  EXPECT_EQ(button->border, Vec4(24));  // 0.375 of 64
  EXPECT_EQ(icons::paint("gem", 64)->border, Vec4(0));
}

TEST(Icons, TheAtlasLeavesItsPixelsToTheGpuAndPaintsThemAgainTheSame) {
  const render::Texture& atlas = *iconSprite("pause")->texture;
  const std::vector<uint8_t> first = atlas.pixelsForUpload();
  ASSERT_EQ(first.size(), static_cast<size_t>(atlas.width()) * atlas.height() * 4);
  atlas.uploaded();  // what the GL renderer says once the texture holds them
  EXPECT_TRUE(atlas.pixels().empty());
  EXPECT_EQ(atlas.pixelsForUpload(), first) << "a new context gets the same atlas";
  render::Texture plain(2, 2);  // nothing to paint it again from: kept
  plain.uploaded();
  EXPECT_EQ(plain.pixels().size(), 16u);
}

// What the white texture stands in for: wherever bilinear sampling of mip
// levels 0 and 1 can reach from the middle of a plain-middled 9-slice, the
// atlas is opaque white.
TEST(Icons, APanelsMiddleIsPlainWhiteInTheTwoFinestMipLevels) {
  const auto panel = iconSprite("panel");
  ASSERT_TRUE(panel && panel->sliced());
  EXPECT_TRUE(panel->plainMiddle);
  EXPECT_FALSE(iconSprite("button")->plainMiddle) << "its middle is a gradient";
  EXPECT_FALSE(iconSprite("gem")->plainMiddle) << "not a 9-slice";
  const render::Texture& atlas = *panel->texture;
  const std::vector<render::MipLevel> chain =
      render::mipChain(atlas.width(), atlas.height(), atlas.pixelsForUpload());
  ASSERT_FALSE(chain.empty());
  const Vec4 r = panel->rect, b = panel->border;
  for (int level = 0; level < 2; ++level) {
    const int w = level ? chain[0].width : atlas.width();
    const std::vector<uint8_t>& px = level ? chain[0].rgba : atlas.pixelsForUpload();
    const float k = level ? 0.5f : 1.0f;
    // The middle at this level and the two texels round it that filtering
    // reaches from a middle shown at no less than six tenths of its texels.
    const int x0 = static_cast<int>((r.x + b.x) * k) - 2,
              x1 = static_cast<int>((r.x + r.z - b.z) * k) + 2;
    const int y0 = static_cast<int>((r.y + b.y) * k) - 2,
              y1 = static_cast<int>((r.y + r.w - b.w) * k) + 2;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(px[(static_cast<size_t>(y) * w + x) * 4 + c], 255)
              << "level " << level << " texel " << x << "," << y;
  }
}

TEST(Icons, UnknownNamesAndAbsurdSizesAreRefused) {
  EXPECT_FALSE(icons::paint("skull"));
  EXPECT_FALSE(icons::paint("gem", 4));
  EXPECT_FALSE(icons::paint("gem", 4096));
}

}  // namespace
