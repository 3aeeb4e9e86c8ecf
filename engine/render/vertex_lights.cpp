/*
 * Works out the light that lamps add at mesh vertices and tracks which lamps hold still enough for
 * baking. packLight() flattens a light into the form that the lighting functions read and that
 * LightHistory compares between updates. lightReach() is a cheaper estimate for a whole box,
 * leaving out the spot cone and the surface normal.
 */
#include "engine/render/vertex_lights.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/render/light.hpp"

namespace engine::render {

VertexLight packLight(const Light& l) {
  const Transform& t = l.transform();
  const float kind = l.type == LightType::Point ? 0.0f : l.type == LightType::Spot ? 1.0f : 2.0f;
  VertexLight v;
  v.pos = Vec4(t.position(), kind);
  // The least range of 0.01 keeps the squared range, a divisor in vertexLight() and lightReach(),
  // above zero.
  v.color = Vec4(Vec3(l.color.r, l.color.g, l.color.b) * l.intensity, std::max(l.range, 0.01f));
  v.dir = Vec4(glm::normalize(t.forward()),
               std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad));
  return v;
}

namespace {

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

Vec3 vertexLight(const VertexLight& l, const Vec3& p, const Vec3& n) {
  Vec3 L;
  float att = 1;
  if (l.pos.w > 1.5f) {
    L = -Vec3(l.dir);
  } else {
    const Vec3 d = Vec3(l.pos) - p;
    const float dist2 = std::max(glm::dot(d, d), 1e-6f);
    const float r2 = l.color.w * l.color.w;
    if (dist2 >= r2) return Vec3(0);
    L = d / std::sqrt(dist2);
    // Squared, this falls smoothly to zero at the range, so the early return leaves no visible
    // edge: at half the range it is (1 - 0.25)², about 0.56.
    const float k = std::clamp(1 - dist2 / r2, 0.0f, 1.0f);
    att = k * k;
    if (l.pos.w > 0.5f) {
      const float outer = l.dir.w;
      // Fades in over the outer 30% of the cosine span: with `outer` at 0.5, dark up to 0.5 and
      // full from 0.65. packLight() keeps the half cone at 0.5 degrees or more, so the span is
      // never zero.
      att *= smoothstep(outer, outer + (1 - outer) * 0.3f, glm::dot(-L, Vec3(l.dir)));
    }
  }
  return Vec3(l.color) * (std::max(glm::dot(n, L), 0.0f) * att);
}

float lightReach(const VertexLight& l, const Bounds& b) {
  const float strength = std::max({l.color.r, l.color.g, l.color.b});
  // The large base ranks directional lights ahead of local ones of ordinary strength, and the
  // added strength orders them among themselves.
  if (l.pos.w > 1.5f) return 1e6f + strength;
  const Vec3 p(l.pos);
  const Vec3 nearest = glm::clamp(p, b.min, b.max);
  const float d2 = glm::dot(nearest - p, nearest - p), r2 = l.color.w * l.color.w;
  if (d2 >= r2) return 0;
  return strength * (1 - d2 / r2);
}

void bakeVertexLights(const Mesh& mesh, const std::vector<VertexLight>& lights,
                      std::vector<Vec3>& out) {
  out.assign(mesh.vertices.size(), Vec3(0));
  for (const VertexLight& l : lights) {
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const Vertex& v = mesh.vertices[i];
      out[i] += vertexLight(l, v.position, v.normal);
    }
  }
}

void LightHistory::update(const std::vector<Light*>& lights) {
  ++mUpdate;
  for (const Light* l : lights) {
    const VertexLight now = packLight(*l);
    auto [it, added] = mLights.try_emplace(l);
    Record& r = it->second;
    // Missing from the last update: switched off and on again since.
    const bool back = !added && r.seenAt + 1 < mUpdate;
    r.seenAt = mUpdate;
    if (added) {
      r.seen = now;
      continue;
    }
    // A light that returns unchanged still counts as a change, because its baked share came and
    // went.
    if (now == r.seen && !back) continue;
    if (now.pos != r.seen.pos || now.dir != r.seen.dir)
      r.moved = true;
    else if (r.changed && mUpdate - r.changedAt < kRestlessFrames)
      r.restless = true;
    // Changes at updates 10 and 129 are 119 apart and make a light restless; at 10 and 130 they do
    // not. `moved` also covers kind and cone angle, which share those vectors, and both marks last
    // until the record is erased.
    r.changed = true;
    r.changedAt = mUpdate;
    r.seen = now;
  }
  // Off for a while: gone (or off for good); a light that comes back after
  // that is new again.
  std::erase_if(mLights,
                [this](const auto& e) { return mUpdate - e.second.seenAt > kRestlessFrames; });
}

// The pointer serves only as a key and is not dereferenced. A light that update() has not recorded
// gives false.
bool LightHistory::bakeable(const Light* light) const {
  auto it = mLights.find(light);
  return it != mLights.end() && !it->second.moved && !it->second.restless;
}

}  // namespace engine::render
