// The areas and portals of a scene (vis_area.hpp) as the renderer walks
// them each frame, and what a view sees of them.
//
//  - AreaSet: the areas a box overlaps (a static cluster, a renderer, a
//    light's reach), or "unbound": in none (drawn by the frustum alone).
//  - AreaGraph: built from the registry when its areas or portals change;
//    flow() follows a view from its eye's area through every open portal it
//    can see, narrowing the view to each portal's rectangle on screen.
//  - AreaView: the result per area: reached or not, and the narrowed frustum.
//
// Conservative by design: narrowing works on screen rectangles (a union
// where an area is seen through several portals), grown by a margin, and
// a portal close to the eye passes the whole view; whatever is unsure is
// drawn. CPU only (shared by the GL and the null renderer).
// Threading: main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/frustum.hpp"

namespace engine::render {

class RenderRegistry;
class VisPortal;

struct AreaSet {
  static constexpr int kMax = 4;
  uint8_t count = 0;
  bool unbound = true;   // in no area or more than kMax: the frustum decides
  bool outside = false;  // in no area at all (bad data: the scene check names it)
  uint16_t ids[kMax] = {0, 0, 0, 0};
  // A number that tells sets apart (clusters are grouped by it).
  uint64_t key() const;
  friend bool operator==(const AreaSet&, const AreaSet&) = default;
};

// A rectangle of normalised device coordinates (-1..1 both ways).
struct ScreenRect {
  float x0 = 1, y0 = 1, x1 = -1, y1 = -1;  // empty
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool contains(const ScreenRect& o) const;
  ScreenRect intersect(const ScreenRect& o) const;
  void unite(const ScreenRect& o);
  static ScreenRect full() { return {-1, -1, 1, 1}; }
};

struct AreaView {
  // An area seen through several portals is seen through each of their
  // rectangles, not through the box round them all: from the yard a room
  // shows through two windows, not through the wall between them.
  static constexpr int kPieces = 6;
  bool active = false;  // false: no areas, or the eye in none: the frustum alone
  int eyeArea = -1;
  std::vector<uint8_t> reached;   // per area
  std::vector<ScreenRect> rects;  // per area: round everything it is seen through
  // Per reached area, kPieces apart: the views through its portals.
  std::vector<uint8_t> pieceCount;
  std::vector<Frustum> frusta;
  int reachedCount = 0;

  // Some part of `box` in one of `areas` can be seen (`full`: the view's frustum).
  bool sees(const AreaSet& areas, const Bounds& box, const Frustum& full) const;
};

class AreaGraph {
 public:
  // Rebuilds from the registry's areas and portals when they changed; true then.
  bool sync(const RenderRegistry& registry);
  bool empty() const { return mAreas.empty(); }
  size_t areaCount() const { return mAreas.size(); }
  // Bumped by every rebuild (what was worked out from the areas is stale).
  uint64_t version() const { return mVersion; }

  // The area of a point: the smallest box that holds it; -1 for none.
  int areaAt(const Vec3& p) const;
  // The areas a box overlaps.
  AreaSet areasOf(const Bounds& box) const;
  // An area's boxes, all of them in one (checks and tests).
  const Bounds& areaBounds(int area) const { return mAreas[static_cast<size_t>(area)].bounds; }

  // What a view from `eye` with `viewProjection` (and its `frustum`) sees.
  // Portals' rectangles grow by `margin` (device coordinates) against the
  // rounding of the picture that is drawn from them.
  static constexpr float kMargin = 0.02f;
  void flow(const Vec3& eye, const Mat4& viewProjection, const Frustum& frustum, AreaView& out,
            Vec2 margin = Vec2(kMargin)) const;
  // Two pixels of a picture `w` x `h`: the vertex snap moves a portal's frame
  // and what shows through it by half a pixel each, and a pixel is drawn
  // when its centre is covered.
  static Vec2 marginFor(int w, int h);

 private:
  struct Area {
    std::vector<Bounds> boxes;
    Bounds bounds;
    std::vector<int> portals;
  };
  struct Portal {
    const VisPortal* source = nullptr;
    int a = -1, b = -1;
  };
  struct Flow;  // one flow()'s scratch
  void visit(Flow& f, int area, const ScreenRect& rect, int depth) const;

  uint64_t mSeen = ~0ull;  // the registry's layout stamp built from
  uint64_t mVersion = 0;
  std::vector<Area> mAreas;
  std::vector<Portal> mPortals;
};

}  // namespace engine::render
