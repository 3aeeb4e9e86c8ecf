/*
 * Builds the smaller levels of a texture by halving the level above until one texel is left. For
 * each halving, taps works out once per axis which two source texels to blend and how much, and
 * half then blends along the rows and between them, channel by channel in integers.
 */
#include "engine/render/mip_chain.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::render {

namespace {

// Where texel i of an n-texel row samples an m-texel one: the two texels
// and the weight (0..255) of the second.
struct Tap {
  int a, b, w;
};

std::vector<Tap> taps(int m, int n) {
  std::vector<Tap> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Texel centres are lined up: going from 5 texels to 2, texel 0 falls at 0.75 (texels 0 and 1,
    // weight 192) and texel 1 at 3.25 (texels 3 and 4, weight 64).
    const double s = (i + 0.5) * m / n - 0.5;
    const double i0 = std::floor(s);
    // A fraction just under 1 can round to 256, hence the cap.
    const int w = std::min(255, static_cast<int>(std::lround((s - i0) * 256)));
    const int a = std::clamp(static_cast<int>(i0), 0, m - 1);
    out[static_cast<size_t>(i)] = {a, std::min(a + 1, m - 1), w};
  }
  return out;
}

// Adding 128 before the shift rounds to nearest: 10 and 13 at weight 128 give 12.
int lerp(int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); }

// The level below a w x h one.
MipLevel half(int w, int h, const uint8_t* src) {
  MipLevel dst;
  dst.width = std::max(1, w / 2);
  dst.height = std::max(1, h / 2);
  dst.rgba.resize(static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height) * 4);
  const std::vector<Tap> tx = taps(w, dst.width), ty = taps(h, dst.height);
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(src[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4 + c]);
  };
  uint8_t* out = dst.rgba.data();
  for (const Tap& y : ty)
    for (const Tap& x : tx)
      for (int c = 0; c < 4; ++c) {
        const int top = lerp(at(x.a, y.a, c), at(x.b, y.a, c), x.w);
        const int bottom = lerp(at(x.a, y.b, c), at(x.b, y.b, c), x.w);
        *out++ = static_cast<uint8_t>(lerp(top, bottom, y.w));
      }
  return dst;
}

}  // namespace

std::vector<MipLevel> mipChain(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<MipLevel> levels;
  if (width < 1 || height < 1 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return levels;
  int w = width, h = height;
  levels.reserve(static_cast<size_t>(mipLevelCount(w, h) - 1));
  const uint8_t* above = rgba.data();
  while (w > 1 || h > 1) {
    levels.push_back(half(w, h, above));
    w = levels.back().width;
    h = levels.back().height;
    above = levels.back().rgba.data();
  }
  return levels;
}

int mipLevelCount(int width, int height) {
  const int longest = std::max(width, height);
  // The bit width counts the halvings: 640 x 480 has 10 levels, from 640 down to 1.
  return longest < 1 ? 1 : static_cast<int>(std::bit_width(static_cast<unsigned>(longest)));
}

}  // namespace engine::render
