#include "engine/core/mesh_builder.hpp"

namespace engine {

MeshBuilder& MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                               const Color& color) {
  // a b c d go clockwise seen from the front; the normal follows (left-handed).
  Vec3 n = glm::normalize(glm::cross(b - a, d - a));
  auto base = static_cast<uint32_t>(mMesh.vertices.size());
  float uLen = glm::length(b - a), vLen = glm::length(d - a);
  mMesh.vertices.push_back({a, n, {0, 0}, color});
  mMesh.vertices.push_back({b, n, {uLen, 0}, color});
  mMesh.vertices.push_back({c, n, {uLen, vLen}, color});
  mMesh.vertices.push_back({d, n, {0, vLen}, color});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mMesh.indices.push_back(base + i);
  return *this;
}

MeshBuilder& MeshBuilder::box(const Vec3& c, const Vec3& size, const Color& color) {
  Vec3 h = size * 0.5f;
  auto p = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
  quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), color);      // top (+y)
  quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), color);  // bottom (-y)
  quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), color);  // front (-z)
  quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), color);      // back (+z)
  quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), color);  // left (-x)
  quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), color);      // right (+x)
  return *this;
}

MeshBuilder& MeshBuilder::plane(const Vec3& c, const Vec2& size, const Color& color) {
  Vec3 hx{size.x * 0.5f, 0, 0}, hz{0, 0, size.y * 0.5f};
  return quad(c - hx - hz, c - hx + hz, c + hx + hz, c + hx - hz, color);
}

MeshBuilder& MeshBuilder::merge(const Mesh& other, const Mat4& transform) {
  auto base = static_cast<uint32_t>(mMesh.vertices.size());
  Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
  for (Vertex v : other.vertices) {
    v.position = Vec3(transform * Vec4(v.position, 1));
    v.normal = glm::normalize(normalMatrix * v.normal);
    mMesh.vertices.push_back(v);
  }
  for (uint32_t i : other.indices) mMesh.indices.push_back(base + i);
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::build() const { return std::make_shared<Mesh>(mMesh); }

}  // namespace engine
