// Procedural meshes: the level is built from these, there are no model files.
// Every builder appends to a MeshBuilder, so shapes merge into one mesh.
//
// Conventions: triangles wind clockwise seen from the front (left-handed
// space), uvs are in metres along each surface (a material's tiling sets how
// often its texture repeats), curved shapes have smooth normals (Gouraud),
// flat ones flat normals. setMaxEdge() splits long faces into a grid so that
// vertex lighting has vertices to light (walls, floors).
//
// Mesh assets by description: the "mesh" asset loader reads a one-line
// description ("box 2 3 0.2", "cylinder 0.3 1.2 12") or a .mesh file under
// assets/ with one command per line — see buildMeshFromText() for the
// commands. Threading: builders are plain data; use them on any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/mesh.hpp"

namespace engine {

class MeshBuilder {
 public:
  // Faces longer than `metres` are split into a grid (0: never split).
  MeshBuilder& setMaxEdge(float metres);
  float maxEdge() const { return mMaxEdge; }

  // An axis-aligned box centred at `center` with full extents `size`.
  MeshBuilder& box(const Vec3& center, const Vec3& size, const Color& color = Color::white());
  // A horizontal quad facing +y, centred at `center`, `size` = (x, z) extents.
  MeshBuilder& plane(const Vec3& center, const Vec2& size, const Color& color = Color::white());
  // a b c d go clockwise seen from the front; the normal follows.
  MeshBuilder& quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color);
  // An upright cylinder standing on `base` (the centre of its bottom), with caps.
  MeshBuilder& cylinder(const Vec3& base, float radius, float height, int segments = 12,
                        const Color& color = Color::white(), bool caps = true);
  MeshBuilder& sphere(const Vec3& center, float radius, int segments = 12,
                      const Color& color = Color::white());
  // An upright capsule standing on `base`, `height` tall overall (at least 2 x radius).
  MeshBuilder& capsule(const Vec3& base, float radius, float height, int segments = 12,
                       const Color& color = Color::white());
  // A solid flight of `steps` steps rising along +z: `base` is the middle of
  // the bottom front edge; `rise` and `run` are the whole flight's height and length.
  MeshBuilder& stairs(const Vec3& base, float width, float rise, float run, int steps,
                      const Color& color = Color::white());
  // Two posts and a lintel round an opening of `opening` (width, height)
  // whose bottom middle is `base`; members `frame` wide, `depth` deep (along z).
  MeshBuilder& doorFrame(const Vec3& base, const Vec2& opening, float depth, float frame,
                         const Color& color = Color::white());
  // A wall along x, `size` = (width, height), `thickness` along z, standing
  // on `base` (bottom middle), with a floor-level opening `opening` wide and
  // high whose middle is `openingX` from the wall's middle (no opening: width 0).
  MeshBuilder& wall(const Vec3& base, const Vec2& size, float thickness,
                    const Vec2& opening = Vec2(0), float openingX = 0,
                    const Color& color = Color::white());
  // A prism: the polygon (x, z points, either winding, may be concave)
  // extruded from y = `bottom` up by `height`, with caps.
  MeshBuilder& extrude(const std::vector<Vec2>& polygon, float bottom, float height,
                       const Color& color = Color::white(), bool caps = true);
  // Appends another mesh moved by `transform`.
  MeshBuilder& merge(const Mesh& other, const Mat4& transform);
  // Many meshes, each moved by its transform, into one (static batches).
  static std::shared_ptr<Mesh> mergeAll(const std::vector<std::pair<const Mesh*, Mat4>>& parts);

  std::shared_ptr<Mesh> build() const;
  Mesh& data() { return mMesh; }

 private:
  uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Color& c);
  // A triangle wound so that its face points along `outward`.
  void triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward);
  // Rings round the y axis through a profile of (radius, y) points with their
  // (radial, y) normals: cylinders, spheres, capsules.
  void lathe(const Vec3& base, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals,
             int segments, const Color& color);
  void disc(const Vec3& center, float radius, int segments, bool up, const Color& color);

  Mesh mMesh;
  float mMaxEdge = 0;
};

// Builds a mesh from text: commands separated by newlines or ';', lines
// starting with '#' are comments. Lengths in metres; [..] are optional:
//   box SX SY SZ [CX CY CZ]                 plane SX SZ [CX CY CZ]
//   cylinder R H [SEGMENTS] [CX CY CZ]      sphere R [SEGMENTS] [CX CY CZ]
//   capsule R H [SEGMENTS] [CX CY CZ]       stairs WIDTH RISE RUN STEPS [CX CY CZ]
//   doorframe WIDTH HEIGHT DEPTH FRAME [CX CY CZ]
//   wall WIDTH HEIGHT THICKNESS [DOORW DOORH DOORX] [CX CY CZ]
//   extrude BOTTOM HEIGHT X0 Z0 X1 Z1 X2 Z2 ...
//   color #rrggbb        (for the commands after it; default white)
//   tessellate METRES    (split faces longer than this; default 1, 0 never)
// (C.. is the shape's base or centre, as its builder takes it.) Null and
// `error` ("line 3: expected ...") on bad input.
std::shared_ptr<Mesh> buildMeshFromText(std::string_view text, std::string& error);

}  // namespace engine
