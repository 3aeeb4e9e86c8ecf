/*
 * Draws the level from above as a PNG with two panels side by side, one for each floor. writeMap
 * gathers world-space triangles from the active scene, sizes the image from their extent, then
 * paints floors, walls, navigation mesh, places and the bot's path in that order. Later layers
 * cover earlier ones, so the order decides what stays visible. Panel sorts things by height and
 * turns world metres into pixels; Canvas holds the pixels and does the blending. It returns false
 * when there is nothing to draw or the file cannot be written.
 */
#include "tools/autoplay/map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <stb_easy_font.h>
#include <stb_image_write.h>

#include "engine/core/log.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;

namespace {

constexpr float kPixelsPerMetre = 9;
constexpr float kFloorSplit = 3.5f;  // below: ground floor; above: upper floor
constexpr float kRoofHeight = 7.6f;  // the roof is left out
// In pixels. The margin is used three times across: left, between the panels and right.
constexpr int kMargin = 24, kTitle = 26;

struct Rgba {
  uint8_t r, g, b, a = 255;
};

// Pixels are stored row by row from the top. The shapes all draw through blend, which drops what
// falls outside, so they may run over the edge.
class Canvas {
 public:
  Canvas(int w, int h, Rgba bg) : w(w), h(h), px(static_cast<size_t>(w * h), bg) {}
  int w, h;
  std::vector<Rgba> px;

  void blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Rgba& d = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    // Moves each channel toward the new colour by its alpha: 200 over 100 at alpha 110 gives 100 +
    // 100 * 0.43 = 143. The stored alpha stays as it was.
    float a = c.a / 255.0f;
    d.r = static_cast<uint8_t>(d.r + (c.r - d.r) * a);
    d.g = static_cast<uint8_t>(d.g + (c.g - d.g) * a);
    d.b = static_cast<uint8_t>(d.b + (c.b - d.b) * a);
  }
  void triangle(Vec2 a, Vec2 b, Vec2 c, Rgba col) {
    // The bounding box is cut to the image, so a triangle far outside costs no pixel loops.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    auto edge = [](Vec2 p, Vec2 q, Vec2 r) {
      return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    float area = edge(a, b, c);
    // A triangle seen edge on covers no pixels, and its area would be a division by zero below.
    if (std::abs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Vec2 p{x + 0.5f, y + 0.5f};
        // Dividing by the signed area makes the weights positive inside for either winding, so
        // mirrored or downward triangles fill as well. Pixels are tested at their centres.
        float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) blend(x, y, col);
      }
  }
  // Stamps a square about every half pixel, so translucent colours build up where stamps overlap.
  // The half size r is the width halved and rounded up: widths up to 2 give r = 1 and a single
  // pixel, width 3 gives r = 2 and a 3 by 3 square. At least one step is taken, so a line of no
  // length still draws a dot.
  void line(Vec2 a, Vec2 b, Rgba col, float width = 1) {
    float len = glm::length(b - a);
    int steps = std::max(1, static_cast<int>(len * 2));
    int r = static_cast<int>(std::ceil(width / 2));
    for (int i = 0; i <= steps; ++i) {
      Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
      for (int dy = -r + 1; dy <= r - 1 || dy == 0; ++dy) {
        for (int dx = -r + 1; dx <= r - 1 || dx == 0; ++dx)
          blend(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy, col);
        if (r <= 1) break;
      }
    }
  }
  void disc(Vec2 c, float radius, Rgba col) {
    for (int y = static_cast<int>(c.y - radius); y <= static_cast<int>(c.y + radius); ++y)
      for (int x = static_cast<int>(c.x - radius); x <= static_cast<int>(c.x + radius); ++x)
        if (glm::length(Vec2(x + 0.5f, y + 0.5f) - c) <= radius) blend(x, y, col);
  }
  void text(Vec2 at, const std::string& s, Rgba col, int scale = 1) {
    // Shared by all calls, so text must be drawn from one thread at a time. A quad takes 64 bytes,
    // which leaves room for 937 of them; stb_easy_font leaves out what does not fit.
    static char buffer[60000];
    int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(s.c_str()), nullptr, buffer, sizeof buffer);
    auto* v = reinterpret_cast<float*>(buffer);
    for (int q = 0; q < quads; ++q) {
      float* p = v + q * 16;  // 4 vertices of x, y, z, colour
      // Vertices 0 and 2 are opposite corners of the glyph's rectangle. A vertex is four floats
      // wide, so the second corner starts at p[8].
      int x0 = static_cast<int>(p[0]), y0 = static_cast<int>(p[1]), x1 = static_cast<int>(p[8]),
          y1 = static_cast<int>(p[9]);
      for (int y = y0 * scale; y < y1 * scale; ++y)
        for (int x = x0 * scale; x < x1 * scale; ++x)
          blend(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y, col);
    }
  }
};

// Top down: +x to the right, +z up the picture (north at the top).
struct Panel {
  // writeMap fills these fields by position, so their order matters. The clip limits come last and
  // keep their unlimited defaults there.
  float minY, maxY;
  Vec2 origin;  // pixel of the world's (minX, maxZ)
  float minX, maxZ;
  Vec2 map(const Vec3& p) const {
    // z is subtracted from maxZ because pixel rows grow downward. With minX at -10 and the origin
    // at 24, x = 0 lands on 24 + 10 * 9 = 114.
    return {origin.x + (p.x - minX) * kPixelsPerMetre, origin.y + (maxZ - p.z) * kPixelsPerMetre};
  }
  // The upper bound is excluded, so a height of exactly 3.5 belongs to the upper panel alone and
  // is not drawn twice.
  bool holds(float y) const { return y >= minY && y < maxY; }
  // Level geometry is drawn only over the floor's walkable extent, so the
  // upper panel shows the storey and not the yard's lamp heads and treetops.
  Vec2 clipLo{-1e9f}, clipHi{1e9f};
  // The mean height picks the floor; the clip test compares bounding boxes on the ground plane,
  // where the y of a Vec2 is the world's z. A triangle that only touches the clip area is drawn
  // whole.
  bool draws(const Vec3& a, const Vec3& b, const Vec3& c) const {
    const Vec2 lo = glm::min(glm::min(Vec2(a.x, a.z), Vec2(b.x, b.z)), Vec2(c.x, c.z));
    const Vec2 hi = glm::max(glm::max(Vec2(a.x, a.z), Vec2(b.x, b.z)), Vec2(c.x, c.z));
    return holds((a.y + b.y + c.y) / 3) && lo.x <= clipHi.x && hi.x >= clipLo.x &&
           lo.y <= clipHi.y && hi.y >= clipLo.y;
  }
};

// Looks at the object itself and then up through its parents, so a mesh anywhere below the player,
// the clown or a UI canvas is left out.
bool underAnActor(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->getComponent<game::c>() || p->getComponent<game::aiBehaviour>() ||
        p->getComponent<ui::Canvas>())
      return true;
  return false;
}

// The clown's waypoints and check points, the starts, the quest targets.
void drawPlaces(Canvas& img, const Scene& scene, const Panel (&panels)[2]) {
  // The clown's waypoints (yellow, numbered) and zone check points (orange rings).
  if (auto* ai = scene.find<game::aiBehaviour>()) {
    // Empty slots are skipped but still counted, so a label matches the waypoint's index in wayp.
    for (size_t i = 0; i < ai->wayp.size(); ++i)
      if (SceneObject* w = ai->wayp[i].get())
        for (const Panel& p : panels)
          if (p.holds(w->transform().position().y)) {
            Vec2 at = p.map(w->transform().position());
            img.disc(at, 6, {240, 200, 40, 255});
            img.text(at + Vec2(7, -6), std::to_string(i), {240, 200, 40, 255}, 2);
          }
    for (size_t i = 0; i < ai->waypointCheckPos.size(); ++i)
      if (SceneObject* w = ai->waypointCheckPos[i].get())
        for (const Panel& p : panels)
          if (p.holds(w->transform().position().y)) {
            Vec2 at = p.map(w->transform().position());
            // At alpha 110 the disc is translucent, so a waypoint drawn under it still shows
            // through.
            img.disc(at, 9, {255, 140, 40, 110});
            img.text(at + Vec2(-4, 8), "C" + std::to_string(i), {255, 140, 40, 255});
          }
  }
  if (auto* g = scene.find<game::gameplay>()) {
    // Player starts: green, with a stroke toward where they face; clown starts: red.
    for (size_t i = 0; i < g->playerPositions.size(); ++i) {
      const Placement& s = g->playerPositions[i];
      for (const Panel& p : panels)
        if (p.holds(s.position.y)) {
          Vec2 at = p.map(s.position);
          Vec3 f = s.rotation * kForward;
          // The stroke is 1.6 m long, about 14 pixels, and goes down before the disc so that the
          // disc covers its start.
          img.line(at, p.map(s.position + f * 1.6f), {90, 230, 110, 255}, 2);
          img.disc(at, 4, {90, 230, 110, 255});
          img.text(at + Vec2(5, 3), "P" + std::to_string(i), {90, 230, 110, 255});
        }
    }
    for (size_t i = 0; i < g->clownPositions.size(); ++i)
      for (const Panel& p : panels)
        if (p.holds(g->clownPositions[i].position.y)) {
          Vec2 at = p.map(g->clownPositions[i].position);
          img.disc(at, 4, {235, 60, 60, 255});
          img.text(at + Vec2(5, 3), "K" + std::to_string(i), {235, 60, 60, 255});
        }
  }
  // Quest targets (violet squares).
  if (auto* player = scene.find<game::c>()) {
    for (auto& q : player->questObjects)
      if (SceneObject* o = q.get())
        for (const Panel& p : panels)
          if (p.holds(o->transform().position().y)) {
            Vec2 at = p.map(o->transform().position());
            // Nine pixels a side, centred on the target.
            for (int y = -4; y <= 4; ++y)
              for (int x = -4; x <= 4; ++x)
                img.blend(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y,
                          {190, 110, 250, 230});
          }
  }
}

}  // namespace

// botPath may be empty or hold one point, and then no walk is drawn. A segment goes on the panel
// of its end point, with 0.1 m added to the height, so a step from one floor to the other appears
// only on the floor it arrives at.
bool writeMap(const Scene& scene, const std::string& file, const std::vector<Vec3>& botPath) {
  // What to draw, and how big the world is.
  struct Tri {
    Vec3 a, b, c;
    Vec3 n;
  };
  std::vector<Tri> tris;
  // Starts inside out so that the first vertex sets both corners. The extent covers all gathered
  // triangles whatever their height, and both panels share it, so a place has the same position in
  // each.
  Vec2 lo{1e9f}, hi{-1e9f};
  scene.visitActive([&](SceneObject& o) {
    auto* filter = o.getComponent<MeshFilter>();
    if (!filter || !filter->mesh || !o.getComponent<render::Renderer>() || underAnActor(o))
      return true;
    const Mat4& m = o.transform().localToWorld();
    const Mesh& mesh = *filter->mesh;
    // The bound drops an incomplete triangle at the end of the index list.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      Tri t;
      t.a = Vec3(m * Vec4(mesh.vertices[mesh.indices[i]].position, 1));
      t.b = Vec3(m * Vec4(mesh.vertices[mesh.indices[i + 1]].position, 1));
      t.c = Vec3(m * Vec4(mesh.vertices[mesh.indices[i + 2]].position, 1));
      // Taken from the transformed corners, so the normal is right for scaled objects too.
      Vec3 n = glm::cross(t.b - t.a, t.c - t.a);
      float len = glm::length(n);
      // Written as a negation so that a NaN length is skipped as well as a tiny one; either would
      // spoil the extent or the normal.
      if (!(len > 1e-8f)) continue;
      t.n = n / len;
      tris.push_back(t);
      for (const Vec3& p : {t.a, t.b, t.c}) {
        lo = glm::min(lo, Vec2(p.x, p.z));
        hi = glm::max(hi, Vec2(p.x, p.z));
      }
    }
    return true;
  });
  // Without this return the extent would still be inside out and the image size below meaningless.
  if (tris.empty()) {
    logError("--map: the scene has no geometry to draw");
    return false;
  }
  lo -= Vec2(2);
  hi += Vec2(2);
  const int panelW = static_cast<int>((hi.x - lo.x) * kPixelsPerMetre),
            panelH = static_cast<int>((hi.y - lo.y) * kPixelsPerMetre);
  // Two panels and three margins across. A level 36 m wide becomes 40 m with its 2 m border, so a
  // panel is 360 pixels and the image 2 * 360 + 72 = 792.
  Canvas img(2 * panelW + 3 * kMargin, panelH + 2 * kMargin + kTitle, {14, 16, 22});
  Panel panels[2] = {{-1.0f, kFloorSplit, {float(kMargin), float(kMargin + kTitle)}, lo.x, hi.y},
                     {kFloorSplit,
                      kRoofHeight,
                      {float(2 * kMargin + panelW), float(kMargin + kTitle)},
                      lo.x,
                      hi.y}};
  img.text({float(kMargin), 6}, "GROUND FLOOR (y 0)", {200, 205, 215}, 2);
  img.text({float(2 * kMargin + panelW), 6}, "UPPER FLOOR (y 4)", {200, 205, 215}, 2);
  const nav::NavWorld* navWorld = scene.findSystem<nav::NavWorld>();
  if (navWorld && navWorld->mesh()) {
    Panel& upper = panels[1];
    Vec2 walkLo{1e9f}, walkHi{-1e9f};
    for (const auto& e : navWorld->mesh()->edges())
      if (upper.holds((e.a.y + e.b.y) / 2))
        for (const Vec3& q : {e.a, e.b}) {
          walkLo = glm::min(walkLo, Vec2(q.x, q.z));
          walkHi = glm::max(walkHi, Vec2(q.x, q.z));
        }
    // False when no edge lies on the upper floor, as the corners are then still inside out. The
    // panel keeps its unlimited clip in that case.
    if (walkLo.x <= walkHi.x) {
      upper.clipLo = walkLo - Vec2(1.5f);
      upper.clipHi = walkHi + Vec2(1.5f);
    }
  }

  // Floors first, walls over them.
  for (const Tri& t : tris) {
    float cy = (t.a.y + t.b.y + t.c.y) / 3;
    for (const Panel& p : panels) {
      if (!p.draws(t.a, t.b, t.c)) continue;
      // The sign matters: only faces that look up, within about 53 degrees of level, count as
      // floor, so the undersides of ceilings are left out.
      if (t.n.y > 0.6f) {
        // Higher floors are lighter. On the ground panel y = 0 gives 58 + 14 = 72. The cap of 110
        // leaves room for the 12 added to blue below.
        uint8_t shade = static_cast<uint8_t>(std::clamp(58 + (cy - p.minY) * 14, 40.0f, 110.0f));
        img.triangle(
            p.map(t.a), p.map(t.b), p.map(t.c),
            {shade, static_cast<uint8_t>(shade + 4), static_cast<uint8_t>(shade + 12), 255});
      }
    }
  }
  for (const Tri& t : tris) {
    // Keeps faces within about 17 degrees of upright, whichever way they look. Slopes between this
    // limit and the floor's 0.6 are drawn in neither pass.
    if (std::abs(t.n.y) > 0.3f) continue;
    for (const Panel& p : panels)
      if (p.draws(t.a, t.b, t.c)) {
        Vec2 a = p.map(t.a), b = p.map(t.b), c = p.map(t.c);
        Rgba wall{196, 150, 104, 255};
        // An upright triangle has almost no area from above, so its edges are drawn; filling it
        // would leave few pixels or none.
        img.line(a, b, wall, 2);
        img.line(b, c, wall, 2);
        img.line(c, a, wall, 2);
      }
  }
  // The navigation mesh: its outline bright, inner edges faint.
  if (navWorld && navWorld->mesh()) {
    for (const auto& e : navWorld->mesh()->edges()) {
      // The middle of the edge picks the panel, so an edge on the stairs that crosses the split is
      // drawn once.
      float y = (e.a.y + e.b.y) / 2;
      for (const Panel& p : panels)
        if (p.holds(y))
          img.line(p.map(e.a), p.map(e.b),
                   e.border ? Rgba{80, 210, 230, 220} : Rgba{80, 210, 230, 70});
    }
  }
  drawPlaces(img, scene, panels);
  // The bot's walk (magenta), on the floor it was on.
  for (size_t i = 1; i < botPath.size(); ++i)
    for (const Panel& p : panels)
      if (p.holds(botPath[i].y + 0.1f))
        img.line(p.map(botPath[i - 1]), p.map(botPath[i]), {240, 70, 220, 255}, 2);

  // PNG data goes out as four bytes a pixel with a row stride of four times the width. Alpha is
  // written as 255 whatever the pixel holds, so the picture is opaque.
  std::vector<uint8_t> bytes(img.px.size() * 4);
  for (size_t i = 0; i < img.px.size(); ++i) {
    bytes[4 * i] = img.px[i].r;
    bytes[4 * i + 1] = img.px[i].g;
    bytes[4 * i + 2] = img.px[i].b;
    bytes[4 * i + 3] = 255;
  }
  // stb_image_write returns 0 on failure, for example when the folder does not exist.
  if (!stbi_write_png(file.c_str(), img.w, img.h, 4, bytes.data(), img.w * 4)) {
    errorf("--map: cannot write {}", file);
    return false;
  }
  logf("Map written: {} ({}x{})", file, img.w, img.h);
  return true;
}

}  // namespace tools
