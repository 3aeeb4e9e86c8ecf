/*
 * Paints named icons in code, at whatever pixel size is asked for within limits. An icon is a
 * function that fills signed-distance shapes on a Painter, in a unit square with y up, later
 * shapes covering earlier ones. paint() finds the name in this table, the item table or the menu
 * table, runs its function on a fresh Painter and returns the pixels with the 9-slice border;
 * names() walks the same tables in the same order.
 */
#include "engine/ui/icons.hpp"

#include "engine/ui/icon_paint.hpp"

namespace engine::ui {

// Needs x in 0 to width - 1 and y in 0 to height - 1; nothing is clamped. In images made by
// Painter, row 0 is the bottom of the icon.
Color IconImage::pixel(int x, int y) const {
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

namespace icons {

namespace {

using namespace paint_kit;

// The inner flame is 0.55 times the size and starts 0.2 r lower, which keeps it inside the outer
// one with an orange rim all round.
void paintFlame(Painter& pt, Vec2 base, float r) {
  pt.fill([=](Vec2 p) { return flame(p, base, r); }, kFlameOuter);
  pt.fill([=](Vec2 p) { return flame(p, base - Vec2(0, 0.2f * r), 0.55f * r); }, kFlameInner);
}

void gem(Painter& pt) {
  std::vector<Vec2> outer{{0.3f, 0.1f}, {0.7f, 0.1f}, {0.9f, 0.3f}, {0.9f, 0.7f},
                          {0.7f, 0.9f}, {0.3f, 0.9f}, {0.1f, 0.7f}, {0.1f, 0.3f}};
  // Listed in the same order as the outer corners, because the facet lines below join outer[i] to
  // table[i].
  std::vector<Vec2> table{{0.38f, 0.3f}, {0.62f, 0.3f}, {0.72f, 0.4f}, {0.72f, 0.6f},
                          {0.62f, 0.7f}, {0.38f, 0.7f}, {0.28f, 0.6f}, {0.28f, 0.4f}};
  Color dark{0.02f, 0.42f, 0.2f, 1}, light{0.3f, 0.9f, 0.5f, 1};
  pt.fill([&](Vec2 p) { return polygon(p, outer); }, Color{0.01f, 0.3f, 0.14f, 1});
  // Adding to a signed distance shrinks the shape: the lighter fill stops 0.035 inside the
  // outline, and the dark fill beneath stays visible as a rim.
  pt.fill([&](Vec2 p) { return polygon(p, outer) + 0.035f; },
          [&](Vec2 p) { return mix(dark, light, p.y * 1.1f - 0.05f); });
  pt.fill([&](Vec2 p) { return polygon(p, table); },
          [&](Vec2 p) {
            return mix(light, Color{0.75f, 1, 0.82f, 1}, p.y - 0.2f);
          });
  for (size_t i = 0; i < outer.size(); ++i) {
    Vec2 a = outer[i], b = table[i];
    pt.fill([=](Vec2 p) { return segment(p, a, b, 0.008f); }, Color{0.8f, 1, 0.85f, 0.7f});
  }
  // A glint.
  pt.fill(
      [](Vec2 p) {
        return unite(segment(p, {0.36f, 0.62f}, {0.36f, 0.76f}, 0.012f),
                     segment(p, {0.29f, 0.69f}, {0.43f, 0.69f}, 0.012f));
      },
      kWhite);
}

void diamond(Painter& pt) {
  std::vector<Vec2> outline{
      {0.25f, 0.8f}, {0.75f, 0.8f}, {0.94f, 0.6f}, {0.5f, 0.08f}, {0.06f, 0.6f}};
  Color edge{0.1f, 0.35f, 0.7f, 1}, body{0.45f, 0.85f, 1.0f, 1}, top{0.85f, 0.97f, 1.0f, 1};
  pt.fill([&](Vec2 p) { return polygon(p, outline); }, edge);
  pt.fill([&](Vec2 p) { return polygon(p, outline) + 0.03f; },
          [&](Vec2 p) {
            // Above y 0.6 the colour reaches full top at 0.8, since 0.2 * 5 = 1. Below, it runs
            // from edge at the bottom to full body at about 0.53.
            return p.y > 0.6f ? mix(body, top, (p.y - 0.6f) * 5) : mix(edge, body, p.y * 1.9f);
          });
  std::vector<std::pair<Vec2, Vec2>> facets{
      {{0.08f, 0.6f}, {0.92f, 0.6f}},  {{0.27f, 0.78f}, {0.36f, 0.6f}},
      {{0.36f, 0.6f}, {0.5f, 0.78f}},  {{0.5f, 0.78f}, {0.64f, 0.6f}},
      {{0.64f, 0.6f}, {0.73f, 0.78f}}, {{0.36f, 0.6f}, {0.5f, 0.1f}},
      {{0.64f, 0.6f}, {0.5f, 0.1f}}};
  for (const auto& facet : facets)  // (clang 14 cannot capture structured bindings)
    pt.fill([a = facet.first, b = facet.second](Vec2 p) { return segment(p, a, b, 0.009f); },
            Color{0.15f, 0.45f, 0.8f, 0.8f});
}

void lighter(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // box() takes a centre and half sizes, so this body spans x 0.33 to 0.67 and y 0.09 to
        // 0.63.
        return box(p, {0.5f, 0.36f}, {0.17f, 0.27f}, 0.06f);
      },
      [](Vec2 p) {
        // The blend runs across the body's width: 0 at x 0.33 and just over 1, clamped by mix(),
        // at 0.67.
        return mix(Color{0.55f, 0.05f, 0.05f, 1}, Color{0.95f, 0.25f, 0.2f, 1}, (p.x - 0.33f) * 3);
      });
  pt.fill([](Vec2 p) { return box(p, {0.5f, 0.66f}, {0.17f, 0.05f}, 0.015f); }, kMetal);
  pt.fill([](Vec2 p) { return box(p, {0.56f, 0.74f}, {0.1f, 0.035f}, 0.01f); }, kMetalDark);
  pt.fill([](Vec2 p) { return circle(p, {0.64f, 0.76f}, 0.045f); }, kMetalDark);
  paintFlame(pt, {0.42f, 0.81f}, 0.08f);
}

void candle(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.08f}, {0.28f, 0.04f}, 0.04f);
      },
      Color{0.78f, 0.6f, 0.25f, 1});
  pt.fill(
      [](Vec2 p) {
        return unite(box(p, {0.5f, 0.34f}, {0.13f, 0.24f}, 0.02f),
                     segment(p, {0.43f, 0.56f}, {0.43f, 0.44f}, 0.028f));
      },
      [](Vec2 p) {
        // Fully light up to x 0.495, then darker towards the right side, where the blend is 0.46
        // at x 0.63.
        return mix(Color{0.8f, 0.74f, 0.58f, 1}, Color{1, 0.96f, 0.86f, 1},
                   1.5f - (p.x - 0.37f) * 4);
      });
  // The wick's line ends at 0.65 and the flame's round base starts at 0.73 - 0.085 = 0.645, so the
  // two meet.
  pt.fill([](Vec2 p) { return segment(p, {0.5f, 0.58f}, {0.5f, 0.65f}, 0.009f); }, kMetalDark);
  paintFlame(pt, {0.5f, 0.73f}, 0.085f);
}

void torch(Painter& pt) {
  // The beam is painted first so that the head covers its narrow end. Its far corners lie above 1,
  // so the image edge cuts it off and no slanted or soft top edge shows.
  std::vector<Vec2> beam{{0.32f, 0.68f}, {0.68f, 0.68f}, {0.96f, 1.02f}, {0.04f, 1.02f}};
  pt.fill([&](Vec2 p) { return polygon(p, beam); },
          [](Vec2 p) {
            // Alpha falls from 0.7 at the lamp to about 0.09 at the top of the image.
            return Color{1, 0.95f, 0.6f, std::clamp(0.7f - (p.y - 0.68f) * 1.9f, 0.0f, 1.0f)};
          });
  std::vector<Vec2> head{{0.38f, 0.5f}, {0.62f, 0.5f}, {0.69f, 0.66f}, {0.31f, 0.66f}};
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.29f}, {0.09f, 0.23f}, 0.03f);
      },
      [](Vec2 p) {
        // The highlight sits at x 0.47, a little left of centre, and fades to dark about 0.11 away
        // on either side.
        return mix(kMetalDark, Color{0.42f, 0.44f, 0.48f, 1}, 1 - std::abs(p.x - 0.47f) * 9);
      });
  pt.fill([&](Vec2 p) { return polygon(p, head); }, kMetal);
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.665f}, {0.19f, 0.018f}, 0.01f);
      },
      Color{1, 0.97f, 0.75f, 1});
  for (float y : {0.14f, 0.2f, 0.26f})
    pt.fill(
        [=](Vec2 p) {
          return segment(p, {0.43f, y}, {0.57f, y}, 0.008f);
        },
        Color{0.1f, 0.1f, 0.12f, 1});
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.38f}, 0.03f); }, Color{0.95f, 0.5f, 0.1f, 1});
}

void lantern(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // Taking the larger distance intersects the ring with the half-plane above y 0.82, which
        // leaves only the upper arc as a handle.
        return std::max(ring(circle(p, {0.5f, 0.82f}, 0.11f), 0.016f), 0.82f - p.y);
      },
      kMetalDark);
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.5f}, {0.17f, 0.22f}, 0.06f);
      },
      [](Vec2 p) {
        // The glow turns from yellow to orange with distance and is fully orange 0.2 from its
        // centre.
        return mix(Color{1, 0.85f, 0.4f, 0.95f}, Color{0.95f, 0.45f, 0.08f, 0.9f},
                   glm::length(p - Vec2(0.5f, 0.48f)) * 5);
      });
  // Painted after the glass and before the bars, so that the bars pass in front of the flame.
  paintFlame(pt, {0.5f, 0.44f}, 0.06f);
  pt.fill(
      [](Vec2 p) {
        return unite(unite(segment(p, {0.34f, 0.3f}, {0.34f, 0.71f}, 0.018f),
                           segment(p, {0.66f, 0.3f}, {0.66f, 0.71f}, 0.018f)),
                     segment(p, {0.5f, 0.3f}, {0.5f, 0.36f}, 0.012f));
      },
      kMetalDark);
  std::vector<Vec2> cap{{0.29f, 0.72f}, {0.71f, 0.72f}, {0.6f, 0.82f}, {0.4f, 0.82f}};
  pt.fill([&](Vec2 p) { return polygon(p, cap); }, kMetalDark);
  pt.fill([](Vec2 p) { return box(p, {0.5f, 0.24f}, {0.23f, 0.05f}, 0.02f); }, kMetalDark);
}

void hand(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        float d = box(p, {0.52f, 0.33f}, {0.19f, 0.19f}, 0.09f);
        const Vec2 tips[4] = {{0.37f, 0.78f}, {0.48f, 0.86f}, {0.59f, 0.84f}, {0.7f, 0.74f}};
        // The fingers start at y 0.42, inside the palm that reaches up to 0.52, so they join it
        // without a gap. The small blend width rounds the joints while keeping the fingers apart;
        // the thumb below uses a wider one.
        for (int i = 0; i < 4; ++i)
          d = smoothUnite(d, segment(p, {tips[i].x, 0.42f}, tips[i], 0.052f), 0.02f);
        return smoothUnite(d, segment(p, {0.36f, 0.3f}, {0.17f, 0.52f}, 0.056f), 0.04f);
      },
      kWhite);
}

void eye(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // Two circles of radius 0.56, centred 0.38 below and above the middle, overlap in a lens
        // 0.36 tall and about 0.82 wide, with points at left and right.
        float lens = std::max(circle(p, {0.5f, 0.12f}, 0.56f), circle(p, {0.5f, 0.88f}, 0.56f));
        // Cutting the small circle out leaves a clear pupil inside the iris.
        float iris = cut(circle(p, {0.5f, 0.5f}, 0.17f), circle(p, {0.5f, 0.5f}, 0.07f));
        return unite(ring(lens, 0.028f), iris);
      },
      kWhite);
  // The glint fits in the pupil: its centre is 0.042 off the middle, and with its radius it
  // reaches 0.067, under the pupil's 0.07.
  pt.fill([](Vec2 p) { return circle(p, {0.53f, 0.53f}, 0.025f); }, kWhite);
}

void pause(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // The bars span x 0.275 to 0.445 and 0.555 to 0.725, which leaves a gap of 0.11 between
        // them.
        return unite(box(p, {0.36f, 0.5f}, {0.085f, 0.28f}, 0.035f),
                     box(p, {0.64f, 0.5f}, {0.085f, 0.28f}, 0.035f));
      },
      kWhite);
}

// A footprint; `left` mirrors it so that the big toe is on the inside.
void foot(Painter& pt, Vec2 c, float angle, bool left) {
  float cs = std::cos(angle), sn = std::sin(angle), m = left ? -1.0f : 1.0f;
  // Maps a point of the foot's own space to the icon: mirror first, then rotate, then move to c.
  // Mirroring after the rotation would also reverse the foot's turn.
  auto at = [=](Vec2 local) {
    local.x *= m;
    return c + Vec2(cs * local.x - sn * local.y, sn * local.x + cs * local.y);
  };
  pt.fill(
      [=](Vec2 p) {
        // at() moves only the ellipses' centres, so the angle is passed again to turn their axes
        // with the foot.
        float d = smoothUnite(ellipse(p, at({0, 0.03f}), {0.085f, 0.13f}, angle),
                              ellipse(p, at({0.006f, -0.1f}), {0.062f, 0.075f}, angle), 0.05f);
        // From the big toe to the smallest. Unmirrored, the big toe is at x -0.06; for a left foot
        // it moves to +0.06, towards the other foot.
        const Vec2 toes[5] = {
            {-0.06f, 0.2f}, {-0.012f, 0.225f}, {0.03f, 0.215f}, {0.064f, 0.19f}, {0.088f, 0.155f}};
        const float radii[5] = {0.036f, 0.027f, 0.024f, 0.021f, 0.018f};
        for (int i = 0; i < 5; ++i) d = unite(d, circle(p, at(toes[i]), radii[i]));
        return d;
      },
      kWhite);
}

void footsteps(Painter& pt) {
  foot(pt, {0.33f, 0.28f}, 0.12f, true);
  foot(pt, {0.67f, 0.6f}, -0.08f, false);
}

void sprint(Painter& pt) {
  // The corners must follow the outline in order; either direction works, as polygon() accepts any
  // winding.
  std::vector<Vec2> bolt{{0.58f, 0.95f}, {0.24f, 0.46f}, {0.46f, 0.46f}, {0.38f, 0.05f},
                         {0.76f, 0.58f}, {0.53f, 0.58f}, {0.66f, 0.95f}};
  pt.fill([&](Vec2 p) { return polygon(p, bolt); }, kWhite);
}

void drop(Painter& pt) {
  std::vector<Vec2> head{{0.28f, 0.47f}, {0.72f, 0.47f}, {0.5f, 0.2f}};
  pt.fill(
      [&](Vec2 p) {
        return unite(unite(segment(p, {0.5f, 0.88f}, {0.5f, 0.42f}, 0.06f), polygon(p, head)),
                     segment(p, {0.2f, 0.1f}, {0.8f, 0.1f}, 0.04f));
      },
      kWhite);
}

void check(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        // Both strokes share the point (0.42, 0.28), so their round ends merge into one smooth
        // corner.
        return unite(segment(p, {0.2f, 0.52f}, {0.42f, 0.28f}, 0.07f),
                     segment(p, {0.42f, 0.28f}, {0.8f, 0.74f}, 0.07f));
      },
      kWhite);
}

void closeIcon(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        return unite(segment(p, {0.25f, 0.25f}, {0.75f, 0.75f}, 0.07f),
                     segment(p, {0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f));
      },
      kWhite);
}

void joystickBase(Painter& pt) {
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.5f}, 0.48f); }, withAlpha(kWhite, 0.22f));
  pt.fill(
      [](Vec2 p) {
        // The ring covers radii 0.45 to 0.48, so its outer edge coincides with that of the disc
        // beneath.
        return ring(circle(p, {0.5f, 0.5f}, 0.465f), 0.015f);
      },
      withAlpha(kWhite, 0.85f));
  for (int i = 0; i < 4; ++i) {
    // Quarter turns: 0 points right, 1 up, 2 left and 3 down.
    float a = i * kPi / 2;
    Vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
    // The arrowheads lie between radii 0.35 and 0.42, clear of the ring's inner edge at 0.45.
    Vec2 tip = Vec2(0.5f) + dir * 0.42f, back = Vec2(0.5f) + dir * 0.35f;
    std::vector<Vec2> tri{tip, back + side * 0.06f, back - side * 0.06f};
    pt.fill([tri](Vec2 p) { return polygon(p, tri); }, withAlpha(kWhite, 0.7f));
  }
}

void joystickKnob(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        return circle(p, {0.5f, 0.5f}, 0.47f);
      },
      [](Vec2 p) {
        // The shading is centred up and to the left of the middle, so the knob looks lit from
        // there.
        return mix(kWhite, Color{0.72f, 0.74f, 0.78f, 1},
                   glm::length(p - Vec2(0.4f, 0.62f)) * 1.4f);
      });
  pt.fill(
      [](Vec2 p) {
        return ring(circle(p, {0.5f, 0.5f}, 0.455f), 0.012f);
      },
      Color{0.55f, 0.57f, 0.62f, 1});
}

void disc(Painter& pt) {
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.5f}, 0.48f); }, kWhite);
}

// 9-slice frames: corners of radius 0.3 of the texture, a darker rim.
void button(Painter& pt) {
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.5f}, {0.48f, 0.48f}, 0.3f);
      },
      Color{0.7f, 0.7f, 0.72f, 1});
  pt.fill(
      [](Vec2 p) {
        // Both the half size and the corner radius are 0.04 less than the rim's, which keeps the
        // rim equally wide along the sides and round the corners.
        return box(p, {0.5f, 0.5f}, {0.44f, 0.44f}, 0.26f);
      },
      [](Vec2 p) {
        return mix(Color{0.86f, 0.86f, 0.88f, 1}, kWhite, p.y * 1.6f - 0.2f);
      });
}

void panel(Painter& pt) {
  pt.fill([](Vec2 p) { return box(p, {0.5f, 0.5f}, {0.49f, 0.49f}, 0.25f); }, kWhite);
}

// The border must cover the rounded corners, or stretching would distort them: the button's end at
// 0.02 + 0.3 = 0.32, within 0.375, and the panel's at 0.01 + 0.25 = 0.26, within 0.3125.
const Entry kEntries[] = {
    {"gem", gem, 0},
    {"diamond", diamond, 0},
    {"lighter", lighter, 0},
    {"candle", candle, 0},
    {"torch", torch, 0},
    {"lantern", lantern, 0},
    {"hand", hand, 0},
    {"eye", eye, 0},
    {"pause", pause, 0},
    {"footsteps", footsteps, 0},
    {"sprint", sprint, 0},
    {"drop", drop, 0},
    {"check", check, 0},
    {"close", closeIcon, 0},
    {"joystick_base", joystickBase, 0},
    {"joystick_knob", joystickKnob, 0},
    {"circle", disc, 0},
    {"button", button, 0.375f},
    {"panel", panel, 0.3125f},
};

}  // namespace

const std::vector<std::string_view>& names() {
  // Built once, on the first call. The list holds views, so the names in the entries must outlive
  // it.
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> v;
    for (const Entry& e : kEntries) v.push_back(e.name);
    for (const Entry& e : itemEntries()) v.push_back(e.name);
    for (const Entry& e : menuEntries()) v.push_back(e.name);
    return v;
  }();
  return all;
}

std::optional<IconImage> paint(std::string_view name, int size) {
  // Sizes outside 8 to 1024 give nullopt, the same result as an unknown name.
  if (size < 8 || size > 1024) return std::nullopt;
  std::vector<const Entry*> all;
  for (const Entry& e : kEntries) all.push_back(&e);
  for (const Entry& e : itemEntries()) all.push_back(&e);
  for (const Entry& e : menuEntries()) all.push_back(&e);
  for (const Entry* entry : all) {
    const Entry& e = *entry;
    // The first match wins, so a name in this table hides an equal one in the item or menu tables.
    if (e.name != name) continue;
    Painter pt(size, size);
    e.paint(pt);
    IconImage img = pt.image();
    // The fraction becomes whole pixels, the same on all four sides: a button of size 64 gets
    // 0.375 * 64 = 24.
    img.border = Vec4(std::round(e.border * size));
    return img;
  }
  return std::nullopt;
}

}  // namespace icons

}  // namespace engine::ui
