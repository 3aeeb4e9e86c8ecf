#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/render/mip_chain.hpp"

using namespace engine::render;

namespace {

// A w x h texture whose every channel of texel (x, y) is `value(x, y)`.
template <class F>
std::vector<uint8_t> grey(int w, int h, F value) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) px.push_back(static_cast<uint8_t>(value(x, y)));
  return px;
}

std::vector<std::pair<int, int>> sizes(const std::vector<MipLevel>& levels) {
  std::vector<std::pair<int, int>> out;
  for (const MipLevel& l : levels) out.emplace_back(l.width, l.height);
  return out;
}

}  // namespace

TEST(MipChain, EachLevelHalvesRoundingDownToOneByOne) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> levels;
  };
  const Case cases[] = {
      {4, 4, {{2, 2}, {1, 1}}},
      {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
      {1024,
       1116,
       {{512, 558},
        {256, 279},
        {128, 139},
        {64, 69},
        {32, 34},
        {16, 17},
        {8, 8},
        {4, 4},
        {2, 2},
        {1, 1}}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    const auto levels = mipChain(c.w, c.h, grey(c.w, c.h, [](int, int) { return 9; }));
    EXPECT_EQ(sizes(levels), c.levels) << c.w << "x" << c.h;
    // The texture's storage is made for this many levels before they are filled.
    EXPECT_EQ(mipLevelCount(c.w, c.h), static_cast<int>(c.levels.size()) + 1) << c.w << "x" << c.h;
    for (const MipLevel& l : levels)
      EXPECT_EQ(l.rgba.size(), static_cast<size_t>(l.width * l.height * 4));
  }
}

TEST(MipChain, AnEvenHalfIsTheRoundedMeanOfEachRowPairThenOfThePair) {
  // Rows first, each mean rounded up at .5: (0+1)/2 -> 1, (1+2)/2 -> 2, then (1+2)/2 -> 2
  // (a plain rounded mean of the four would give 1).
  const std::vector<uint8_t> px = grey(2, 2, [](int x, int y) { return x + y; });
  const auto levels = mipChain(2, 2, px);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].rgba, std::vector<uint8_t>(4, 2));
}

TEST(MipChain, AnOddRowIsSampledAtEachNewTexelsCentre) {
  // 5 -> 2: texel 0 samples at 0.75 (0 and 100, 3/4 of the way), texel 1 at
  // 3.25 (40 and 80, 1/4 of the way); 8-bit weights, rounded.
  const int values[] = {0, 100, 200, 40, 80};
  const auto levels = mipChain(5, 1, grey(5, 1, [&](int x, int) { return values[x]; }));
  ASSERT_FALSE(levels.empty());
  ASSERT_EQ(sizes({levels[0]}), (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(levels[0].rgba[0], 75);
  EXPECT_EQ(levels[0].rgba[4], 50);
  // 3 -> 1 lands on the middle texel exactly.
  const auto odd = mipChain(3, 1, grey(3, 1, [&](int x, int) { return values[x]; }));
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].rgba[0], 100);
}

TEST(MipChain, PixelsThatDoNotFitTheSizeGiveNoLevels) {
  EXPECT_TRUE(mipChain(4, 4, std::vector<uint8_t>(15)).empty());
  EXPECT_TRUE(mipChain(0, 4, {}).empty());
}
