/*
 * Keeps pixels as one flat byte array, row after row, with four bytes a texel or one for Alpha8.
 * An upload calls pixelsForUpload() and then uploaded(): with a repaint function set, the second
 * frees the bytes and the first makes them again when next asked. In between mPixels is empty, so
 * pixel() and setPixel() must not be called then. Sprites lay a pixel rectangle over a shared
 * texture and turn it into 0..1 coordinates.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine::render {

Rgba8 toRgba8(const Color& c) {
  // Clamping first keeps the result within a byte; rounding to nearest (0.5 becomes 128) lets a
  // colour made by toColor() come back as the same bytes.
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

Color toColor(Rgba8 p) { return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}; }

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mPixels(std::move(rgba)) {
  const size_t bytes = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
  assert((mPixels.empty() || mPixels.size() == bytes) &&
         "Texture pixels must hold width * height * 4 bytes (RGBA8)");
  // An empty `rgba` becomes all zeros here. Where asserts are compiled out, a wrong length is cut
  // or padded with zeros, so later indexing stays in bounds.
  mPixels.resize(bytes, 0);
}

Texture::Texture(int width, int height, TextureFormat format)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mFormat(format) {
  // mFormat is already set by the initialiser list, so bytesPerTexel() is right here: 3 x 2 texels
  // take 6 bytes as Alpha8, 24 as Rgba8.
  mPixels.resize(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * bytesPerTexel(), 0);
}

Rgba8 Texture::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < mWidth && y < mHeight && "Texture::pixel outside the texture");
  const size_t at = static_cast<size_t>(y) * mWidth + x;
  if (mFormat == TextureFormat::Alpha8) return {255, 255, 255, mPixels[at]};
  const uint8_t* p = &mPixels[at * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Neither this nor fill() raises the version, so touch() must follow the edits for them to reach
// the GPU copy.
void Texture::setPixel(int x, int y, Rgba8 c) {
  assert(x >= 0 && y >= 0 && x < mWidth && y < mHeight && "Texture::setPixel outside the texture");
  const size_t at = static_cast<size_t>(y) * mWidth + x;
  if (mFormat == TextureFormat::Alpha8) {
    mPixels[at] = c.a;
    return;
  }
  uint8_t* p = &mPixels[at * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

const std::vector<uint8_t>& Texture::pixelsForUpload() const {
  const size_t bytes = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * bytesPerTexel();
  if (mPixels.empty() && mRepaint) {
    mPixels = mRepaint();
    assert(mPixels.size() == bytes && "Texture: repainted pixels must keep the size");
    mPixels.resize(bytes, 0);
  }
  return mPixels;
}

void Texture::uploaded() const {
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
  if (mRepaint) std::vector<uint8_t>().swap(mPixels);
}

void Texture::fill(Rgba8 c) {
  if (mFormat == TextureFormat::Alpha8) {
    std::fill(mPixels.begin(), mPixels.end(), c.a);
    return;
  }
  for (size_t i = 0; i < mPixels.size(); i += 4) {
    mPixels[i] = c.r;
    mPixels[i + 1] = c.g;
    mPixels[i + 2] = c.b;
    mPixels[i + 3] = c.a;
  }
}

const std::shared_ptr<Texture>& Texture::white() {
  static const std::shared_ptr<Texture> t = [] {
    // Sampled as the procedural textures are (a power of two, nearest, its
    // smaller level made): a driver draws untextured surfaces with the
    // shader variants it built for textured ones, not with a set of its own.
    auto w = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(2 * 2 * 4, 255));
    w->filter = TextureFilter::Nearest;
    w->mipmaps = true;
    w->setPath("white");
    return w;
  }();
  return t;
}

Sprite::Sprite(std::shared_ptr<Texture> t) : texture(std::move(t)) {
  // Tests the member, since `t` has been moved from; without a texture the rect stays zero.
  if (texture)
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

Sprite::Sprite(std::shared_ptr<Texture> t, Vec4 pixelRect, Vec4 b)
    : texture(std::move(t)), rect(pixelRect), border(b) {}

Vec4 Sprite::uvRect() const {
  // The full range stands in when there is no size to divide by. Otherwise a rect of {16, 0, 16,
  // 32} in a 64 x 32 texture gives {0.25, 0, 0.5, 1}.
  if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

}  // namespace engine::render
