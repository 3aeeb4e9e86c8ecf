#include <gtest/gtest.h>

#include <functional>

#include "engine/core/mesh_builder.hpp"

using namespace engine;

namespace {

// Volume by the divergence theorem: positive when every face winds
// clockwise seen from outside (cross(b - a, c - a) points out), and equal to
// the solid's volume when the surface is closed.
double volume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::dvec3 a(m.vertices[m.indices[i]].position), b(m.vertices[m.indices[i + 1]].position),
        c(m.vertices[m.indices[i + 2]].position);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

struct ShapeCase {
  const char* name;
  std::function<void(MeshBuilder&)> build;
  double expectedVolume;
  double tolerance;
};

// A regular n-gon of circumradius r has area n/2 r^2 sin(2 pi / n).
double ngonArea(int n, double r) { return n / 2.0 * r * r * std::sin(2 * 3.14159265358979 / n); }

class ClosedShape : public testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(ClosedShape, EnclosesItsVolumeWithFacesAndNormalsOutward) {
  MeshBuilder b;
  GetParam().build(b);
  auto mesh = b.build();
  ASSERT_GT(mesh->triangleCount(), 0u);
  EXPECT_NEAR(volume(*mesh), GetParam().expectedVolume, GetParam().tolerance);
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const Vertex &a = mesh->vertices[mesh->indices[i]], &v1 = mesh->vertices[mesh->indices[i + 1]],
                 &v2 = mesh->vertices[mesh->indices[i + 2]];
    const Vec3 face = glm::cross(v1.position - a.position, v2.position - a.position);
    if (glm::length(face) < 1e-9f) continue;
    // Smooth normals lean, but never against their face.
    EXPECT_GT(glm::dot(face, a.normal + v1.normal + v2.normal), 0) << "triangle " << i / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builders, ClosedShape,
    testing::Values(
        ShapeCase{"Box",
                  [](MeshBuilder& b) {
                    b.box({1, 2, 3}, {2, 3, 4});
                  },
                  24, 1e-4},
        ShapeCase{"TessellatedBox",
                  [](MeshBuilder& b) {
                    b.setMaxEdge(0.5f).box({0, 0, 0}, {2, 3, 4});
                  },
                  24, 1e-4},
        // A 16-sided prism, not a true cylinder: n/2 r^2 sin(2pi/n) h.
        ShapeCase{"Cylinder",
                  [](MeshBuilder& b) {
                    b.cylinder({0, 0, 0}, 0.5f, 2, 16);
                  },
                  ngonArea(16, 0.5) * 2, 1e-4},
        ShapeCase{"Sphere",
                  [](MeshBuilder& b) {
                    b.sphere({0, 1, 0}, 1, 32);
                  },
                  4.18879, 0.1},
        // Cylinder of 1.2 m plus a ball of r = 0.3: pi r^2 1.2 + 4/3 pi r^3, within the faceting.
        ShapeCase{"Capsule",
                  [](MeshBuilder& b) {
                    b.capsule({0, 0, 0}, 0.3f, 1.8f, 32);
                  },
                  0.452389, 0.02},
        // Steps of 0.25 x 0.5 x 2 with heights 0.25, 0.5, 0.75, 1: (0.25+0.5+0.75+1) x 0.5 x 2.
        ShapeCase{"Stairs",
                  [](MeshBuilder& b) {
                    b.stairs({0, 0, 0}, 2, 1, 2, 4);
                  },
                  2.5, 1e-4},
        // Two posts 0.1 x 2 x 0.2 and a lintel 1.2 x 0.1 x 0.2.
        ShapeCase{"DoorFrame",
                  [](MeshBuilder& b) {
                    b.doorFrame({0, 0, 0}, {1, 2}, 0.2f, 0.1f);
                  },
                  2 * 0.04 + 0.024, 1e-4},
        // 6 x 3 x 0.2 less a 1 x 2.1 opening.
        ShapeCase{"WallWithDoor",
                  [](MeshBuilder& b) {
                    b.wall({0, 0, 0}, {6, 3}, 0.2f, {1, 2.1f}, 1.5f);
                  },
                  (18 - 2.1) * 0.2, 1e-4},
        // An L of area 3 (a 2 x 2 square less a 1 x 1 corner), 2 high, given clockwise.
        ShapeCase{"ExtrudedConcaveL",
                  [](MeshBuilder& b) {
                    b.extrude({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, 0, 2);
                  },
                  6, 1e-4}),
    [](const testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

TEST(MeshBuilder, MaxEdgeSplitsFacesIntoAGridWithMetreUvs) {
  auto flat = MeshBuilder().plane({0, 0, 0}, {4, 2}).build();
  auto split = MeshBuilder().setMaxEdge(1).plane({0, 0, 0}, {4, 2}).build();
  EXPECT_EQ(flat->triangleCount(), 2u);
  EXPECT_EQ(split->triangleCount(), 4u * 2 * 2);  // 4 x 2 cells of two triangles
  EXPECT_EQ(split->bounds().min, flat->bounds().min);
  EXPECT_EQ(split->bounds().max, flat->bounds().max);
  float maxU = 0, maxV = 0;
  for (const Vertex& v : split->vertices)
    maxU = std::max(maxU, v.uv.x), maxV = std::max(maxV, v.uv.y);
  EXPECT_FLOAT_EQ(std::max(maxU, maxV), 4);
  EXPECT_FLOAT_EQ(std::min(maxU, maxV), 2);
}

TEST(MeshBuilder, MergeAllPutsEveryPartWhereItsTransformSays) {
  auto unit = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
  Mat4 moved(1);
  moved[3] = Vec4(0, 5, 0, 1);
  auto merged = MeshBuilder::mergeAll({{unit.get(), Mat4(1)}, {unit.get(), moved}});
  EXPECT_EQ(merged->triangleCount(), 24u);
  EXPECT_FLOAT_EQ(merged->bounds().max.y, 5.5f);
}

TEST(MeshText, BuildsShapesWithColoursAndCentres) {
  std::string error;
  auto m = buildMeshFromText(
      "# a lamp post\ncolor #ff0000\ncylinder 0.05 3 8\ncolor #00ff00; sphere 0.2 8 0 3 0", error);
  ASSERT_TRUE(m) << error;
  EXPECT_NEAR(m->bounds().max.y, 3.2f, 1e-4);
  EXPECT_EQ(m->vertices.front().color, Color::rgba(1, 0, 0));
  EXPECT_EQ(m->vertices.back().color, Color::rgba(0, 1, 0));
}

struct BadText {
  const char* text;
  const char* mention;
};
class MeshTextRefuses : public testing::TestWithParam<BadText> {};

TEST_P(MeshTextRefuses, NamingTheLineAndWhatWasExpected) {
  std::string error;
  EXPECT_FALSE(buildMeshFromText(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().mention), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MeshTextRefuses,
    testing::Values(BadText{"box 1 2", "line 1 (box): expected box SX SY SZ"},
                    BadText{"box 1 1 1\nteapot 3", "line 2 (teapot): expected a shape"},
                    BadText{"box 1 x 1", "expected numbers, got \"x\""},
                    BadText{"box 1 -1 1", "sizes above 0"},
                    BadText{"color red", "expected color #rrggbb"},
                    BadText{"sphere 1 1000", "3 to 64 segments"},
                    BadText{"# nothing\n", "at least one shape"}),
    [](const testing::TestParamInfo<BadText>& i) { return "case" + std::to_string(i.index); });
