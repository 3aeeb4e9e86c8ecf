// Mesh: triangle geometry on the CPU, shared by the renderer (which uploads
// it), the physics (mesh colliders) and the navigation bake. No GL here.
// MeshFilter: the component that gives an object its mesh.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color = Color::white();  // per-vertex tint (the vertex-lit look)
};

struct Bounds {
  Vec3 min{0}, max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  void encapsulate(const Vec3& p);
  bool contains(const Vec3& p) const;
};

class Mesh : public Asset {
 public:
  static constexpr std::string_view kKind = "mesh";
  std::string_view assetKind() const override { return kKind; }

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from the front

  size_t triangleCount() const { return indices.size() / 3; }
  Bounds bounds() const;
  // Bumped by whoever edits the arrays, so GPU copies know to refresh.
  uint32_t version = 0;
  void touch() { ++version; }
};

class MeshFilter : public Component {
 public:
  AssetRef<Mesh> mesh;
  static void bind(ClassBuilder<MeshFilter>& b);
};

}  // namespace engine
