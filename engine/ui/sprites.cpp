#include "engine/ui/sprites.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "engine/ui/icons.hpp"

namespace engine::ui {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPad = 6;  // clear pixels around each icon: no bleeding at small mip levels

// Large shapes stay sharp on big screens; small symbols need fewer pixels.
int paintSize(std::string_view name) {
  if (name == "joystick_base" || name == "joystick_knob" || name == "circle") return 256;
  if (name == "button" || name == "panel") return 64;
  return 128;
}

struct Atlas {
  std::map<std::string, std::shared_ptr<render::Sprite>, std::less<>> sprites;
  std::shared_ptr<render::Sprite> white;
};

struct Item {
  std::string_view name;
  int size = 0;  // icons are square
  Vec4 border{0};
  int x = 0, y = 0;
};

struct Painted {
  std::vector<Item> items;
  int whiteY = 0, height = 0;
  std::vector<uint8_t> px;
};

// Shelf packing, largest first, into rows of kAtlasWidth. Deterministic: the
// atlas is painted again for a new GL context (the GPU keeps the only copy).
// Each icon is painted into its place and let go: the atlas alone is held.
Painted paintPixels() {
  std::vector<Item> items;
  for (std::string_view name : icons::names()) items.push_back({name, paintSize(name)});
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.size > b.size; });
  int x = 0, y = 0, rowHeight = 0;
  for (Item& it : items) {
    int w = it.size + 2 * kPad, h = it.size + 2 * kPad;
    if (x + w > kAtlasWidth) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    it.x = x + kPad;
    it.y = y + kPad;
    x += w;
    rowHeight = std::max(rowHeight, h);
  }
  // The white patch after the last icon row.
  const int whiteY = y + rowHeight, height = whiteY + 8;
  std::vector<uint8_t> px(static_cast<size_t>(kAtlasWidth) * height * 4, 0);
  for (Item& it : items) {
    const IconImage image = *icons::paint(it.name, it.size);
    it.border = image.border;
    for (int row = 0; row < image.height; ++row) {
      // Icons are painted bottom row first; the atlas keeps its top row first.
      const uint8_t* src =
          &image.rgba[static_cast<size_t>(image.height - 1 - row) * image.width * 4];
      uint8_t* dst = &px[(static_cast<size_t>(it.y + row) * kAtlasWidth + it.x) * 4];
      std::copy_n(src, static_cast<size_t>(image.width) * 4, dst);
    }
  }
  for (int row = whiteY; row < height; ++row)
    std::fill_n(&px[static_cast<size_t>(row) * kAtlasWidth * 4], 8 * 4, uint8_t{255});
  return {std::move(items), whiteY, height, std::move(px)};
}

// Every texel of the rectangle (texels, end exclusive) and of kRim round it
// opaque white: the rim takes in what bilinear sampling of mip levels 0 and 1
// reaches from inside (Sprite::kPlainMiddleScale).
bool whiteWithRim(const std::vector<uint8_t>& px, int width, int height, Vec4 r) {
  constexpr int kRim = 4;
  const int x0 = static_cast<int>(std::floor(r.x)) - kRim,
            y0 = static_cast<int>(std::floor(r.y)) - kRim;
  const int x1 = static_cast<int>(std::ceil(r.z)) + kRim,
            y1 = static_cast<int>(std::ceil(r.w)) + kRim;
  if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || x0 >= x1 || y0 >= y1) return false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 4; ++c)
        if (px[(static_cast<size_t>(y) * width + x) * 4 + c] != 255) return false;
  return true;
}

Atlas paintAtlas() {
  Painted p = paintPixels();
  // Which 9-slices have a plain middle, read before the pixels go to the texture.
  std::vector<bool> plainMiddle;
  for (const Item& it : p.items) {
    const Vec4 b = it.border;  // left, bottom, right, top; atlas rows run top down
    plainMiddle.push_back(
        b != Vec4(0) &&
        whiteWithRim(p.px, kAtlasWidth, p.height,
                     {it.x + b.x, it.y + b.w, it.x + it.size - b.z, it.y + it.size - b.y}));
  }
  auto tex = std::make_shared<render::Texture>(kAtlasWidth, p.height, std::move(p.px));
  tex->filter = render::TextureFilter::Linear;
  tex->wrap = render::TextureWrap::Clamp;
  tex->mipmaps = true;
  tex->setPath("ui/atlas");
  tex->setRepaint([] { return paintPixels().px; });
  Atlas atlas;
  const int whiteY = p.whiteY;
  for (size_t i = 0; i < p.items.size(); ++i) {
    const Item& it = p.items[i];
    // IconImage borders are (left, bottom, right, top); sprites want (left, top, right, bottom).
    const Vec4 b = it.border;
    auto s = std::make_shared<render::Sprite>(tex, Vec4(it.x, it.y, it.size, it.size),
                                              Vec4(b.x, b.w, b.z, b.y));
    s->plainMiddle = plainMiddle[i];
    s->setPath("ui/" + std::string(it.name));
    atlas.sprites.emplace(std::string(it.name), std::move(s));
  }
  // Its middle, so that filtering never reaches the transparent neighbours.
  atlas.white = std::make_shared<render::Sprite>(tex, Vec4(2, whiteY + 2, 4, 4));
  atlas.white->setPath("ui/white");
  atlas.white->plain = true;
  atlas.sprites.emplace("white", atlas.white);
  return atlas;
}

const Atlas& atlas() {
  static std::once_flag once;
  static Atlas a;
  std::call_once(once, [] { a = paintAtlas(); });
  return a;
}

const bool kProvider = [] {
  render::addSpriteProvider("ui/", [](std::string_view path) { return iconSprite(path); });
  return true;
}();

}  // namespace

std::shared_ptr<render::Sprite> iconSprite(std::string_view name) {
  if (name.starts_with("ui/")) name.remove_prefix(3);
  const Atlas& a = atlas();
  auto it = a.sprites.find(name);
  return it == a.sprites.end() ? nullptr : it->second;
}

const render::Sprite& whiteSprite() { return *atlas().white; }

}  // namespace engine::ui
