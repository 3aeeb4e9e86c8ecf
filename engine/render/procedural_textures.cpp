/*
 * Paints small textures from hashed noise and supplies textures and sprites to the asset library.
 * The painters are plain functions of pixel position and seed, so the same name and seed give the
 * same picture. A texture load tries the built-in names before a PNG file; a sprite load tries the
 * registered providers before wrapping a texture. Both loaders are registered by a static
 * initialiser, and the provider list, which can be reached from several threads, is guarded by its
 * mutex.
 */
#include "engine/render/procedural_textures.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

namespace engine::render {

namespace {

// The painters cut this side into cells of 8 and 16 texels. A size that those don't divide would
// break the brick, tile and plank patterns at the edges.
constexpr int kSize = 64;

// The arithmetic is unsigned so that overflow wraps, which the mixing depends on.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float hash01(int x, int y, uint32_t seed) {
  // The low 24 bits over their own maximum, so both 0 and 1 can occur.
  return static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) &
                            0xffffff) /
         16777215.0f;
}

// Value noise that wraps every `period` cells, so the texture tiles.
float noise(float x, float y, int period, uint32_t seed) {
  // Floor, not a cast, so that negative positions also fall in the cell to their left.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int ix, int iy) {
    // The second modulo is for negative cells: -1 with a period of 4 gives -1, then 3.
    return hash01(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
  };
  // This curve is flat at both ends, so the slope doesn't jump from one cell to the next and the
  // grid stays hidden.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Fractal noise over the texture (u, v in 0..1), `base` cells across.
float fbm(float u, float v, int base, uint32_t seed, int octaves = 4) {
  float sum = 0, amp = 0.5f, norm = 0;
  int cells = base;
  for (int o = 0; o < octaves; ++o) {
    // The wrap period doubles along with the cell count, so each octave still meets itself at the
    // edge when u and v span 0 to 1.
    sum += amp * noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells,
                       seed + o * 17);
    norm += amp;
    amp *= 0.5f;
    cells *= 2;
  }
  // Four octaves weigh 0.5, 0.25, 0.125 and 0.0625, in all 0.9375; dividing by that brings the sum
  // back to 0..1.
  return sum / norm;
}

// The clamp matters to the painters: they pass weights such as (grime - 0.55) * 1.6, which is
// negative below the threshold and then leaves the first colour untouched.
Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

std::shared_ptr<Texture> paint(std::string_view name,
                               const std::function<Vec3(int x, int y, float u, float v)>& fn) {
  auto t = std::make_shared<Texture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Sampled at texel centres, so u and v stay strictly between 0 and 1.
      const float u = (static_cast<float>(x) + 0.5f) / kSize,
                  v = (static_cast<float>(y) + 0.5f) / kSize;
      const Vec3 c = fn(x, y, u, v);
      t->setPixel(x, y, toRgba8({c.r, c.g, c.b, 1}));
    }
  t->setPath(std::string(name));
  return t;
}

std::shared_ptr<Texture> brick(uint32_t s) {
  return paint("brick", [s](int x, int y, float u, float v) {
    const int row = y / 8, shift = (row % 2) * 8;
    // Odd rows shift by half a brick, and the modulo joins the brick cut by the edge: in row 1, x
    // = 60 gives 68, then 4, the same brick 0 as x = 0 with 8.
    const int col = ((x + shift) % kSize) / 16;
    const bool mortar = (y % 8) == 7 || ((x + shift) % 16) == 15;
    const float grime = fbm(u, v, 4, s);
    if (mortar) return mix({0.30f, 0.29f, 0.27f}, {0.16f, 0.15f, 0.14f}, grime);
    const float tone = hash01(col, row, s + 3);
    Vec3 c = mix({0.42f, 0.17f, 0.12f}, {0.55f, 0.27f, 0.18f}, tone);
    c *= 0.75f + 0.45f * fbm(u, v, 8, s + 9);
    // Soot rising from the bottom of the wall tile.
    return mix(c, {0.12f, 0.10f, 0.09f}, (grime - 0.55f) * 1.6f);
  });
}

std::shared_ptr<Texture> concrete(uint32_t s) {
  return paint("concrete", [s](int x, int y, float u, float v) {
    float n = fbm(u, v, 4, s, 5);
    const float speck = hash01(x, y, s + 5);
    Vec3 c = mix({0.30f, 0.30f, 0.29f}, {0.50f, 0.49f, 0.46f}, n);
    // The hash is spread evenly, so about 7% of texels darken here and 3% brighten on the next
    // line.
    if (speck > 0.93f) c *= 0.7f;
    if (speck < 0.03f) c *= 1.25f;
    // A thin crack along a noise ridge.
    const float ridge = std::abs(fbm(u, v, 2, s + 40, 3) - 0.5f);
    // The noise passes through 0.5 along winding lines, and this narrow band round them draws the
    // crack; a larger limit widens it.
    if (ridge < 0.012f) c *= 0.55f;
    return c;
  });
}

std::shared_ptr<Texture> wood(uint32_t s) {
  return paint("wood", [s](int x, int, float u, float v) {
    const int plank = x / 16;
    const bool seam = x % 16 == 0;
    const float tone = hash01(plank, 0, s);
    // The plank number goes into both the noise seed and the phase, so the grain breaks at each
    // seam instead of running across the planks.
    const float grain =
        std::sin((u * 64 + fbm(u, v, 4, s + plank) * 9 + tone * 7) * 1.7f) * 0.5f + 0.5f;
    Vec3 c = mix({0.28f, 0.17f, 0.09f}, {0.45f, 0.30f, 0.17f}, tone * 0.6f + grain * 0.4f);
    c *= 0.8f + 0.3f * fbm(u, v, 8, s + 2);
    if (seam) c *= 0.45f;
    return c;
  });
}

std::shared_ptr<Texture> rust(uint32_t s) {
  return paint("rust", [s](int x, int y, float u, float v) {
    const float n = fbm(u, v, 4, s, 5);
    // Scaling u down to a quarter makes the noise change slowly across and quickly down, which
    // draws it out sideways.
    const float streak = fbm(u * 0.25f, v, 8, s + 7, 3);
    Vec3 c = mix({0.25f, 0.12f, 0.06f}, {0.58f, 0.30f, 0.12f}, n);
    c = mix(c, {0.35f, 0.33f, 0.30f}, (streak - 0.6f) * 2.5f);  // bare metal showing through
    if (hash01(x, y, s + 11) > 0.96f) c *= 0.5f;                // pits
    return c;
  });
}

std::shared_ptr<Texture> tiles(uint32_t s) {
  return paint("tiles", [s](int x, int y, float u, float v) {
    const int tx = x / 16, ty = y / 16;
    const bool grout = x % 16 == 15 || y % 16 == 15;
    const float dirt = fbm(u, v, 4, s, 4);
    if (grout) return mix({0.30f, 0.31f, 0.28f}, {0.14f, 0.15f, 0.13f}, dirt);
    const float tone = hash01(tx, ty, s + 1);
    Vec3 c = mix({0.62f, 0.66f, 0.60f}, {0.72f, 0.74f, 0.68f}, tone);
    // Old tiles: stained, one in a few darker or cracked.
    c = mix(c, {0.36f, 0.35f, 0.24f}, (dirt - 0.45f) * 1.4f);
    if (tone > 0.85f) c *= 0.8f;
    // The difference is a whole number, so below 1 means equal: a crack one texel wide along the
    // diagonal of about one tile tone in ten.
    if (tone < 0.1f && std::abs((x % 16) - (y % 16)) < 1) c *= 0.6f;
    return c;
  });
}

std::shared_ptr<Texture> grass(uint32_t s) {
  return paint("grass", [s](int x, int y, float u, float v) {
    const float n = fbm(u, v, 4, s, 4);
    const float blade = hash01(x, y, s + 2);
    Vec3 c = mix({0.10f, 0.16f, 0.07f}, {0.22f, 0.32f, 0.12f}, n);
    if (blade > 0.8f) c *= 1.35f;
    if (blade < 0.12f) c = mix(c, {0.25f, 0.22f, 0.12f}, 0.6f);  // dead patches
    return c;
  });
}

std::shared_ptr<Texture> plaster(uint32_t s) {
  return paint("plaster", [s](int, int, float u, float v) {
    const float n = fbm(u, v, 4, s, 5);
    Vec3 c = mix({0.46f, 0.50f, 0.44f}, {0.58f, 0.60f, 0.53f}, n);
    // Damp stains running down from the ceiling.
    const float drip = fbm(u, v * 0.25f, 8, s + 5, 3) * (1 - v * 0.5f);
    // Here v is the axis that is stretched, giving vertical runs, and the factor in drip weakens
    // them towards half strength as v nears 1.
    c = mix(c, {0.30f, 0.30f, 0.20f}, (drip - 0.5f) * 2.2f);
    return c;
  });
}

std::shared_ptr<Texture> metal(uint32_t s) {
  return paint("metal", [s](int, int y, float u, float v) {
    // Whole y values land on the noise grid, so each row gets streaks of its own along u; with a
    // period of 4 they repeat every four rows.
    const float brushed =
        noise(u * 4, static_cast<float>(y), 4, s) * 0.5f + fbm(u, v, 4, s + 1) * 0.5f;
    Vec3 c = mix({0.30f, 0.31f, 0.33f}, {0.50f, 0.51f, 0.52f}, brushed);
    return mix(c, {0.40f, 0.22f, 0.10f}, (fbm(u, v, 2, s + 9) - 0.62f) * 2.0f);
  });
}

// A white disc whose alpha fades from the centre. It ignores its seed and doesn't go through
// paint, which writes opaque texels at another size.
std::shared_ptr<Texture> dot(uint32_t) {
  auto t = std::make_shared<Texture>(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / 16 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
      const float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
      // Squaring softens the falloff: half way to the rim alpha is 0.25, and the corners, more
      // than 1 from the centre, are clamped to 0.
      t->setPixel(x, y, toRgba8({1, 1, 1, a * a}));
    }
  t->filter = TextureFilter::Linear;
  t->wrap = TextureWrap::Clamp;
  t->setPath("dot");
  return t;
}

struct Entry {
  std::string_view name;
  std::shared_ptr<Texture> (*make)(uint32_t);
};
// The one list of built-in names: lookup and proceduralTextureNames both read it, but the error
// text in loadTexture repeats the names by hand and has to be kept in step.
constexpr Entry kTextures[] = {{"brick", brick},     {"concrete", concrete}, {"wood", wood},
                               {"rust", rust},       {"tiles", tiles},       {"grass", grass},
                               {"plaster", plaster}, {"metal", metal},       {"dot", dot}};

AssetLoad loadTexture(AssetLibrary& lib, std::string_view path) {
  std::string_view name = path;
  // "procedural/brick" and "brick" mean the same texture; 11 is the length of the prefix.
  if (name.starts_with("procedural/")) name.remove_prefix(11);
  if (name == "white") return {Texture::white(), {}};
  // Null only means that the name isn't built in, so the search goes on to files.
  if (auto t = makeProceduralTexture(name)) return {t, {}};
  if (!path.ends_with(".png"))
    return {nullptr, "no texture \"" + std::string(path) +
                         "\": expected a procedural name (brick, concrete, wood, rust, tiles, "
                         "grass, plaster, metal, dot) or a .png under assets/"};
  const std::string file = lib.resolve(path);
  if (file.empty())
    return {nullptr, "texture path \"" + std::string(path) + "\" leaves the asset folder"};
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, so the copy below can count four bytes a
  // pixel; n receives the file's own channel count and isn't used.
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data)
    return {nullptr, file + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable") +
                         " (expected a PNG)"};
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return {std::make_shared<Texture>(w, h, std::move(px)), {}};
}

struct SpriteProviders {
  std::mutex mutex;
  std::vector<std::pair<std::string, SpriteProvider>> list;
};
// Built on first use, so static initialisers elsewhere can add providers whatever order the files
// are initialised in.
SpriteProviders& spriteProviders() {
  static SpriteProviders p;
  return p;
}

const bool kTextureLoader = [] {
  AssetLibrary::registerKind(std::string(Texture::kKind), loadTexture);
  // A sprite by path: one made in code, else the whole texture of that path.
  AssetLibrary::registerKind(std::string(Sprite::kKind), [](AssetLibrary& lib,
                                                            std::string_view path) {
    SpriteProvider provider;
    {
      std::lock_guard lock(spriteProviders().mutex);
      // There is no break, so of several matching prefixes the one added last wins. The function
      // is copied out and called after the lock is released, so a provider may itself add
      // providers without deadlock.
      for (auto& [prefix, fn] : spriteProviders().list)
        if (path.starts_with(prefix)) provider = fn;
    }
    // A matching prefix settles the matter: when its provider returns null the load fails, and no
    // texture of that path is tried.
    if (provider) {
      if (auto s = provider(path)) return AssetLoad{s, {}};
      return AssetLoad{nullptr, "no sprite \"" + std::string(path) + "\""};
    }
    AssetLoad tex = lib.load(Texture::kKind, path);
    // A failed texture load is passed on as it is, so the sprite's error is the texture's own
    // message.
    if (!tex.asset) return tex;
    return AssetLoad{std::make_shared<Sprite>(std::dynamic_pointer_cast<Texture>(tex.asset)), {}};
  });
  return true;
}();

}  // namespace

void addSpriteProvider(std::string prefix, SpriteProvider provider) {
  std::lock_guard lock(spriteProviders().mutex);
  spriteProviders().list.emplace_back(std::move(prefix), std::move(provider));
}

const std::vector<std::string_view>& proceduralTextureNames() {
  // Built once, on the first call. The views point at the string literals of the table, so they
  // stay valid.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Entry& e : kTextures) n.push_back(e.name);
    return n;
  }();
  return names;
}

// Each call paints a new texture, with no cache here, and an unknown name gives null.
std::shared_ptr<Texture> makeProceduralTexture(std::string_view name, uint32_t seed) {
  for (const Entry& e : kTextures)
    if (e.name == name) return e.make(seed);
  return nullptr;
}

}  // namespace engine::render
