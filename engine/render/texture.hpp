// Texture: RGBA8 pixels on the CPU (or coverage alone, one byte a texel,
// drawn as white: the font's glyph pages), built in code (procedural
// surfaces, icons, the font atlas) and uploaded by the renderer on first use and again after
// touch(). Sprite: a rectangle of a texture with 9-slice borders, what the UI
// draws. No GL here: the GL backend keeps its copy in the `gpu` slot.
//
// Ownership: shared (AssetRef); the renderer never keeps a texture alive.
// Threading: build on any thread (scene loads run loaders on a worker);
// hand to the renderer on the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace engine::render {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};
Rgba8 toRgba8(const Color& c);
Color toColor(Rgba8 p);

enum class TextureFilter : uint8_t { Nearest, Linear };
enum class TextureWrap : uint8_t { Repeat, Clamp };
// Alpha8: one byte a texel, sampled as white with that alpha (a quarter of
// RGBA8's memory on both sides of the GL for what is white anyway).
enum class TextureFormat : uint8_t { Rgba8, Alpha8 };

// Backend data a renderer attaches to a CPU resource (a GL texture name).
class GpuResource {
 public:
  virtual ~GpuResource() = default;
};

class Texture : public Asset {
 public:
  static constexpr std::string_view kKind = "texture";
  std::string_view assetKind() const override { return kKind; }

  Texture() = default;
  // A w x h texture, transparent black unless `rgba` (w * h * 4 bytes) is given.
  Texture(int width, int height, std::vector<uint8_t> rgba = {});
  // A w x h texture of `format`, transparent (Alpha8: transparent white).
  Texture(int width, int height, TextureFormat format);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  TextureFormat format() const { return mFormat; }
  size_t bytesPerTexel() const { return mFormat == TextureFormat::Alpha8 ? 1 : 4; }
  // Rows of bytesPerTexel() bytes a texel, top row first.
  const std::vector<uint8_t>& pixels() const { return mPixels; }
  std::vector<uint8_t>& pixels() { return mPixels; }
  Rgba8 pixel(int x, int y) const;
  void setPixel(int x, int y, Rgba8 p);
  void fill(Rgba8 p);
  // Changed pixels reach the GPU copy on the next draw.
  void touch() { ++mVersion; }

  // For pixels a function can make again (the UI's icon atlas): the GPU copy
  // is then the only one. The renderer drops the pixels once it has uploaded
  // them (pixels() is empty then) and has them painted again should a new
  // context need them.
  void setRepaint(std::function<std::vector<uint8_t>()> repaint) { mRepaint = std::move(repaint); }
  // Renderer side: the pixels to upload, painted again when dropped.
  const std::vector<uint8_t>& pixelsForUpload() const;
  // Renderer side, after the upload: drops them when they can be painted again.
  void uploaded() const;
  uint32_t version() const { return mVersion; }

  TextureFilter filter = TextureFilter::Nearest;  // the crisp low-res look
  TextureWrap wrap = TextureWrap::Repeat;
  bool mipmaps = true;  // far surfaces do not shimmer

  // A white texture (2 x 2): plain coloured quads and untextured materials.
  static const std::shared_ptr<Texture>& white();

  // Backend slot (renderer only).
  mutable std::unique_ptr<GpuResource> gpu;
  mutable uint32_t gpuVersion = ~0u;

 private:
  int mWidth = 0, mHeight = 0;
  TextureFormat mFormat = TextureFormat::Rgba8;
  mutable std::vector<uint8_t> mPixels;
  std::function<std::vector<uint8_t>()> mRepaint;
  uint32_t mVersion = 0;
};

// A picture for the UI: a pixel rectangle of a texture and the 9-slice
// borders (pixels from each edge that keep their size when the image stretches).
class Sprite : public Asset {
 public:
  static constexpr std::string_view kKind = "sprite";
  std::string_view assetKind() const override { return kKind; }

  Sprite() = default;
  // The whole texture.
  explicit Sprite(std::shared_ptr<Texture> texture);
  Sprite(std::shared_ptr<Texture> texture, Vec4 pixelRect, Vec4 border = Vec4(0));

  std::shared_ptr<Texture> texture;
  Vec4 rect{0};    // x, y, width, height in texture pixels (y down)
  Vec4 border{0};  // left, top, right, bottom in pixels
  // Every texel of it opaque white: drawn, it is a plain colour (see
  // DrawList2D::openingTint).
  bool plain = false;
  // A 9-slice whose middle, and four texels round it, is opaque white: drawn
  // no smaller than kPlainMiddleScale of its texels (mip levels 0 and 1
  // only), the middle samples white whatever the filter, so the white
  // texture draws it the same for less (a software rasteriser's texture
  // fetches are most of a panel's cost).
  bool plainMiddle = false;
  static constexpr float kPlainMiddleScale = 0.6f;
  Vec2 size() const { return {rect.z, rect.w}; }
  // The rectangle in 0..1 texture coordinates: u0, v0, u1, v1 (v down).
  Vec4 uvRect() const;
  bool sliced() const { return border != Vec4(0); }
};

// Sprites made in code by another module (the UI's icons, "ui/gem"): the
// "sprite" asset loader hands a path starting with `prefix` to `provider`
// before it looks for a texture of that path. A provider may run on a loader
// thread; null means it has no such sprite.
using SpriteProvider = std::function<std::shared_ptr<Sprite>(std::string_view path)>;
void addSpriteProvider(std::string prefix, SpriteProvider provider);

}  // namespace engine::render
