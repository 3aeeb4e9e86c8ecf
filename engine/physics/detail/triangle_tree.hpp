// Internal to engine/physics: a bounding-volume tree over a mesh collider's
// triangles for our own queries (rays nearest first with pruning, sphere
// overlaps). Bullet keeps its own tree for collisions; its ray walk visits
// every box along the whole ray, which made level rays several times dearer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::physics {

class TriangleTree {
 public:
  // `vertices` holds x y z per vertex, `indices` three per triangle. Long
  // triangles (a level's floor slab) are cut into pieces no longer than
  // kMaxEdge first: one huge box would otherwise make every branch huge.
  static constexpr float kMaxEdge = 2.0f;
  void build(const std::vector<float>& vertices, const std::vector<int>& indices);

  // The nearest front-face hit within maxT (mesh space, unit direction).
  bool ray(const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) const;
  bool overlapsSphere(const Vec3& c, float r) const;
  size_t pieceCount() const { return mPieces.size(); }

 private:
  struct Node {
    Vec3 lo, hi;
    uint32_t first = 0;  // leaf: first entry in mOrder; inner: index of the second child
    uint32_t count = 0;  // leaf: triangles; 0 for an inner node (first child follows it)
  };
  struct Piece {
    Vec3 a, b, c;
  };
  uint32_t buildNode(uint32_t begin, uint32_t end, std::vector<Vec3>& centres);
  void cut(const Piece& p, int depth);

  std::vector<Piece> mPieces;
  std::vector<Node> mNodes;
  std::vector<uint32_t> mOrder;  // piece numbers; each leaf owns a run of them
};

}  // namespace engine::physics
