/*
 * Decides what each camera will draw this frame. prepareFrame() picks the scene look, advances the
 * renderers, syncs the area graph, sets up a view per camera and then tests each renderer's bounds
 * against the views. The order matters: bounds are read after the renderers have advanced, and
 * areas are looked up after the graph is synced. The area cache in each renderer carries over
 * between frames, so one that has not moved skips the lookup while the graph's version stands.
 */
#include "engine/render/frame_prep.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

Frustum Frustum::fromMatrix(const Mat4& m) {
  // Rows of the clip matrix (glm is column-major); planes after Gribb & Hartmann.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  // A point is inside when -w <= x <= w in clip space, so r3 + r0 stands for w + x >= 0 and r3 -
  // r0 for w - x >= 0; y and z follow alike.
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  // Unit normals make a plane's result a distance in world units.
  for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
  return f;
}

// May say true for a box just outside a frustum corner, as it only rejects a box wholly behind one
// plane; that can cost a draw but loses nothing visible.
bool Frustum::intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    // The box corner farthest along the plane normal.
    const Vec3 far{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                   p.z >= 0 ? b.max.z : b.min.z};
    if (glm::dot(Vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

bool Frustum::contains(const Vec3& q) const {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), q) + p.w < 0) return false;
  return true;
}

namespace {

// The renderer's areas, brought up to its box and the scene's areas.
const AreaSet& areasOf(Renderer& r, const Bounds& b, const AreaGraph& graph) {
  Renderer::AreaCache& c = r.areas;
  // Exact comparison: any change of the box or of the graph's version repeats the lookup.
  if (c.graph != graph.version() || c.box.min != b.min || c.box.max != b.max) {
    c.set = graph.areasOf(b);
    c.box = b;
    c.graph = graph.version();
    if (c.set.outside && !c.warned) {
      c.warned = true;
      warnf("{}: outside every area of the scene: drawn by its frustum alone", r.object().path());
    }
  }
  return c.set;
}

}  // namespace

void prepareFrame(RenderRegistry& reg, Vec2 screen, float dt, PreparedFrame& out) {
  ++reg.frame;
  out.visibleRenderers = 0;

  // The active scene's settings win over the persistent scene's.
  const RenderSettings* chosen = nullptr;
  // The last non-persistent settings win; persistent ones count only when nothing was chosen
  // before them.
  for (RenderSettings* s : reg.settings) {
    const bool persistent = &s->scene() == &s->ctx().world.persistentScene();
    if (!chosen || !persistent) chosen = s;
  }
  out.look = chosen ? static_cast<const SceneLook*>(chosen) : &SceneLook::defaults();

  for (Renderer* r : reg.renderers) r->advance(dt);

  out.areas.sync(reg);
  const bool byAreas = reg.areaCulling && !out.areas.empty();
  // The views keep their lists' room from frame to frame.
  out.cameras.assign(reg.cameras.begin(), reg.cameras.end());
  // Lowest depth first, ties in the registry's order (std::sort needs no buffer).
  std::sort(out.cameras.begin(), out.cameras.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->registryIndex < b->registryIndex;
  });
  out.views.resize(out.cameras.size());
  int scale = 1, pw = 0, ph = 0;
  out.look->pictureSize(screen, scale, pw, ph);
  const Vec2 margin = AreaGraph::marginFor(pw, ph);
  for (size_t i = 0; i < out.cameras.size(); ++i) {
    Camera* cam = out.cameras[i];
    cam->setPixelSize(screen);
    CameraView& v = out.views[i];
    v.camera = cam;
    v.view = cam->viewMatrix();
    v.projection = cam->projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = cam->transform().position();
    v.frustum = Frustum::fromMatrix(v.viewProjection);
    v.visible.clear();
    if (byAreas)
      out.areas.flow(v.position, v.viewProjection, v.frustum, v.areas, margin);
    else
      v.areas.active = false;
  }

  Bounds b;
  for (Renderer* r : reg.renderers) {
    if (!r->worldBounds(b)) continue;
    const AreaSet& areas = areasOf(*r, b, out.areas);
    // A renderer seen by several views joins each of their lists but is counted and stamped once.
    bool seen = false;
    for (CameraView& v : out.views) {
      if (!v.areas.sees(areas, b, v.frustum)) continue;
      v.visible.push_back(r);
      seen = true;
    }
    if (seen) {
      r->markVisible(reg.frame);
      ++out.visibleRenderers;
    }
  }
}

}  // namespace engine::render
