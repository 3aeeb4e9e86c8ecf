// The smaller levels of an RGBA8 texture, made on the CPU: each level half
// the one before (rounded down, at least 1), every texel a bilinear sample
// of the level above at its centre, 8-bit weights, rows first. For sizes
// that halve evenly that is the rounded mean of each pair of pairs. Made
// here rather than by glGenerateMipmap because a software GL compiles its
// blit shaders on the first call (~120 ms here, in the first frame drawn);
// the result is the one llvmpipe's own generation gives. CPU only; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::render {

struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Levels 1..n below a `width` x `height` base (`rgba`: width * height * 4
// bytes), down to 1 x 1; none for a 1 x 1 base.
std::vector<MipLevel> mipChain(int width, int height, const std::vector<uint8_t>& rgba);

// Levels in the full chain of a `width` x `height` texture, the base one
// included (1 + mipChain's); 1 for a size below 1 x 1.
int mipLevelCount(int width, int height);

}  // namespace engine::render
