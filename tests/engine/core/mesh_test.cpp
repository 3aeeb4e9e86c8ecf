/*
 * Builds boxes with MeshBuilder and checks the finished mesh: extents, winding and normals for a
 * single box, then triangle count, bounds and indices for two copies joined by merge.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/mesh_builder.hpp"

using namespace engine;

TEST(MeshBuilder, BoxFacesPointOutwardAndWindClockwise) {
  auto mesh = MeshBuilder().box({1, 2, 3}, {2, 4, 6}).build();
  ASSERT_EQ(mesh->triangleCount(), 12u);
  Bounds b = mesh->bounds();
  // The second argument of box is the full size, not the half extents: on x, 1 - 2/2 = 0 and 1 +
  // 2/2 = 2.
  EXPECT_EQ(b.min, Vec3(0, 0, 0));
  EXPECT_EQ(b.max, Vec3(2, 4, 6));
  for (size_t t = 0; t < mesh->triangleCount(); ++t) {
    const Vertex& a = mesh->vertices[mesh->indices[3 * t]];
    const Vertex& v1 = mesh->vertices[mesh->indices[3 * t + 1]];
    const Vertex& v2 = mesh->vertices[mesh->indices[3 * t + 2]];
    // Clockwise seen from outside in a left-handed space: cross(b-a, c-a) points out.
    Vec3 faceNormal = glm::cross(v1.position - a.position, v2.position - a.position);
    Vec3 centreToFace = (a.position + v1.position + v2.position) / 3.0f - b.center();
    EXPECT_GT(glm::dot(faceNormal, centreToFace), 0) << "triangle " << t;
    EXPECT_GT(glm::dot(a.normal, centreToFace), 0) << "triangle " << t;
  }
}

TEST(MeshBuilder, MergeMovesAndKeepsIndicesApart) {
  auto unit = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
  MeshBuilder m;
  m.merge(*unit, Mat4(1));
  m.merge(*unit, glm::translate(Mat4(1), Vec3(10, 0, 0)));
  auto merged = m.build();
  EXPECT_EQ(merged->triangleCount(), 24u);
  EXPECT_EQ(merged->bounds().max.x, 10.5f);
  // One box has 24 vertices, so its last index is 23; the second copy's indices must be shifted by
  // 24, giving 47.
  EXPECT_EQ(merged->indices.back(), 47u);
}
