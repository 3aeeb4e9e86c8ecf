/*
 * Gathers one line of text for each problem in a scene's areas, portals and renderers; an empty
 * result means none was found. Portals go first because they fill the list of joined areas that
 * the area pass reads. Renderers are then tested against an AreaGraph built here from the same
 * registry.
 */
#include "engine/render/area_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/scene_object.hpp"
#include "engine/render/area_graph.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/vis_area.hpp"

namespace engine::render {

namespace {

// How far a portal's centre may lie from an area it joins (metres): it sits
// in a wall's middle plane, the areas' boxes end at the wall's line.
constexpr float kTouch = 0.5f;

// Clamps the point into each box and keeps the shortest way there; 0 means inside. For a box from
// (0, 0, 0) to (4, 3, 4), the point (4.3, 1, 2) clamps to (4, 1, 2) and is 0.3 m away, within
// kTouch. An area without a corner pair gives 1e30.
float distanceTo(const VisArea& a, const Vec3& p) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < a.boxes.size(); i += 2) {
    const Vec3 lo = glm::min(a.boxes[i], a.boxes[i + 1]), hi = glm::max(a.boxes[i], a.boxes[i + 1]);
    best = std::min(best, glm::length(glm::clamp(p, lo, hi) - p));
  }
  return best;
}

}  // namespace

std::vector<std::string> checkAreas(const RenderRegistry& reg) {
  std::vector<std::string> out;
  if (reg.areas.empty() && reg.portals.empty()) return out;
  std::vector<const VisArea*> joined;
  for (const VisPortal* p : reg.portals) {
    const VisArea* a = p->areaA.get();
    const VisArea* b = p->areaB.get();
    const Vec3 at = p->transform().position();
    if (!a || !b || a == b) {
      out.push_back(
          fmt::format("{}: the portal joins no two areas (areaA and areaB must be two "
                      "different VisArea objects)",
                      p->object().path()));
      continue;
    }
    for (const VisArea* x : {a, b})
      if (distanceTo(*x, at) > kTouch)
        out.push_back(
            fmt::format("{}: the portal is {:.2f} m from its area {}: it joins no two "
                        "areas where it stands",
                        p->object().path(), distanceTo(*x, at), x->object().path()));
    // A portal that stands too far away still counts here, so its areas are not also reported as
    // having none.
    joined.push_back(a);
    joined.push_back(b);
  }
  for (const VisArea* a : reg.areas) {
    if (a->boxes.size() < 2 || a->boxes.size() % 2 != 0)
      out.push_back(
          fmt::format("{}: the area's boxes must be corner pairs (min, max, ...), got {} "
                      "corners",
                      a->object().path(), a->boxes.size()));
    // A lone area needs no portal, as there is nowhere else to see it from.
    if (reg.areas.size() > 1 && std::find(joined.begin(), joined.end(), a) == joined.end())
      out.push_back(fmt::format("{}: the area has no portal: nothing in it is seen from elsewhere",
                                a->object().path()));
  }
  AreaGraph graph;
  graph.sync(reg);
  Bounds b;
  // Renderers without world bounds are skipped. areasOf sets `outside` for a box that touches no
  // area.
  for (const Renderer* r : reg.renderers)
    if (r->worldBounds(b) && graph.areasOf(b).outside)
      out.push_back(
          fmt::format("{}: outside every area (the renderer draws it by its frustum alone)",
                      r->object().path()));
  return out;
}

}  // namespace engine::render
