// Procedural meshes: the level is built from these, there are no model files.
// Every builder appends to a MeshBuilder, so shapes merge into one mesh.
#pragma once

#include <memory>

#include "engine/core/mesh.hpp"

namespace engine {

class MeshBuilder {
 public:
  // An axis-aligned box centred at `center` with full extents `size`.
  MeshBuilder& box(const Vec3& center, const Vec3& size, const Color& color = Color::white());
  // A horizontal quad facing +y, centred at `center`, `size` = (x, z) extents.
  MeshBuilder& plane(const Vec3& center, const Vec2& size, const Color& color = Color::white());
  // Appends another mesh moved by `transform`.
  MeshBuilder& merge(const Mesh& other, const Mat4& transform);
  MeshBuilder& quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color);

  std::shared_ptr<Mesh> build() const;
  Mesh& data() { return mMesh; }

 private:
  Mesh mMesh;
};

}  // namespace engine
