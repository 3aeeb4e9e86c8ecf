// The menu's symbols: settings, exit, rate, more games, add, the socials,
// the layout editor's handles and three promoted-app tiles. White symbols
// are tinted by their image; the app tiles carry their own colours.
#include <cmath>
#include <numbers>

#include "engine/ui/icon_paint.hpp"

namespace engine::ui::icons::paint_kit {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Rotates p about c by a radians, anticlockwise with y up. The callers turn the sample point by a
// negative angle, which turns the drawn shape the positive way.
Vec2 turn(Vec2 p, Vec2 c, float a) {
  Vec2 q = p - c;
  float cs = std::cos(a), sn = std::sin(a);
  return c + Vec2(cs * q.x - sn * q.y, sn * q.x + cs * q.y);
}

void gear(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        Vec2 c{0.5f, 0.5f};
        float d = circle(p, c, 0.28f);
        for (int i = 0; i < 8; ++i) {
          Vec2 q = turn(p, c, -static_cast<float>(i) * kPi / 4);
          // One upright tooth is tested eight times, 45 degrees apart. Its base at 0.73 is below
          // the disc's top at 0.78, so the teeth join the disc without a gap.
          d = unite(d, box(q, {0.5f, 0.82f}, {0.07f, 0.09f}, 0.02f));
        }
        return cut(d, circle(p, c, 0.12f));
      },
      kWhite);
}

void star(Painter& pt) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart alternate between the tips and the notches, the first tip
    // pointing straight up. A five-pointed star reaches 0.44 above its centre but about 0.36 below
    // it, so the centre is at 0.47 to even out the margins.
    float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    float r = i % 2 == 0 ? 0.44f : 0.19f;
    v.push_back({0.5f + r * std::cos(a), 0.47f + r * std::sin(a)});
  }
  pt.fill([&](Vec2 p) { return polygon(p, v) - 0.015f; }, kWhite);
}

void power(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        Vec2 c{0.5f, 0.46f};
        float arc = ring(circle(p, c, 0.3f), 0.045f);
        // Open at the top for the stroke.
        arc = cut(arc, box(p, {0.5f, 0.8f}, {0.12f, 0.3f}, 0));
        // The stroke is added after the cut, or the box would remove its upper part as well. The
        // opening is 0.12 to each side and the stroke 0.045, which leaves 0.075 clear beside it.
        return unite(arc, segment(p, {0.5f, 0.5f}, {0.5f, 0.88f}, 0.045f));
      },
      kWhite);
}

void grid(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // Starts far outside everything, so the first square replaces it whatever its distance.
        float d = 1e9f;
        for (float x : {0.3f, 0.7f})
          for (float y : {0.3f, 0.7f}) d = unite(d, box(p, {x, y}, {0.15f, 0.15f}, 0.05f));
        return d;
      },
      kWhite);
}

void plus(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        return unite(segment(p, {0.5f, 0.2f}, {0.5f, 0.8f}, 0.08f),
                     segment(p, {0.2f, 0.5f}, {0.8f, 0.5f}, 0.08f));
      },
      kWhite);
}

void move(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        float d = unite(segment(p, {0.5f, 0.14f}, {0.5f, 0.86f}, 0.04f),
                        segment(p, {0.14f, 0.5f}, {0.86f, 0.5f}, 0.04f));
        // The same upward arrowhead is used for all four directions, a quarter turn apart. Each
        // bar's end at 0.86 lies inside the head, whose base is at 0.8.
        for (int i = 0; i < 4; ++i) {
          Vec2 q = turn(p, {0.5f, 0.5f}, -static_cast<float>(i) * kPi / 2);
          std::vector<Vec2> head{{0.5f, 0.96f}, {0.37f, 0.8f}, {0.63f, 0.8f}};
          d = unite(d, polygon(q, head));
        }
        return d;
      },
      kWhite);
}

void resize(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // The two heads are the same triangle turned half round the centre: each corner of one is
        // 1 minus a corner of the other. The bar ends inside both heads.
        float d = segment(p, {0.26f, 0.26f}, {0.74f, 0.74f}, 0.05f);
        std::vector<Vec2> up{{0.86f, 0.86f}, {0.5f, 0.84f}, {0.84f, 0.5f}};
        std::vector<Vec2> down{{0.14f, 0.14f}, {0.5f, 0.16f}, {0.16f, 0.5f}};
        return unite(d, unite(polygon(p, up), polygon(p, down)));
      },
      kWhite);
}

void back(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // All three strokes share the point (0.24, 0.5), so their round ends form the arrow's tip.
        return unite(segment(p, {0.24f, 0.5f}, {0.8f, 0.5f}, 0.06f),
                     unite(segment(p, {0.24f, 0.5f}, {0.5f, 0.76f}, 0.06f),
                           segment(p, {0.24f, 0.5f}, {0.5f, 0.24f}, 0.06f)));
      },
      kWhite);
}

void facebook(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // A lower-case f: stem, hook and bar.
        float stem = segment(p, {0.54f, 0.12f}, {0.54f, 0.62f}, 0.075f);
        // The ring's left side is at 0.72 - 0.18 = 0.54, the stem's own x, so the hook flows out
        // of the stem's top at y = 0.62. The first box removes the ring's lower half and the
        // second trims its right end up to y = 0.67.
        float hook = cut(ring(circle(p, {0.72f, 0.62f}, 0.18f), 0.075f),
                         unite(box(p, {0.72f, 0.45f}, {0.4f, 0.17f}, 0),
                               box(p, {0.95f, 0.62f}, {0.1f, 0.05f}, 0)));
        float bar = segment(p, {0.36f, 0.5f}, {0.72f, 0.5f}, 0.06f);
        return unite(unite(stem, hook), bar);
      },
      kWhite);
}

void youtube(Painter& pt) {
  std::vector<Vec2> play{{0.42f, 0.36f}, {0.42f, 0.64f}, {0.66f, 0.5f}};
  pt.fill(
      [&](Vec2 p) {
        // The triangle is a real hole, so whatever lies behind the icon shows through it.
        return cut(box(p, {0.5f, 0.5f}, {0.4f, 0.27f}, 0.1f), polygon(p, play));
      },
      kWhite);
}

void instagram(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        float frame = ring(box(p, {0.5f, 0.5f}, {0.34f, 0.34f}, 0.12f), 0.045f);
        float lens = ring(circle(p, {0.5f, 0.5f}, 0.14f), 0.045f);
        return unite(unite(frame, lens), circle(p, {0.7f, 0.7f}, 0.045f));
      },
      kWhite);
}

void twitter(Painter& pt) {
  // A bird: body, wing and beak.
  pt.fill(
      [](Vec2 p) {
        float body = ellipse(p, {0.5f, 0.44f}, {0.27f, 0.2f}, 0.35f);
        float head = circle(p, {0.67f, 0.62f}, 0.12f);
        std::vector<Vec2> beak{{0.77f, 0.68f}, {0.92f, 0.72f}, {0.78f, 0.6f}};
        std::vector<Vec2> tail{{0.28f, 0.36f}, {0.08f, 0.36f}, {0.26f, 0.5f}};
        float wing = ellipse(p, {0.4f, 0.58f}, {0.2f, 0.08f}, 0.9f);
        // The head blends over 0.06 to give a soft neck. The beak and wing join last with a blend
        // of 0.02, which keeps them distinct.
        return smoothUnite(smoothUnite(unite(body, polygon(p, tail)), head, 0.06f),
                           unite(polygon(p, beak), wing), 0.02f);
      },
      kWhite);
}

// Promoted-app tiles: a rounded square of colour with a simple picture.
void tile(Painter& pt, Color from, Color to) {
  // Call this before the picture's own fills, since it covers nearly the whole square. With y up,
  // `from` is the bottom colour and `to` the top one.
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.5f}, {0.46f, 0.46f}, 0.16f);
      },
      [=](Vec2 p) { return lerp(from, to, std::clamp(p.y, 0.0f, 1.0f)); });
}

void promo1(Painter& pt) {  // a haunted tower under the moon
  tile(pt, Color{0.08f, 0.1f, 0.22f, 1}, Color{0.3f, 0.22f, 0.5f, 1});
  pt.fill([](Vec2 p) { return circle(p, {0.7f, 0.72f}, 0.1f); }, Color{1, 0.95f, 0.75f, 1});
  std::vector<Vec2> roof{{0.28f, 0.58f}, {0.52f, 0.58f}, {0.4f, 0.78f}};
  pt.fill(
      [&](Vec2 p) {
        // The roof's base is level with the wall's top, 0.33 + 0.25 = 0.58, and overhangs it by
        // 0.02 on each side.
        return unite(box(p, {0.4f, 0.33f}, {0.1f, 0.25f}, 0.01f), polygon(p, roof));
      },
      Color{0.05f, 0.05f, 0.08f, 1});
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.4f, 0.42f}, {0.03f, 0.04f}, 0.01f);
      },
      Color{1, 0.75f, 0.3f, 1});
}

void promo2(Painter& pt) {  // a maze
  tile(pt, Color{0.05f, 0.25f, 0.18f, 1}, Color{0.2f, 0.55f, 0.35f, 1});
  pt.fill(
      [](Vec2 p) {
        float d = ring(box(p, {0.5f, 0.5f}, {0.3f, 0.3f}, 0.02f), 0.03f);
        // The doorway is cut from the bottom wall at y = 0.2 before the inner walls are added, so
        // the cut can't touch them.
        d = cut(d, box(p, {0.5f, 0.2f}, {0.06f, 0.05f}, 0));
        d = unite(d, segment(p, {0.35f, 0.2f}, {0.35f, 0.62f}, 0.03f));
        d = unite(d, segment(p, {0.35f, 0.62f}, {0.62f, 0.62f}, 0.03f));
        d = unite(d, segment(p, {0.65f, 0.8f}, {0.65f, 0.38f}, 0.03f));
        return d;
      },
      Color{0.9f, 1, 0.9f, 1});
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.45f}, 0.05f); }, Color{1, 0.8f, 0.2f, 1});
}

void promo3(Painter& pt) {  // a ghost
  tile(pt, Color{0.35f, 0.08f, 0.1f, 1}, Color{0.75f, 0.3f, 0.2f, 1});
  pt.fill(
      [](Vec2 p) {
        // The disc and the box are both 0.22 to each side and the box's top is at the disc's
        // centre, so the sides run on without a step. Three discs centred on the box's lower edge
        // then bite out the wavy hem.
        float body =
            unite(circle(p, {0.5f, 0.56f}, 0.22f), box(p, {0.5f, 0.4f}, {0.22f, 0.16f}, 0));
        float wave = 1e9f;
        for (float x : {0.34f, 0.5f, 0.66f}) wave = unite(wave, circle(p, {x, 0.24f}, 0.075f));
        return cut(body, wave);
      },
      Color{0.96f, 0.95f, 0.92f, 1});
  pt.fill(
      [](Vec2 p) {
        return unite(ellipse(p, {0.43f, 0.58f}, {0.04f, 0.06f}),
                     ellipse(p, {0.57f, 0.58f}, {0.04f, 0.06f}));
      },
      Color{0.1f, 0.05f, 0.05f, 1});
}

// Icons go by the strings here, which can differ from the function names: facebook is listed as
// social_facebook.
const Entry kMenuEntries[] = {
    {"gear", gear, 0},
    {"star", star, 0},
    {"power", power, 0},
    {"grid", grid, 0},
    {"plus", plus, 0},
    {"move", move, 0},
    {"resize", resize, 0},
    {"back", back, 0},
    {"social_facebook", facebook, 0},
    {"social_youtube", youtube, 0},
    {"social_instagram", instagram, 0},
    {"social_twitter", twitter, 0},
    {"promo_1", promo1, 0},
    {"promo_2", promo2, 0},
    {"promo_3", promo3, 0},
};

}  // namespace

std::span<const Entry> menuEntries() { return kMenuEntries; }

}  // namespace engine::ui::icons::paint_kit
