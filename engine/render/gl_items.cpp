/*
 * Builds the sorted list of draws for one view. collectLights() gathers the lights that shine;
 * buildItems() then adds the batches' visible clusters and the remaining visible renderers, giving
 * each item a material, a pass and, where it is lit, the strongest lights that reach it. Lines and
 * particles become triangles in a shared vertex and index stream, uploaded once at the end. Items
 * name their lights by index into lights, so that list must be filled first and left alone while
 * the items are in use.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

using namespace gl;

// Within a queue, state outranks distance for opaque draws, so they group by state and run near to
// far inside a group; the other passes go by distance alone, far to near. Queue 2000 is stored as
// 34768, and queues below -32768 or above 32767 are clamped.
uint64_t gl::sortKey(Pass pass, int renderQueue, float distance, uint32_t state) {
  // Bits from the top: pass (2), render queue (16, biased), state (14,
  // opaque only), distance (32: a non-negative float's bits order as the
  // float does).
  const auto queue = static_cast<uint64_t>(std::clamp(renderQueue + 32768, 0, 65535));
  uint32_t d = std::bit_cast<uint32_t>(std::max(distance, 0.0f));
  const uint64_t s = pass == Pass::Opaque ? state & 0x3fffu : 0;
  if (pass != Pass::Opaque) d = ~d;  // far to near
  return static_cast<uint64_t>(pass) << 62 | queue << 46 | s << 32 | d;
}

void GlRenderer::Impl::collectLights(RenderRegistry& reg) {
  lights.clear();
  for (const Light* l : reg.lights) {
    const Vec3 c = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    if (l->intensity <= 0 || (c.r <= 0 && c.g <= 0 && c.b <= 0)) continue;
    FrameLight f;
    f.light = l;
    f.v = packLight(*l);
    f.strength = std::max({c.r, c.g, c.b});
    // A shadow-casting spot may be the one drawn per pixel: never baked.
    f.baked = lightHistory.bakeable(l) && !(l->shadows && l->type == LightType::Spot);
    lights.push_back(f);
  }
}

// Keeps the best kMaxLights in one pass, unsorted, and returns how many there are; entries of out
// past that count are not written.
int GlRenderer::Impl::chooseLights(const Bounds& b, const Light* skip, bool unbakedOnly,
                                   int (&out)[kMaxLights]) const {
  // The strongest lights that reach the box: directional always, others by
  // how much they bring at the box's nearest point.
  std::pair<float, int> best[kMaxLights];
  int n = 0;
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    const FrameLight& l = lights[static_cast<size_t>(i)];
    if (l.light == skip || (unbakedOnly && l.baked)) continue;
    const float score = lightReach(l.v, b);
    if (score <= 0) continue;
    if (n < kMaxLights) {
      best[n++] = {score, i};
    } else {
      // A full list gives up its weakest: with 5, 2 and 9 held, a 3 replaces the 2. On a tie the
      // light found first stays.
      auto weakest = std::min_element(best, best + n);
      if (weakest->first < score) *weakest = {score, i};
    }
  }
  for (int i = 0; i < n; ++i) out[i] = best[i].second;
  return n;
}

void GlRenderer::Impl::chooseItemLights(DrawItem& it, bool batched) {
  const Material& m = *it.material;
  // The per-pixel spot is left out of the list and flagged on its own, so its light is not added
  // twice.
  it.lightCount = 0;
  it.spot = false;
  if (!litPerVertex(m, it.unlitOverride)) return;
  // Batches have the steady lamps in their vertices already.
  it.lightCount = chooseLights(it.bounds, spotLight, batched, it.lights);
  it.spot =
      spotLight && lightReach(spotVertexLight, it.bounds) > 0 && spotFrustum.intersects(it.bounds);
}

void GlRenderer::Impl::fogFor(const CameraView& view, const SceneLook& look) {
  fogHidesFrom = 0;
  // Only linear fog is taken, as it is complete at fogEnd; a mode that merely approaches full fog
  // would leave a culled surface faintly missing.
  if (!fogCulling || !look.fog || look.fogMode != FogMode::Linear || look.fogEnd <= 0) return;
  // Below the eye the sky is its horizon colour, the fog's, unless a sky
  // material tints it; a solid clear must be the fog's colour itself.
  const Camera& cam = *view.camera;
  const Color& f = look.fogColor;
  auto isFog = [&](const Color& c) { return c.r == f.r && c.g == f.g && c.b == f.b; };
  bool behindIsFog = false;
  if (cam.clear == CameraClear::Sky) {
    const Color tint = look.skybox ? look.skybox->baseColor() : Color::white();
    behindIsFog = tint.r == 1 && tint.g == 1 && tint.b == 1;
  } else if (cam.clear == CameraClear::SolidColor) {
    behindIsFog = isFog(cam.backgroundColor);
  }
  if (behindIsFog) fogHidesFrom = look.fogEnd;
}

bool GlRenderer::Impl::hiddenByFog(const Bounds& b, const Material& m, const Vec3& eye) const {
  // Every vertex past the fog's end: the surface is drawn in the fog's
  // colour exactly, and all of it lies below the eye, where the sky is too
  // (and whatever it hides, farther still, is fog as well).
  if (fogHidesFrom <= 0 || !m.fog || passOf(m) != Pass::Opaque || b.max.y >= eye.y) return false;
  // Clamping the eye to the box gives the box's nearest point. Eye (0, 10, 0) and a box from (30,
  // 0, 40) to (35, 5, 45) give (30, 5, 40), about 50.2 away: hidden when the fog ends at 50.
  return glm::length(glm::clamp(eye, b.min, b.max) - eye) > fogHidesFrom;
}

// Builds a ribbon of two vertices per point that turns its flat side to the eye; u is the distance
// along the line, v runs 0 to 1 across. Three points make 6 vertices and 12 indices.
void GlRenderer::Impl::appendLine(const LineRenderer& line, const CameraView& view) {
  std::vector<Vec3>& pts = linePoints;
  line.worldPositions(pts);
  if (line.loop && pts.size() > 2) pts.push_back(pts.front());
  if (pts.size() < 2) return;
  float total = 0;
  lineAlong.assign(pts.size(), 0);
  for (size_t i = 1; i < pts.size(); ++i) lineAlong[i] = total += glm::length(pts[i] - pts[i - 1]);
  const auto base = static_cast<uint32_t>(streamVerts.size());
  const float half = line.width * 0.5f;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec3 tangent = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
    Vec3 side = glm::cross(tangent, view.position - pts[i]);
    const float len = glm::length(side);
    // The cross product vanishes when the line points at the eye or its points coincide; the x
    // axis then stands in, avoiding a division by zero.
    side = len > 1e-6f ? side / len * half : Vec3(half, 0, 0);
    const Color c = lerp(line.startColor, line.endColor, total > 0 ? lineAlong[i] / total : 0);
    streamVerts.push_back(gpuVertex(pts[i] - side, {lineAlong[i], 0}, c));
    streamVerts.push_back(gpuVertex(pts[i] + side, {lineAlong[i], 1}, c));
  }
  for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
    const uint32_t a = base + i * 2;
    for (uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) streamIdx.push_back(k);
  }
}

void GlRenderer::Impl::appendParticles(const ParticleSystem& ps, const CameraView& view) {
  // The first two rows of the view matrix are the camera's right and up axes in world space, so
  // the quads face the screen.
  const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const Mat4& m = ps.transform().localToWorld();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    const Vec3 c = ps.worldSpace ? p.position : Vec3(m * Vec4(p.position, 1));
    const float s = ps.sizeAt(p) * 0.5f;
    const Color col = ps.colorAt(p);
    const auto base = static_cast<uint32_t>(streamVerts.size());
    streamVerts.push_back(gpuVertex(c + (-right + up) * s, {0, 0}, col));
    streamVerts.push_back(gpuVertex(c + (right + up) * s, {1, 0}, col));
    streamVerts.push_back(gpuVertex(c + (right - up) * s, {1, 1}, col));
    streamVerts.push_back(gpuVertex(c + (-right - up) * s, {0, 1}, col));
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) streamIdx.push_back(base + k);
  }
}

void GlRenderer::Impl::addBatchItems(const CameraView& view) {
  const std::vector<StaticBatch>& batches = batcher.batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    const StaticBatch& b = batches[i];
    if (!view.frustum.intersects(b.bounds)) continue;
    // Only the clusters in view that face the eye: the rest would cost
    // their vertices and triangle set-up for nothing.
    clusterIds.clear();
    // Without an eye position the facing test is off, since a double-sided cluster shows its back
    // too.
    visibleClusters(b, view.frustum, b.material->doubleSided ? nullptr : &view.position, clusterIds,
                    &view.areas);
    std::erase_if(clusterIds, [&](uint32_t id) {
      return hiddenByFog(b.clusters[id].bounds, *b.material, view.position);
    });
    if (clusterIds.empty()) continue;
    // In this order: bakeBatch() marks the view's buffers stale when the light changes, and
    // showClusters() then refills them with it.
    bakeBatch(i, spotLight);
    showClusters(i, GpuBatch::kView, clusterIds);
    DrawItem& it = items.emplace_back();
    it.batch = static_cast<int>(i);
    it.material = b.material;
    // Bounds of the shown clusters, not the whole batch, so lights and distance are judged by what
    // is drawn.
    it.bounds = b.clusters[clusterIds.front()].bounds;
    for (uint32_t id : clusterIds) {
      it.bounds.encapsulate(b.clusters[id].bounds.min);
      it.bounds.encapsulate(b.clusters[id].bounds.max);
    }
    it.pass = passOf(*b.material);
    it.distance =
        glm::length(glm::clamp(view.position, it.bounds.min, it.bounds.max) - view.position);
    chooseItemLights(it, true);
  }
}

void GlRenderer::Impl::addRendererItem(Renderer& r, const CameraView& view) {
  DrawItem it;
  // The result can be ignored: prepareFrame() puts no renderer without bounds in view.visible.
  r.worldBounds(it.bounds);
  it.distance = glm::length(it.bounds.center() - view.position);
  Material* fallback = nullptr;
  switch (r.kind()) {
    case RendererKind::Mesh: {
      auto& mr = static_cast<MeshRenderer&>(r);
      it.mesh = res.mesh(mr.meshRef());
      if (!it.mesh) return;
      it.model = mr.transform().localToWorld();
      fallback = defaultLit.get();
      break;
    }
    case RendererKind::Line:
    case RendererKind::Particles: {
      // Taken before appending, so the item's range covers just the indices this renderer adds.
      const auto first = static_cast<GLsizei>(streamIdx.size());
      if (r.kind() == RendererKind::Line) {
        appendLine(static_cast<LineRenderer&>(r), view);
        fallback = defaultLine.get();
      } else {
        appendParticles(static_cast<ParticleSystem&>(r), view);
        fallback = defaultParticle.get();
      }
      it.streamFirst = first;
      it.streamCount = static_cast<GLsizei>(streamIdx.size()) - first;
      if (it.streamCount == 0) return;
      it.unlitOverride = true;
      break;
    }
  }
  it.material = r.drawnMaterial() ? r.drawnMaterial() : fallback;
  if (!it.unlitOverride && hiddenByFog(it.bounds, *it.material, view.position)) return;
  it.pass = passOf(*it.material);
  chooseItemLights(it, false);
  items.push_back(it);
}

void GlRenderer::Impl::buildItems(const CameraView& view, const SceneLook& look) {
  // Comes first: hiddenByFog() reads what it sets while items are added.
  fogFor(view, look);
  items.clear();
  streamVerts.clear();
  streamIdx.clear();
  addBatchItems(view);
  for (Renderer* r : view.visible)
    if (!batcher.isBatched(r)) addRendererItem(*r, view);
  order.clear();
  // Materials numbered as they first come, so the order is the same run to run.
  materialRank.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    const auto seen = std::find(materialRank.begin(), materialRank.end(), it.material);
    // Rank has ten bits: materials past the 1024th share rank 1023, which affects only how draws
    // are grouped.
    const auto rank = static_cast<uint32_t>(std::min<ptrdiff_t>(seen - materialRank.begin(), 1023));
    if (seen == materialRank.end()) materialRank.push_back(it.material);
    // Program sits above material in the state bits: program 5 with rank 3 gives 5 * 1024 + 3 =
    // 5123, so opaque draws group by program first, then by material.
    const auto program =
        static_cast<uint32_t>(lightVariant(it.lightCount) * 2 + (it.spot && spotLight ? 1 : 0));
    order.emplace_back(
        sortKey(it.pass, it.material->renderQueue, it.distance, program << 10 | rank),
        static_cast<uint32_t>(i));
  }
  std::sort(order.begin(), order.end());  // ties keep the order items were made in
  if (!streamIdx.empty())
    res.fill(res.scene, streamVerts.data(), streamVerts.size() * sizeof(GpuVertex),
             streamIdx.data(), streamIdx.size() * 4);
}

}  // namespace engine::render
