// The icons' painting kit: signed distances in unit-square coordinates
// (negative inside), colour helpers and the Painter that fills them with
// one-pixel antialiasing. Only engine/ui's icon sources include this.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/ui/icons.hpp"

namespace engine::ui::icons::paint_kit {

// Signed distances in unit-square coordinates (negative inside) --------------

inline float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

inline float box(Vec2 p, Vec2 c, Vec2 half, float r) {
  Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

inline float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// Exact distance to a simple polygon (any winding).
inline float polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// An ellipse, approximately (exact on the axes), turned by `angle` radians.
inline float ellipse(Vec2 p, Vec2 c, Vec2 radii, float angle = 0) {
  Vec2 q = p - c;
  float cs = std::cos(angle), sn = std::sin(angle);
  q = {cs * q.x + sn * q.y, -sn * q.x + cs * q.y};
  return (glm::length(q / radii) - 1) * std::min(radii.x, radii.y);
}

inline float ring(float d, float halfWidth) { return std::abs(d) - halfWidth; }
inline float unite(float a, float b) { return std::min(a, b); }
inline float cut(float a, float b) { return std::max(a, -b); }
inline float smoothUnite(float a, float b, float k) {
  float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1 - h);
}

// A candle-style flame: a round base drawn up into a point.
inline float flame(Vec2 p, Vec2 base, float r) {
  return smoothUnite(circle(p, base, r), segment(p, base, base + Vec2(0, 2.2f * r), 0.1f * r),
                     0.9f * r);
}

inline Color mix(Color a, Color b, float t) { return lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Paints shapes in order, each with one-pixel antialiasing, "over" the last.
class Painter {
 public:
  Painter(int w, int h) : mW(w), mH(h), mPx(static_cast<size_t>(w) * h, Vec4(0)) {}

  using Sdf = std::function<float(Vec2)>;
  using Paint = std::function<Color(Vec2)>;

  void fill(const Sdf& sdf, const Paint& paint) {
    float pxPerUnit = static_cast<float>(mW);
    for (int y = 0; y < mH; ++y)
      for (int x = 0; x < mW; ++x) {
        Vec2 p((x + 0.5f) / mW, (y + 0.5f) / mW);
        float cover = std::clamp(0.5f - sdf(p) * pxPerUnit, 0.0f, 1.0f);
        if (cover <= 0) continue;
        Color c = paint(p);
        float a = c.a * cover;
        Vec4& d = mPx[static_cast<size_t>(y) * mW + x];
        d = Vec4(c.r * a, c.g * a, c.b * a, a) + d * (1 - a);  // premultiplied
      }
  }
  void fill(const Sdf& sdf, Color c) {
    fill(sdf, [c](Vec2) { return c; });
  }

  IconImage image() const {
    IconImage img;
    img.width = mW;
    img.height = mH;
    img.rgba.resize(mPx.size() * 4);
    for (size_t i = 0; i < mPx.size(); ++i) {
      const Vec4& v = mPx[i];
      float a = std::clamp(v.w, 0.0f, 1.0f);
      Vec3 c = a > 0 ? Vec3(v) / a : Vec3(0);
      auto byte = [](float f) {
        return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
      };
      img.rgba[i * 4 + 0] = byte(c.r);
      img.rgba[i * 4 + 1] = byte(c.g);
      img.rgba[i * 4 + 2] = byte(c.b);
      img.rgba[i * 4 + 3] = byte(a);
    }
    return img;
  }

 private:
  int mW, mH;
  std::vector<Vec4> mPx;
};

inline const Color kWhite = Color::white();
inline const Color kFlameOuter{1.0f, 0.55f, 0.1f, 1};
inline const Color kFlameInner{1.0f, 0.93f, 0.55f, 1};
inline const Color kMetalDark{0.22f, 0.23f, 0.26f, 1};
inline const Color kMetal{0.62f, 0.64f, 0.68f, 1};

struct Entry {
  std::string_view name;
  void (*paint)(Painter&);
  float border;  // 9-slice margin as a fraction of the size
};

// The carried items' icons (icons_items.cpp).
std::span<const Entry> itemEntries();
// The menu's symbols (icons_menu.cpp).
std::span<const Entry> menuEntries();

}  // namespace engine::ui::icons::paint_kit
