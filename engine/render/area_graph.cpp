/*
 * Finds which areas the eye can see through portals, and through which parts of the screen, so
 * that a box is tested against narrow frusta instead of the full one. sync() builds the areas and
 * portals and must run before the queries. areasOf() names the areas a box lies in, flow() walks
 * the portals from the eye's area with visit(), and AreaView::sees() brings both results together.
 * Area ids are indexes into mAreas, so sets and views must come from the same build. When the eye
 * is in no area or the walk grows too long, the view stays inactive and the full frustum decides.
 */
#include "engine/render/area_graph.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/vis_area.hpp"

namespace engine::render {

namespace {

// Nearer than this (metres) a portal passes the whole view: the eye may be
// in its opening, where the rectangle is clipped away by the near plane.
constexpr float kNearPortal = 0.3f;
// A view that would walk more than this is drawn by its frustum alone.
constexpr int kMaxVisits = 4096;
constexpr int kMaxDepth = 48;
// Rectangles remembered per area that it was entered with: its pieces.
constexpr int kEntries = AreaView::kPieces;

// Touching counts: boxes that share only a face overlap.
bool overlaps(const Bounds& a, const Bounds& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool holds(const Bounds& b, const Vec3& p) {
  return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
         p.z <= b.max.z;
}

// `q` lies in the union of `boxes` (the parts of it outside each box in
// turn must lie in the rest).
bool covered(Bounds q, const Bounds* const* boxes, int n) {
  // Cuts off the parts of q that stick out of the first box it meets and asks the later boxes to
  // cover them; earlier boxes did not touch q. Along one axis, q = 0..10 with boxes 0..6 and 5..10
  // leaves the piece 6..10, which the second box covers. With no boxes left the answer is false.
  for (int i = 0; i < n; ++i) {
    const Bounds& s = *boxes[i];
    if (!overlaps(s, q)) continue;
    for (int a = 0; a < 3; ++a) {
      if (q.min[a] < s.min[a]) {
        Bounds piece = q;
        piece.max[a] = s.min[a];
        if (!covered(piece, boxes + i + 1, n - i - 1)) return false;
        // q shrinks to what lies within s on this axis, so pieces cut on the next axes do not
        // repeat this one.
        q.min[a] = s.min[a];
      }
      if (q.max[a] > s.max[a]) {
        Bounds piece = q;
        piece.min[a] = s.max[a];
        if (!covered(piece, boxes + i + 1, n - i - 1)) return false;
        q.max[a] = s.max[a];
      }
    }
    return true;  // what is left lies in s
  }
  return false;
}

float volume(const Bounds& b) {
  const Vec3 s = b.max - b.min;
  return s.x * s.y * s.z;
}

// Clamps the point's position along each side separately, which gives the nearest point only if
// the sides c0-c1 and c0-c3 are perpendicular. The 1e-9 floor keeps an opening of zero size from
// dividing by zero.
float distanceToRect(const Vec3 (&c)[4], const Vec3& p) {
  const Vec3 u = c[1] - c[0], v = c[3] - c[0], d = p - c[0];
  const float s = std::clamp(glm::dot(d, u) / std::max(glm::dot(u, u), 1e-9f), 0.0f, 1.0f);
  const float t = std::clamp(glm::dot(d, v) / std::max(glm::dot(v, v), 1e-9f), 0.0f, 1.0f);
  return glm::length(p - (c[0] + u * s + v * t));
}

// The screen rectangle round a world polygon, clipped at the near plane;
// false when nothing of it is in front of the eye.
bool project(const Vec3 (&corners)[4], const Mat4& vp, Vec2 margin, ScreenRect& out) {
  Vec4 in[8], clipped[8];
  int n = 0;
  for (const Vec3& c : corners) in[n++] = vp * Vec4(c, 1);
  // Sutherland-Hodgman against z + w >= 0 (in front of the near plane).
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Vec4& a = in[i];
    const Vec4& b = in[(i + 1) % n];
    const float da = a.z + a.w, db = b.z + b.w;
    if (da >= 0) clipped[m++] = a;
    // The edge crosses the plane where z + w is 0: with da = 3 and db = -1 that is 3 / 4 of the
    // way from a to b.
    if ((da >= 0) != (db >= 0)) clipped[m++] = a + (b - a) * (da / (da - db));
  }
  if (m == 0) return false;
  out = {};
  out.x0 = out.y0 = 1e30f;
  out.x1 = out.y1 = -1e30f;
  for (int i = 0; i < m; ++i) {
    // Keeps the division finite for a point at or behind the eye's plane.
    const float w = std::max(clipped[i].w, 1e-6f);
    const float x = clipped[i].x / w, y = clipped[i].y / w;
    out.x0 = std::min(out.x0, x), out.x1 = std::max(out.x1, x);
    out.y0 = std::min(out.y0, y), out.y1 = std::max(out.y1, y);
  }
  out.x0 -= margin.x, out.y0 -= margin.y, out.x1 += margin.x, out.y1 += margin.y;
  // An opening wholly off screen becomes empty here, so the function also returns false for it.
  out = out.intersect(ScreenRect::full());
  return !out.empty();
}

// Builds the four side planes for a screen rectangle. x / w >= x0 is the same as row0 - row3 * x0
// >= 0, and x0 = -1 gives the usual left plane. The planes after these four stay those of the full
// frustum.
Frustum narrowed(const Mat4& m, const Frustum& full, const ScreenRect& r) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r3 = row(3);
  Frustum f = full;
  f.planes[0] = r0 - r3 * r.x0;
  f.planes[1] = r3 * r.x1 - r0;
  f.planes[2] = r1 - r3 * r.y0;
  f.planes[3] = r3 * r.y1 - r1;
  for (int i = 0; i < 4; ++i) f.planes[i] /= glm::length(Vec3(f.planes[i]));
  return f;
}

}  // namespace

uint64_t AreaSet::key() const {
  if (unbound) return ~0ull;
  uint64_t k = count;
  // The + 1 makes id 0 leave a mark. Order counts: the same areas listed in another order give
  // another key.
  for (int i = 0; i < count; ++i) k = k << 15 ^ (ids[i] + 1u);
  return k;
}

bool ScreenRect::contains(const ScreenRect& o) const {
  return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1;
}

// Rectangles that do not meet give crossed edges, so test the result with empty().
ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void ScreenRect::unite(const ScreenRect& o) {
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
}

// One piece of one reached area is enough. The ids index arrays that flow() sized, so a set made
// before a rebuild must not be used with a view made after it.
bool AreaView::sees(const AreaSet& areas, const Bounds& box, const Frustum& full) const {
  if (!active || areas.unbound) return full.intersects(box);
  for (int i = 0; i < areas.count; ++i) {
    const uint16_t a = areas.ids[i];
    if (!reached[a]) continue;
    const Frustum* piece = &frusta[static_cast<size_t>(a) * kPieces];
    for (int k = 0; k < pieceCount[a]; ++k)
      if (piece[k].intersects(box)) return true;
  }
  return false;
}

// Returns true after a rebuild. Indexes change then, so area sets worked out earlier must be made
// again.
bool AreaGraph::sync(const RenderRegistry& reg) {
  if (reg.areaLayout == mSeen) return false;
  mSeen = reg.areaLayout;
  ++mVersion;
  mAreas.clear();
  mPortals.clear();
  std::unordered_map<const VisArea*, int> index;
  for (const VisArea* a : reg.areas) {
    Area area;
    for (size_t i = 0; i + 1 < a->boxes.size(); i += 2) {
      const Bounds b{glm::min(a->boxes[i], a->boxes[i + 1]),
                     glm::max(a->boxes[i], a->boxes[i + 1])};
      area.boxes.push_back(b);
      if (area.boxes.size() == 1)
        area.bounds = b;
      else
        area.bounds.encapsulate(b.min), area.bounds.encapsulate(b.max);
    }
    // A skipped area takes no index, so positions in mAreas can differ from those in the registry.
    if (area.boxes.empty()) continue;  // the scene check names it
    index[a] = static_cast<int>(mAreas.size());
    mAreas.push_back(std::move(area));
  }
  for (const VisPortal* p : reg.portals) {
    const auto ia = index.find(p->areaA.get()), ib = index.find(p->areaB.get());
    // Drops portals with a missing, boxless or repeated area. The rest are listed in both areas,
    // so a walk can cross them either way.
    if (ia == index.end() || ib == index.end() || ia->second == ib->second) continue;
    const int at = static_cast<int>(mPortals.size());
    mPortals.push_back({p, ia->second, ib->second});
    mAreas[static_cast<size_t>(ia->second)].portals.push_back(at);
    mAreas[static_cast<size_t>(ib->second)].portals.push_back(at);
  }
  return true;
}

// The smallest box holding the point wins: a 4 x 3 x 5 room (60) beats the 100 x 20 x 100 outdoors
// (200000) around it. Returns -1 outside all boxes.
int AreaGraph::areaAt(const Vec3& p) const {
  int best = -1;
  float bestVolume = 0;
  for (size_t i = 0; i < mAreas.size(); ++i)
    for (const Bounds& b : mAreas[i].boxes)
      if (holds(b, p) && (best < 0 || volume(b) < bestVolume))
        best = static_cast<int>(i), bestVolume = volume(b);
  return best;
}

AreaSet AreaGraph::areasOf(const Bounds& box) const {
  if (mAreas.empty()) return AreaSet{};
  // The boxes it touches, smallest first: a box owns only what no smaller
  // one holds (a room inside the outdoors).
  struct Touch {
    float volume;
    uint16_t area;
    const Bounds* box;
  };
  constexpr int kTouches = 16;
  Touch touched[kTouches];
  int n = 0;
  for (size_t i = 0; i < mAreas.size(); ++i) {
    if (!overlaps(mAreas[i].bounds, box)) continue;
    for (const Bounds& b : mAreas[i].boxes) {
      if (!overlaps(b, box)) continue;
      // Gives up with a default set instead of answering from only some of the boxes.
      if (n == kTouches) return AreaSet{};
      touched[n++] = {volume(b), static_cast<uint16_t>(i), &b};
    }
  }
  std::sort(touched, touched + n,
            [](const Touch& a, const Touch& b) { return a.volume < b.volume; });
  AreaSet s;
  s.unbound = false;
  const Bounds* smaller[kTouches];
  for (int k = 0; k < n; ++k) {
    int m = 0;
    for (int j = 0; j < k; ++j)
      if (touched[j].volume < touched[k].volume) smaller[m++] = touched[j].box;
    const Bounds& b = *touched[k].box;
    const Bounds part{glm::max(b.min, box.min), glm::min(b.max, box.max)};
    // A crate wholly inside a room gets only the room, though the outdoors box holds it too. If it
    // sticks out through the wall, the part outside is not covered and the outdoors is added.
    if (covered(part, smaller, m)) continue;
    const uint16_t area = touched[k].area;
    if (std::find(s.ids, s.ids + s.count, area) != s.ids + s.count) continue;
    if (s.count == AreaSet::kMax) return AreaSet{};
    s.ids[s.count++] = area;
  }
  if (s.count == 0) s.unbound = s.outside = true;
  return s;
}

// A flow's scratch, kept between frames so that a flow allocates nothing.
struct AreaGraph::Flow {
  Vec3 eye{0};
  Mat4 vp{1};
  Vec2 margin{AreaGraph::kMargin};
  AreaView* out = nullptr;
  std::vector<uint8_t> onPath;
  std::vector<int8_t> seen;  // per portal: 0 not yet, 1 its rectangle, -1 shut or behind
  std::vector<ScreenRect> portalRects;
  std::vector<ScreenRect> entries;  // kEntries per area
  std::vector<uint8_t> entryCount;
  std::vector<uint8_t> overflow;  // per area: entered with more rectangles than it keeps
  int visits = 0;
};

// Depth-first walk in which `rect` is the part of the screen still open; each portal can only
// shrink it. Exceeding the visit limit makes flow() discard the whole result.
void AreaGraph::visit(Flow& f, int area, const ScreenRect& rect, int depth) const {
  if (++f.visits > kMaxVisits || depth > kMaxDepth) return;
  for (int pi : mAreas[static_cast<size_t>(area)].portals) {
    const Portal& p = mPortals[static_cast<size_t>(pi)];
    const int other = p.a == area ? p.b : p.a;
    // Only areas on the current path are barred, which stops loops; another route may enter the
    // same area with a different rectangle.
    if (f.onPath[static_cast<size_t>(other)]) continue;
    int8_t& seen = f.seen[static_cast<size_t>(pi)];
    if (seen == 0) {
      // Set before the tests, so a shut or hidden portal stays -1. The projection does not depend
      // on the route and is worked out once per flow.
      seen = -1;
      Vec2 c, h;
      if (p.source->opening(c, h)) {
        Vec3 corners[4];
        p.source->corners(c, h, corners);
        ScreenRect r;
        if (distanceToRect(corners, f.eye) < kNearPortal) {
          r = ScreenRect::full();
          seen = 1;
        } else if (project(corners, f.vp, f.margin, r)) {
          seen = 1;
        }
        f.portalRects[static_cast<size_t>(pi)] = r;
      }
    }
    if (seen < 0) continue;
    const ScreenRect through = rect.intersect(f.portalRects[static_cast<size_t>(pi)]);
    if (through.empty()) continue;
    // Entered before with a rectangle that holds this one: nothing new beyond.
    const size_t base = static_cast<size_t>(other) * kEntries;
    uint8_t& count = f.entryCount[static_cast<size_t>(other)];
    bool known = false;
    for (int i = 0; i < count && !known; ++i) known = f.entries[base + i].contains(through);
    if (known) continue;
    // When the list is full the walk still goes on; the overflow mark tells flow() to use the
    // united rectangle instead of the pieces.
    if (count < kEntries)
      f.entries[base + count++] = through;
    else
      f.overflow[static_cast<size_t>(other)] = 1;
    AreaView& out = *f.out;
    if (!out.reached[static_cast<size_t>(other)]) ++out.reachedCount;
    out.reached[static_cast<size_t>(other)] = 1;
    out.rects[static_cast<size_t>(other)].unite(through);
    f.onPath[static_cast<size_t>(other)] = 1;
    visit(f, other, through, depth + 1);
    // Must be cleared again so that other routes can pass through this area.
    f.onPath[static_cast<size_t>(other)] = 0;
  }
}

Vec2 AreaGraph::marginFor(int w, int h) {
  if (w < 1 || h < 1) return Vec2(kMargin);
  // The screen spans 2 units, so 4 / width is two pixels: about 0.0021 at 1920.
  return {4.0f / static_cast<float>(w), 4.0f / static_cast<float>(h)};
}

void AreaGraph::flow(const Vec3& eye, const Mat4& vp, const Frustum& frustum, AreaView& out,
                     Vec2 margin) const {
  // Stays false until the last line, so each early return leaves sees() on the full frustum.
  out.active = false;
  out.reachedCount = 0;
  out.eyeArea = mAreas.empty() ? -1 : areaAt(eye);
  if (out.eyeArea < 0) return;
  const size_t n = mAreas.size();
  out.reached.assign(n, 0);
  out.rects.assign(n, ScreenRect{});
  out.pieceCount.assign(n, 0);
  out.frusta.resize(n * AreaView::kPieces);
  // Reused by later calls on the same thread. portalRects and entries are only resized, since
  // `seen` and entryCount say which of their values belong to this flow.
  static thread_local Flow f;
  f.eye = eye;
  f.vp = vp;
  f.margin = margin;
  f.out = &out;
  f.onPath.assign(n, 0);
  f.seen.assign(mPortals.size(), 0);
  f.portalRects.resize(mPortals.size());
  f.entries.resize(n * kEntries);
  f.entryCount.assign(n, 0);
  f.overflow.assign(n, 0);
  f.visits = 0;
  const size_t eyeArea = static_cast<size_t>(out.eyeArea);
  out.reached[eyeArea] = 1;
  out.reachedCount = 1;
  out.rects[eyeArea] = ScreenRect::full();
  // The eye's area stays on the path for the whole walk, so it is never entered again.
  f.onPath[eyeArea] = 1;
  visit(f, out.eyeArea, ScreenRect::full(), 0);
  // The walk was cut short and may have missed areas, so the view is left inactive. The warning
  // appears once.
  if (f.visits > kMaxVisits) {
    static bool told = false;
    if (!told)
      warnf("Areas: a view through more than {} portals is drawn by its frustum alone", kMaxVisits);
    told = true;
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!out.reached[i]) continue;
    Frustum* piece = &out.frusta[i * AreaView::kPieces];
    uint8_t& pieces = out.pieceCount[i];
    if (i == eyeArea || f.overflow[i]) {
      // The rectangle round all entries can let in more than the separate pieces would, but loses
      // none of them.
      piece[pieces++] = i == eyeArea ? frustum : narrowed(vp, frustum, out.rects[i]);
      continue;
    }
    // Each rectangle it was entered with, but none that another one holds.
    const ScreenRect* entry = &f.entries[i * kEntries];
    for (int k = 0; k < f.entryCount[i]; ++k) {
      bool held = false;
      for (int j = 0; j < f.entryCount[i] && !held; ++j)
        held = j != k && entry[j].contains(entry[k]) && (!entry[k].contains(entry[j]) || j < k);
      if (!held) piece[pieces++] = narrowed(vp, frustum, entry[k]);
    }
  }
  out.active = true;
}

}  // namespace engine::render
