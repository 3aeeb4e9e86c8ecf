// The carried items' icons, shown by the HUD while an item is held: coloured
// like the light items, drawn on a diagonal so each fills its square.
#include "engine/ui/icon_paint.hpp"

namespace engine::ui::icons::paint_kit {

namespace {

const Color kIron{0.35f, 0.37f, 0.42f, 1};
const Color kSteel{0.7f, 0.72f, 0.76f, 1};
const Color kRubberRed{0.78f, 0.16f, 0.12f, 1};
const Color kOutline{0.08f, 0.08f, 0.1f, 1};

// A shape with a dark rim one twentieth of the square wide.
void outlined(Painter& pt, const Painter::Sdf& sdf, const Painter::Paint& paint) {
  // A negative distance is inside, so subtracting 0.022 grows the shape by that much on every
  // side, about 2.8 pixels at size 128. This pass fills the whole grown shape, not just a band, so
  // it has to come before the paint that covers its middle.
  pt.fill([&](Vec2 p) { return sdf(p) - 0.022f; }, kOutline);
  pt.fill(sdf, paint);
}
void outlined(Painter& pt, const Painter::Sdf& sdf, Color c) {
  outlined(pt, sdf, [c](Vec2) { return c; });
}

void crowbar(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        // A long shaft, a hooked claw at the top, a flat tip at the bottom.
        float d = segment(p, {0.27f, 0.16f}, {0.7f, 0.72f}, 0.042f);
        // Adding 1 pushes the ring's lower left quarter far outside the shape, which leaves three
        // quarters of it as the hook. The next stroke starts by the ring's left end (0.63 - 0.1 =
        // 0.53) and points the claw down into that gap.
        d = unite(
            d, ring(circle(p, {0.63f, 0.8f}, 0.1f), 0.04f) + (p.x < 0.63f && p.y < 0.8f ? 1 : 0));
        d = unite(d, segment(p, {0.53f, 0.82f}, {0.53f, 0.74f}, 0.035f));
        return unite(d, segment(p, {0.27f, 0.16f}, {0.17f, 0.13f}, 0.035f));
      },
      [](Vec2 p) {
        return mix(Color{0.55f, 0.08f, 0.06f, 1}, kRubberRed, p.y * 1.3f);
      });
}

void rock(Painter& pt) {
  std::vector<Vec2> outline{{0.14f, 0.3f},  {0.3f, 0.16f},  {0.66f, 0.14f}, {0.88f, 0.3f},
                            {0.84f, 0.58f}, {0.62f, 0.76f}, {0.34f, 0.74f}, {0.16f, 0.56f}};
  // The SDF holds the outline by reference, so painting has to finish before rock returns. Taking
  // off 0.02 rounds the polygon's corners and grows it slightly.
  outlined(
      pt, [&](Vec2 p) { return polygon(p, outline) - 0.02f; },
      [](Vec2 p) {
        // The light comes from the upper left: the weight is about 0.93 at the corner (0.34, 0.74)
        // and about 0.1 at (0.88, 0.3).
        return mix(Color{0.3f, 0.29f, 0.27f, 1}, Color{0.62f, 0.6f, 0.56f, 1},
                   (p.y - 0.15f) * 1.4f + (0.6f - p.x) * 0.4f);
      });
  pt.fill(
      [](Vec2 p) {
        return segment(p, {0.36f, 0.6f}, {0.5f, 0.52f}, 0.012f);
      },
      Color{0.25f, 0.24f, 0.22f, 0.8f});
  pt.fill(
      [](Vec2 p) {
        return segment(p, {0.6f, 0.34f}, {0.74f, 0.42f}, 0.012f);
      },
      Color{0.25f, 0.24f, 0.22f, 0.8f});
}

void key(Painter& pt) {
  const Color brass{0.85f, 0.66f, 0.2f, 1}, dark{0.55f, 0.4f, 0.1f, 1};
  outlined(
      pt,
      [](Vec2 p) {
        // The hole belongs to the shape, so the rim pass narrows it from 0.07 to 0.048 and leaves
        // a dark edge inside the bow.
        float bow = cut(circle(p, {0.3f, 0.7f}, 0.17f), circle(p, {0.3f, 0.7f}, 0.07f));
        float shaft = segment(p, {0.4f, 0.58f}, {0.8f, 0.18f}, 0.04f);
        // The shaft lies on x + y = 0.98. Both bits start on that line and run along (1, 1), at
        // right angles to it, so moving the shaft means moving them too.
        float bit1 = segment(p, {0.7f, 0.28f}, {0.78f, 0.36f}, 0.035f);
        float bit2 = segment(p, {0.61f, 0.37f}, {0.67f, 0.43f}, 0.035f);
        return unite(unite(bow, shaft), unite(bit1, bit2));
      },
      [=](Vec2 p) { return mix(dark, brass, 1.2f - glm::length(p - Vec2(0.3f, 0.75f)) * 1.4f); });
}

void fuelCan(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        return box(p, {0.47f, 0.42f}, {0.26f, 0.3f}, 0.05f);
      },
      [](Vec2 p) {
        return mix(Color{0.55f, 0.06f, 0.05f, 1}, kRubberRed, p.x * 1.6f - 0.2f);
      });
  // The handle and the spout.
  outlined(
      pt,
      [](Vec2 p) {
        // The handle's base at 0.70 sits below the can's top at 0.72, so the parts overlap without
        // a gap. The slot is 0.02 from middle to edge, less than the 0.022 rim, so the rim pass
        // closes it and it shows dark.
        return unite(cut(box(p, {0.4f, 0.76f}, {0.13f, 0.06f}, 0.03f),
                         box(p, {0.4f, 0.76f}, {0.07f, 0.02f}, 0.01f)),
                     segment(p, {0.64f, 0.7f}, {0.8f, 0.86f}, 0.035f));
      },
      Color{0.45f, 0.05f, 0.04f, 1});
  pt.fill(
      [](Vec2 p) {
        return ring(box(p, {0.47f, 0.42f}, {0.15f, 0.18f}, 0.02f), 0.014f);
      },
      Color{0.35f, 0.03f, 0.02f, 1});
}

void waterBottle(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        float body = box(p, {0.5f, 0.4f}, {0.15f, 0.3f}, 0.07f);
        float neck = box(p, {0.5f, 0.76f}, {0.065f, 0.08f}, 0.02f);
        return smoothUnite(body, neck, 0.05f);
      },
      [](Vec2 p) {
        // A vertical highlight: the weight is 1 at x = 0.45 and falls to 0 about 0.167 to either
        // side.
        return mix(Color{0.3f, 0.55f, 0.85f, 0.9f}, Color{0.75f, 0.9f, 1, 0.9f},
                   1 - std::abs(p.x - 0.45f) * 6);
      });
  outlined(
      pt,
      [](Vec2 p) {
        return box(p, {0.5f, 0.87f}, {0.075f, 0.04f}, 0.015f);
      },
      Color{0.1f, 0.35f, 0.75f, 1});
  // The label's half width of 0.152 is a hair more than the body's 0.15, so no strip of the bottle
  // shows beside it.
  pt.fill(
      [](Vec2 p) {
        return box(p, {0.5f, 0.42f}, {0.152f, 0.08f}, 0.01f);
      },
      Color{0.95f, 0.95f, 0.97f, 1});
}

void wheel(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        return circle(p, {0.5f, 0.5f}, 0.38f);
      },
      Color{0.12f, 0.12f, 0.13f, 1});
  pt.fill(
      [](Vec2 p) {
        return circle(p, {0.5f, 0.5f}, 0.22f);
      },
      [](Vec2 p) { return mix(kIron, kSteel, 1.2f - glm::length(p - Vec2(0.44f, 0.58f)) * 3); });
  // Five bolts, 1.2566 radians (a fifth of a turn) apart, midway between the hub and the edge of
  // the metal disc.
  for (int i = 0; i < 5; ++i) {
    float a = static_cast<float>(i) * 1.2566f;
    Vec2 c = Vec2(0.5f, 0.5f) + 0.13f * Vec2(std::cos(a), std::sin(a));
    pt.fill([=](Vec2 p) { return circle(p, c, 0.028f); }, kOutline);
  }
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.5f}, 0.045f); }, kIron);
  // Twelve marks 30 degrees apart, starting at 0.31 to stay clear of the metal disc, which ends at
  // 0.22.
  for (int i = 0; i < 12; ++i) {  // tread
    float a = static_cast<float>(i) * 0.5236f;
    Vec2 d(std::cos(a), std::sin(a));
    pt.fill(
        [=](Vec2 p) { return segment(p, Vec2(0.5f) + d * 0.31f, Vec2(0.5f) + d * 0.37f, 0.012f); },
        Color{0.25f, 0.25f, 0.27f, 1});
  }
}

void baseballBat(Painter& pt) {
  const Color wood{0.82f, 0.62f, 0.36f, 1}, grain{0.62f, 0.42f, 0.22f, 1};
  outlined(
      pt,
      [](Vec2 p) {
        // Thin at the handle (bottom left), thick at the barrel (top right).
        Vec2 a{0.2f, 0.18f}, b{0.78f, 0.76f};
        // h is how far along the bat the nearest axis point lies, clamped to 0..1 so that the ends
        // are round. The radius grows from 0.028 to 0.083, and the power keeps the handle slim for
        // longer: halfway it is about 0.046, where a straight taper would give 0.056.
        Vec2 ab = b - a;
        float h = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        float r = 0.028f + 0.055f * std::pow(h, 1.6f);
        return unite(glm::length(p - (a + ab * h)) - r, circle(p, {0.18f, 0.16f}, 0.045f));
      },
      [=](Vec2 p) { return mix(grain, wood, 0.6f + 0.4f * std::sin((p.x - p.y) * 40)); });
  pt.fill(
      [](Vec2 p) {
        return segment(p, {0.24f, 0.22f}, {0.36f, 0.34f}, 0.032f);
      },
      Color{0.15f, 0.15f, 0.17f, 1});  // the grip tape
}

// Two handles meeting at a pivot; `jaw` draws the working end.
void twoHandled(Painter& pt, Color grip, void (*jaw)(Painter&)) {
  // The order matters: handles first, then the jaw, then the pivot discs, which cover the place
  // where the parts meet.
  outlined(
      pt,
      [](Vec2 p) {
        return unite(segment(p, {0.47f, 0.52f}, {0.2f, 0.14f}, 0.05f),
                     segment(p, {0.53f, 0.52f}, {0.8f, 0.14f}, 0.05f));
      },
      grip);
  jaw(pt);
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.56f}, 0.05f); }, kIron);
  pt.fill([](Vec2 p) { return circle(p, {0.5f, 0.56f}, 0.02f); }, kSteel);
}

void cutterJaw(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        // The right blade mirrors the left about x = 0.5, so change both together. They touch from
        // 0.56 up to 0.7, then open into a V.
        std::vector<Vec2> l{{0.5f, 0.56f}, {0.38f, 0.74f}, {0.44f, 0.9f}, {0.5f, 0.7f}};
        std::vector<Vec2> r{{0.5f, 0.56f}, {0.62f, 0.74f}, {0.56f, 0.9f}, {0.5f, 0.7f}};
        return unite(polygon(p, l), polygon(p, r));
      },
      kSteel);
}

void pliersJaw(Painter& pt) {
  outlined(
      pt,
      [](Vec2 p) {
        // The strokes overlap near the pivot and are 0.03 apart at the tips. That is less than two
        // rims of 0.022, so the gap shows as a dark line.
        return unite(segment(p, {0.48f, 0.58f}, {0.45f, 0.9f}, 0.035f),
                     segment(p, {0.52f, 0.58f}, {0.55f, 0.9f}, 0.035f));
      },
      kSteel);
}

void wireCutter(Painter& pt) { twoHandled(pt, Color{0.95f, 0.72f, 0.1f, 1}, cutterJaw); }
void pliers(Painter& pt) { twoHandled(pt, kRubberRed, pliersJaw); }

// The order follows the carried items in the icon list of icons.hpp.
const Entry kItems[] = {
    {"crowbar", crowbar, 0},
    {"rock", rock, 0},
    {"key", key, 0},
    {"fuel_can", fuelCan, 0},
    {"water_bottle", waterBottle, 0},
    {"wheel", wheel, 0},
    {"baseball_bat", baseballBat, 0},
    {"wire_cutter", wireCutter, 0},
    {"pliers", pliers, 0},
};

}  // namespace

std::span<const Entry> itemEntries() { return kItems; }

}  // namespace engine::ui::icons::paint_kit
