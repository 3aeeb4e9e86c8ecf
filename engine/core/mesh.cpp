/*
 * Computes the box around a set of points or a mesh's vertices, and registers the mesh component
 * with its one field.
 */
#include "engine/core/mesh.hpp"

#include <algorithm>

namespace engine {

void Bounds::encapsulate(const Vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

bool Bounds::contains(const Vec3& p) const {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
         p.z <= max.z;
}

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  // Starting at the first vertex keeps the origin out of the box when the mesh lies elsewhere.
  Bounds b{vertices[0].position, vertices[0].position};
  for (const Vertex& v : vertices) b.encapsulate(v.position);
  return b;
}

void MeshFilter::bind(ClassBuilder<MeshFilter>& b) { b.field("mesh", &MeshFilter::mesh); }
GH_REGISTER_COMPONENT(MeshFilter);

}  // namespace engine
