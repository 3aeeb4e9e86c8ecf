#include "engine/ui/sprites.hpp"

#include <map>
#include <mutex>
#include <string>

#include "engine/ui/icons.hpp"

namespace engine::ui {

namespace {

// Large shapes stay sharp on big screens; small symbols need fewer pixels.
int paintSize(std::string_view name) {
  if (name == "joystick_base" || name == "joystick_knob" || name == "circle") return 256;
  if (name == "button" || name == "panel") return 64;
  return 128;
}

std::shared_ptr<render::Sprite> makeSprite(std::string_view name) {
  auto img = icons::paint(name, paintSize(name));
  if (!img) return nullptr;
  // Icons are painted bottom row first; textures keep the top row first.
  std::vector<uint8_t> rows(img->rgba.size());
  const size_t stride = static_cast<size_t>(img->width) * 4;
  for (int y = 0; y < img->height; ++y)
    std::copy_n(img->rgba.begin() + static_cast<ptrdiff_t>(y * stride), stride,
                rows.begin() + static_cast<ptrdiff_t>((img->height - 1 - y) * stride));
  auto tex = std::make_shared<render::Texture>(img->width, img->height, std::move(rows));
  tex->filter = render::TextureFilter::Linear;
  tex->wrap = render::TextureWrap::Clamp;
  tex->mipmaps = true;
  tex->setPath("ui/" + std::string(name));
  // IconImage borders are (left, bottom, right, top); sprites want (left, top, right, bottom).
  Vec4 b = img->border;
  auto sprite = std::make_shared<render::Sprite>(tex, Vec4(0, 0, img->width, img->height),
                                                 Vec4(b.x, b.w, b.z, b.y));
  sprite->setPath("ui/" + std::string(name));
  return sprite;
}

const bool kProvider = [] {
  render::addSpriteProvider("ui/", [](std::string_view path) { return iconSprite(path); });
  return true;
}();

}  // namespace

std::shared_ptr<render::Sprite> iconSprite(std::string_view name) {
  if (name.starts_with("ui/")) name.remove_prefix(3);
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<render::Sprite>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto sprite = makeSprite(name);
  if (sprite) cache.emplace(std::string(name), sprite);
  return sprite;
}

}  // namespace engine::ui
