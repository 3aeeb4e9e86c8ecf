/*
 * Builds triangle meshes from simple shapes, either through chained calls or from a short text.
 * Every shape appends to the one mesh inside the builder, and build() hands out a copy. Flat
 * shapes end in quad(), round ones in lathe() and disc(), and both paths keep triangles clockwise
 * seen from outside. The maximum edge length is builder state that affects only shapes added after
 * it is set. The text parser drives the same builder line by line, and the loader at the end
 * offers it to the asset library as the "mesh" kind.
 */
#include "engine/core/mesh_builder.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/asset.hpp"

namespace engine {

// 0 turns splitting off, and negative values count as 0. It takes effect in quad() and along the
// side of cylinder(); discs, spheres, capsules and the caps of extrude() ignore it.
MeshBuilder& MeshBuilder::setMaxEdge(float metres) {
  mMaxEdge = std::max(metres, 0.0f);
  return *this;
}

uint32_t MeshBuilder::vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Color& c) {
  mMesh.vertices.push_back({p, n, uv, c});
  return static_cast<uint32_t>(mMesh.vertices.size() - 1);
}

// Callers may pass the corners in either order, as `outward` decides the winding. It needs only
// the right general direction, not unit length. The vertices must already be in the mesh.
void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
  const Vec3& pa = mMesh.vertices[a].position;
  const Vec3 face = glm::cross(mMesh.vertices[b].position - pa, mMesh.vertices[c].position - pa);
  // Clockwise from the front in a left-handed space: cross(b - a, c - a) points out.
  if (glm::dot(face, outward) < 0) std::swap(b, c);
  mMesh.indices.insert(mMesh.indices.end(), {a, b, c});
}

// The normal comes from a, b and d alone, so c should lie in their plane. The uvs are lengths in
// metres, which keeps a texture at the same scale on large and small quads.
MeshBuilder& MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                               const Color& color) {
  // a b c d go clockwise seen from the front; the normal follows (left-handed).
  const Vec3 n = glm::normalize(glm::cross(b - a, d - a));
  const auto base = static_cast<uint32_t>(mMesh.vertices.size());
  const float uLen = glm::length(b - a), vLen = glm::length(d - a);
  // The small slack stops rounding from adding a strip: an edge of 3.00001 with a limit of 1 still
  // gives 3 pieces. An edge of 2.5 gives 3 pieces of 0.83.
  const int nu =
      mMaxEdge > 0 ? std::max(1, static_cast<int>(std::ceil(uLen / mMaxEdge - 1e-4f))) : 1;
  const int nv =
      mMaxEdge > 0 ? std::max(1, static_cast<int>(std::ceil(vLen / mMaxEdge - 1e-4f))) : 1;
  if (nu == 1 && nv == 1) {
    mMesh.vertices.push_back({a, n, {0, 0}, color});
    mMesh.vertices.push_back({b, n, {uLen, 0}, color});
    mMesh.vertices.push_back({c, n, {uLen, vLen}, color});
    mMesh.vertices.push_back({d, n, {0, vLen}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mMesh.indices.push_back(base + i);
    return *this;
  }
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const float s = static_cast<float>(i) / nu, t = static_cast<float>(j) / nv;
      // Bilinear over the four corners (a at s=t=0, b at s=1, d at t=1).
      const Vec3 p = (a * (1 - s) + b * s) * (1 - t) + (d * (1 - s) + c * s) * t;
      mMesh.vertices.push_back({p, n, {uLen * s, vLen * t}, color});
    }
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // Each row holds nu + 1 vertices. With nu = 2, the cell at j = 1, i = 0 has v0 = 3, v1 = 4,
      // v3 = 6 and v2 = 7, counted from base. Neighbouring cells share their vertices.
      const uint32_t v0 = base + static_cast<uint32_t>(j * (nu + 1) + i);
      const uint32_t v1 = v0 + 1, v3 = v0 + static_cast<uint32_t>(nu + 1), v2 = v3 + 1;
      mMesh.indices.insert(mMesh.indices.end(), {v0, v1, v2, v0, v2, v3});
    }
  return *this;
}

// `c` is the middle and `size` the full extent. The faces share no vertices, because each corner
// needs a separate normal per face for hard edges: 24 vertices when nothing is split.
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

// A single face looking up, with no underside; size.y runs along z.
MeshBuilder& MeshBuilder::plane(const Vec3& c, const Vec2& size, const Color& color) {
  Vec3 hx{size.x * 0.5f, 0, 0}, hz{0, 0, size.y * 0.5f};
  return quad(c - hx - hz, c - hx + hz, c + hx + hz, c + hx - hz, color);
}

// Turns a profile around the vertical axis through `base`. In each profile point x is the radius
// and y the height above base. `normals` runs parallel to `profile` and needs an entry for every
// point, with x pointing away from the axis and y up.
void MeshBuilder::lathe(const Vec3& base, const std::vector<Vec2>& profile,
                        const std::vector<Vec2>& normals, int segments, const Color& color) {
  segments = std::max(segments, 3);
  const auto first = static_cast<uint32_t>(mMesh.vertices.size());
  const auto ring = static_cast<uint32_t>(segments + 1);  // the seam repeats for its uvs
  float along = 0;
  for (size_t k = 0; k < profile.size(); ++k) {
    if (k > 0) along += glm::length(profile[k] - profile[k - 1]);
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / segments;
      const Vec3 radial{std::cos(a), 0, std::sin(a)};
      const Vec3 p = base + radial * profile[k].x + Vec3(0, profile[k].y, 0);
      const Vec3 n = glm::normalize(radial * normals[k].x + Vec3(0, normals[k].y, 0));
      // Every ring takes u from the widest radius, so a column of vertices keeps the same u from
      // end to end. With a widest radius of 0.5 the repeated seam vertex gets u = 3.14, while the
      // first one has 0.
      const float maxR = std::max_element(profile.begin(), profile.end(), [](Vec2 l, Vec2 r) {
                           return l.x < r.x;
                         })->x;
      vertex(p, n, {maxR * a, along}, color);
    }
  }
  for (uint32_t k = 0; k + 1 < profile.size(); ++k)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t v0 = first + k * ring + s, v1 = v0 + 1, v2 = v0 + ring, v3 = v2 + 1;
      // The normals of two opposite corners give the outward side, so the winding comes out right
      // whether the profile runs upwards or downwards.
      const Vec3 out = mMesh.vertices[v0].normal + mMesh.vertices[v3].normal;
      // Degenerate triangles at a pole (radius 0) are skipped.
      if (profile[k].x > 1e-6f) triangle(v0, v1, v3, out);
      // This triangle has its ring edge on ring k + 1, the one before it on ring k. A cell that
      // touches a pole therefore keeps one of its two triangles.
      if (profile[k + 1].x > 1e-6f) triangle(v0, v3, v2, out);
    }
}

// The rim gets its own vertices even where it meets a cylinder's side, since the normals differ
// there. The uvs are offsets from the centre, so no seam copy is needed and the modulo below
// closes the fan.
void MeshBuilder::disc(const Vec3& center, float radius, int segments, bool up,
                       const Color& color) {
  segments = std::max(segments, 3);
  const Vec3 n = up ? kUp : -kUp;
  const uint32_t mid = vertex(center, n, {0, 0}, color);
  const auto first = static_cast<uint32_t>(mMesh.vertices.size());
  for (int s = 0; s < segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / segments;
    const Vec2 xz{std::cos(a) * radius, std::sin(a) * radius};
    vertex(center + Vec3(xz.x, 0, xz.y), n, xz, color);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    triangle(mid, first + s, first + (s + 1) % static_cast<uint32_t>(segments), n);
}

// `base` is the middle of the bottom, not of the volume. With a height of 2.5, a limit of 1 and 12
// segments there are 3 rows, so 4 rings of 13 vertices, plus 13 for each cap: 78 in all.
MeshBuilder& MeshBuilder::cylinder(const Vec3& base, float radius, float height, int segments,
                                   const Color& color, bool caps) {
  // Side rings every mMaxEdge of height, so lamps light it along its length.
  const int rows =
      mMaxEdge > 0 ? std::max(1, static_cast<int>(std::ceil(height / mMaxEdge - 1e-4f))) : 1;
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rows; ++r) {
    profile.push_back({radius, height * static_cast<float>(r) / rows});
    normals.push_back({1, 0});
  }
  lathe(base, profile, normals, segments, color);
  if (caps) {
    disc(base, radius, segments, false, color);
    disc(base + Vec3(0, height, 0), radius, segments, true, color);
  }
  return *this;
}

MeshBuilder& MeshBuilder::sphere(const Vec3& center, float radius, int segments,
                                 const Color& color) {
  const int rings = std::max(2, segments / 2);
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    // The angle climbs from the bottom pole to the top one. With 12 segments there are 6 bands of
    // 30 degrees, and the unit vector at each angle serves as both the normal and the direction of
    // the profile point.
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / rings;
    normals.push_back({std::cos(a), std::sin(a)});
    profile.push_back(normals.back() * radius);
    // The cosine of a float half pi is not exactly 0. Setting the radius to 0 makes the pole
    // vertices coincide and lets lathe() recognise the pole.
    if (r == 0 || r == rings) profile.back().x = 0;
  }
  lathe(center, profile, normals, segments, color);
  return *this;
}

// `height` is the full length from pole to pole, measured up from `base`. It is raised to two
// radii when smaller, which gives a sphere: radius 0.75 with height 1 becomes 1.5 high.
MeshBuilder& MeshBuilder::capsule(const Vec3& base, float radius, float height, int segments,
                                  const Color& color) {
  height = std::max(height, 2 * radius);
  const int quarter = std::max(2, segments / 4);
  std::vector<Vec2> profile, normals;
  auto cap = [&](float centreY, float from, float to) {
    for (int r = 0; r <= quarter; ++r) {
      const float a = from + (to - from) * static_cast<float>(r) / quarter;
      const Vec2 n{std::cos(a), std::sin(a)};
      normals.push_back(n);
      profile.push_back({n.x * radius, centreY + n.y * radius});
      if (std::abs(n.x) < 1e-5f) profile.back().x = 0;
    }
  };
  cap(radius, -kPi / 2, 0);          // bottom hemisphere, pole to equator
  // Both calls add an equator ring, and the band lathe() puts between these two rings is the
  // straight side. It stays a single band whatever the maximum edge.
  cap(height - radius, 0, kPi / 2);  // top hemisphere, equator to pole
  lathe(base, profile, normals, segments, color);
  return *this;
}

// The steps climb towards +z, and `base` is the middle of the front edge at the bottom.
MeshBuilder& MeshBuilder::stairs(const Vec3& base, float width, float rise, float run, int steps,
                                 const Color& color) {
  steps = std::max(steps, 1);
  const float h = rise / static_cast<float>(steps), d = run / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    // Each box reaches from the base up to its tread, so the stairs are solid underneath. For rise
    // 1, run 2 and 4 steps, box i = 2 is 0.75 high and centred at y 0.375, z 1.25.
    const float top = h * static_cast<float>(i + 1);
    box(base + Vec3(0, top / 2, d * (static_cast<float>(i) + 0.5f)), {width, top, d}, color);
  }
  return *this;
}

// The frame lies outside the opening, which keeps its full size. For an opening of 1 by 2 and a
// frame of 0.1, the posts stand at x = -0.55 and 0.55, and the lintel is 1.2 wide, centred at y
// 2.05.
MeshBuilder& MeshBuilder::doorFrame(const Vec3& base, const Vec2& opening, float depth, float frame,
                                    const Color& color) {
  const float w = opening.x, h = opening.y;
  box(base + Vec3(-(w + frame) / 2, h / 2, 0), {frame, h, depth}, color);
  box(base + Vec3((w + frame) / 2, h / 2, 0), {frame, h, depth}, color);
  box(base + Vec3(0, h + frame / 2, 0), {w + 2 * frame, frame, depth}, color);
  return *this;
}

// The opening starts at the floor, and openingX is its middle measured from the middle of the
// wall. A wall of 4 by 3 with an opening of 1 by 2 at 0.5 becomes a left piece 2 wide, a right
// piece 1 wide and a lintel 1 by 1 centred at y 2.5.
MeshBuilder& MeshBuilder::wall(const Vec3& base, const Vec2& size, float thickness,
                               const Vec2& opening, float openingX, const Color& color) {
  const float W = size.x, H = size.y;
  if (opening.x <= 0 || opening.y <= 0)
    return box(base + Vec3(0, H / 2, 0), {W, H, thickness}, color);
  const float ow = std::min(opening.x, W), oh = std::min(opening.y, H);
  const float left = -W / 2, right = W / 2;
  // An opening that runs past the end of the wall is cut off there, not moved inwards: width 1 at
  // openingX = 2 in a wall of 4 leaves a gap from 1.5 to 2.
  const float o0 = std::clamp(openingX - ow / 2, left, right),
              o1 = std::clamp(openingX + ow / 2, left, right);
  if (o0 > left) box(base + Vec3((left + o0) / 2, H / 2, 0), {o0 - left, H, thickness}, color);
  if (o1 < right) box(base + Vec3((o1 + right) / 2, H / 2, 0), {right - o1, H, thickness}, color);
  if (oh < H) box(base + Vec3((o0 + o1) / 2, (oh + H) / 2, 0), {o1 - o0, H - oh, thickness}, color);
  return *this;
}

namespace {

// Positive for counter-clockwise points with x to the right and z up the page: the square (0,0)
// (1,0) (1,1) (0,1) gives +1.
float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a * 0.5f;
}

// Works for either winding. A point on an edge counts as inside, so a vertex that touches a
// candidate ear blocks it.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto side = [](Vec2 p1, Vec2 p2, Vec2 p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
  };
  const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon (counter-clockwise in x, z): index triples.
std::vector<std::array<size_t, 3>> triangulate(const std::vector<Vec2>& poly) {
  std::vector<std::array<size_t, 3>> out;
  std::vector<size_t> idx(poly.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i],
                   c = idx[(i + 1) % idx.size()];
      const Vec2 ab = poly[b] - poly[a], bc = poly[c] - poly[b];
      // A straight corner, where the cross product is 0, is passed over too. Skipped corners get
      // another chance after each clip, because the search starts again from the first.
      if (ab.x * bc.y - ab.y * bc.x <= 0) continue;  // reflex corner
      bool inside = false;
      for (size_t k : idx)
        if (k != a && k != b && k != c && inTriangle(poly[k], poly[a], poly[b], poly[c]))
          inside = true;
      if (inside) continue;
      // For the unit square the first ear is {3, 0, 1}, and the remaining {1, 2, 3} is added after
      // the loop.
      out.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: what is left stays open
  }
  if (idx.size() == 3) out.push_back({idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

// Points are (x, z) pairs in either winding, and the last joins up with the first. Fewer than
// three add nothing.
MeshBuilder& MeshBuilder::extrude(const std::vector<Vec2>& polygon, float bottom, float height,
                                  const Color& color, bool caps) {
  if (polygon.size() < 3) return *this;
  std::vector<Vec2> poly = polygon;
  if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());  // counter-clockwise in x, z
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const Vec3 a0{a.x, bottom, a.y}, b0{b.x, bottom, b.y};
    const Vec3 up{0, height, 0};
    // Counter-clockwise in (x, z) seen from above: the outside is to the edge's right.
    const Vec3 outward{b.y - a.y, 0, -(b.x - a.x)};
    // quad() takes its corners clockwise seen from the front: pick the order facing out.
    const Vec3 n = glm::cross(up, b0 - a0);
    if (glm::dot(n, outward) >= 0)
      quad(a0, a0 + up, b0 + up, b0, color);
    else
      quad(b0, b0 + up, a0 + up, a0, color);
  }
  if (caps) {
    const auto tris = triangulate(poly);
    // Both caps use the same index triples; triangle() turns the winding of one of them to suit
    // its normal. They have their own vertices because the walls' normals are horizontal.
    for (int side = 0; side < 2; ++side) {
      const float y = side ? bottom + height : bottom;
      const Vec3 n = side ? kUp : -kUp;
      const auto first = static_cast<uint32_t>(mMesh.vertices.size());
      for (const Vec2& p : poly) vertex({p.x, y, p.y}, n, p, color);
      for (const auto& t : tris)
        triangle(first + static_cast<uint32_t>(t[0]), first + static_cast<uint32_t>(t[1]),
                 first + static_cast<uint32_t>(t[2]), n);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::merge(const Mesh& other, const Mat4& transform) {
  auto base = static_cast<uint32_t>(mMesh.vertices.size());
  // Normals need the inverse transpose to stay perpendicular under uneven scale. With x scaled by
  // 2, (0.707, 0.707, 0) becomes (0.447, 0.894, 0) after normalising. The transform must be
  // invertible, so no axis may be scaled to 0.
  Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
  for (Vertex v : other.vertices) {
    v.position = Vec3(transform * Vec4(v.position, 1));
    v.normal = glm::normalize(normalMatrix * v.normal);
    mMesh.vertices.push_back(v);
  }
  // The other mesh counts its indices from 0, so they shift by the number of vertices present
  // before the merge.
  for (uint32_t i : other.indices) mMesh.indices.push_back(base + i);
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::mergeAll(
    const std::vector<std::pair<const Mesh*, Mat4>>& parts) {
  MeshBuilder b;
  size_t verts = 0, idx = 0;
  // Totals come first so that the arrays are allocated once. The mesh pointers are dereferenced
  // unchecked and must not be null.
  for (auto& [m, t] : parts) verts += m->vertices.size(), idx += m->indices.size();
  b.mMesh.vertices.reserve(verts);
  b.mMesh.indices.reserve(idx);
  for (auto& [m, t] : parts) b.merge(*m, t);
  return b.build();
}

// Returns a copy, so the builder can go on adding shapes without changing meshes it has already
// handed out.
std::shared_ptr<Mesh> MeshBuilder::build() const { return std::make_shared<Mesh>(mMesh); }

// ---------------------------------------------------------------------------
// Text descriptions.

std::shared_ptr<Mesh> buildMeshFromText(std::string_view text, std::string& error) {
  // The first bad statement ends the parse with null and a message in `error`; no partial mesh
  // comes back. Colour and edge limit carry over from one statement to the next, starting at white
  // and 1 metre.
  MeshBuilder b;
  b.setMaxEdge(1);
  Color color = Color::white();
  int lineNo = 1;
  size_t pos = 0;
  bool any = false;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\n;", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Taken before the count moves on, since the newline ends this statement. A semicolon
    // separates statements without starting a new line.
    const int thisLine = lineNo;
    if (end < text.size() && text[end] == '\n') ++lineNo;
    pos = end + 1;
    std::vector<std::string_view> words;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      size_t j = i;
      while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    // A comment ends at a semicolon as well as at a newline, so "# floor; box 1 1 1" still builds
    // the box.
    if (words.empty() || words[0].starts_with("#")) continue;
    auto fail = [&](const std::string& what) {
      error =
          "line " + std::to_string(thisLine) + " (" + std::string(words[0]) + "): expected " + what;
      return nullptr;
    };
    const std::string_view cmd = words[0];
    if (cmd == "color") {
      if (words.size() != 2 || !Color::parseHex(words[1], color)) return fail("color #rrggbb");
      continue;
    }
    std::vector<float> n;
    for (size_t i = 1; i < words.size(); ++i) {
      float v = 0;
      auto [ptr, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), v);
      // The whole word must be a number, so "1.5m" fails. from_chars accepts "inf" and "nan",
      // hence the finite check.
      if (ec != std::errc() || ptr != words[i].data() + words[i].size() || !std::isfinite(v))
        return fail("numbers, got \"" + std::string(words[i]) + "\"");
      n.push_back(v);
    }
    auto at = [&](size_t i) {
      return n.size() >= i + 3 ? Vec3(n[i], n[i + 1], n[i + 2]) : Vec3(0);
    };
    auto count = [&](size_t required, size_t withCentre) {
      return n.size() == required || n.size() == withCentre;
    };
    // Reads n without a bounds check, so each caller tests the number count first and relies on ||
    // to stop there.
    auto positive = [&](size_t k) {
      for (size_t i = 0; i < k; ++i)
        if (n[i] <= 0) return false;
      return true;
    };
    if (cmd == "tessellate") {
      if (n.size() != 1 || n[0] < 0) return fail("tessellate METRES (0 or more)");
      b.setMaxEdge(n[0]);
      continue;
    }
    any = true;
    if (cmd == "box") {
      if (!count(3, 6) || !positive(3)) return fail("box SX SY SZ [CX CY CZ], sizes above 0");
      b.box(at(3), {n[0], n[1], n[2]}, color);
    } else if (cmd == "plane") {
      if (!count(2, 5) || !positive(2)) return fail("plane SX SZ [CX CY CZ], sizes above 0");
      b.plane(at(2), {n[0], n[1]}, color);
    } else if (cmd == "cylinder" || cmd == "capsule") {
      // The count alone tells the forms apart: 3 numbers add segments, 5 add a position, 6 add
      // both. "cylinder 0.5 2 1 0 0" stands at (1, 0, 0) with the default 12 segments.
      if (!(n.size() == 2 || n.size() == 3 || n.size() == 5 || n.size() == 6) || !positive(2))
        return fail(std::string(cmd) + " R H [SEGMENTS] [CX CY CZ], sizes above 0");
      const int seg = (n.size() == 3 || n.size() == 6) ? static_cast<int>(n[2]) : 12;
      const Vec3 c =
          n.size() >= 5 ? Vec3(n[n.size() - 3], n[n.size() - 2], n[n.size() - 1]) : Vec3(0);
      if (seg < 3 || seg > 64) return fail("3 to 64 segments");
      if (cmd == "cylinder")
        b.cylinder(c, n[0], n[1], seg, color);
      else
        b.capsule(c, n[0], n[1], seg, color);
    } else if (cmd == "sphere") {
      if (!(n.size() == 1 || n.size() == 2 || n.size() == 4 || n.size() == 5) || !positive(1))
        return fail("sphere R [SEGMENTS] [CX CY CZ], radius above 0");
      const int seg = (n.size() == 2 || n.size() == 5) ? static_cast<int>(n[1]) : 12;
      const Vec3 c =
          n.size() >= 4 ? Vec3(n[n.size() - 3], n[n.size() - 2], n[n.size() - 1]) : Vec3(0);
      if (seg < 3 || seg > 64) return fail("3 to 64 segments");
      b.sphere(c, n[0], seg, color);
    } else if (cmd == "stairs") {
      // A step count below 1, such as 0.5, passes this test, is cut to 0 by the cast and raised to
      // 1 in stairs(). The position is the bottom of the stairs, not their middle.
      if (!count(4, 7) || !positive(4) || n[3] > 200)
        return fail("stairs WIDTH RISE RUN STEPS [CX CY CZ]");
      b.stairs(at(4), n[0], n[1], n[2], static_cast<int>(n[3]), color);
    } else if (cmd == "doorframe") {
      if (!count(4, 7) || !positive(4))
        return fail("doorframe WIDTH HEIGHT DEPTH FRAME [CX CY CZ]");
      b.doorFrame(at(4), {n[0], n[1]}, n[2], n[3], color);
    } else if (cmd == "wall") {
      if (!(n.size() == 3 || n.size() == 6 || n.size() == 9) || !positive(3))
        return fail("wall WIDTH HEIGHT THICKNESS [DOORW DOORH DOORX] [CX CY CZ]");
      // Six numbers always mean a door. A solid wall away from the origin needs all nine with
      // zeros for the door: "wall 4 3 0.2 0 0 0 1 0 5".
      const bool door = n.size() >= 6;
      const Vec3 c = n.size() == 9 ? at(6) : Vec3(0);
      b.wall(c, {n[0], n[1]}, n[2], door ? Vec2(n[3], n[4]) : Vec2(0), door ? n[5] : 0, color);
    } else if (cmd == "extrude") {
      // Bottom, height and three points make 8 numbers. There is no separate position, as the
      // points already place the shape; the bottom may be negative.
      if (n.size() < 8 || n.size() % 2 != 0 || n[1] <= 0)
        return fail("extrude BOTTOM HEIGHT X0 Z0 X1 Z1 X2 Z2 ... (3 points or more)");
      std::vector<Vec2> poly;
      for (size_t i = 2; i + 1 < n.size(); i += 2) poly.push_back({n[i], n[i + 1]});
      b.extrude(poly, n[0], n[1], color);
    } else {
      return fail(
          "a shape (box, plane, cylinder, sphere, capsule, stairs, doorframe, wall, extrude), "
          "color or tessellate");
    }
  }
  // A text holding only colours, comments or tessellate lines is an error, not an empty mesh.
  if (!any) {
    error = "expected at least one shape";
    return nullptr;
  }
  return b.build();
}

namespace {

// "mesh" assets: a description ("box 1 2 3") or a .mesh file under assets/.
AssetLoad loadMesh(AssetLibrary& lib, std::string_view path) {
  std::string error;
  if (path.ends_with(".mesh")) {
    const std::string file = lib.resolve(path);
    std::ifstream in(file);
    if (file.empty() || !in)
      return {nullptr, "no mesh file \"" + std::string(path) + "\" under the assets"};
    std::stringstream ss;
    ss << in.rdbuf();
    auto m = buildMeshFromText(ss.str(), error);
    if (!m) return {nullptr, std::string(path) + ": " + error};
    return {m, {}};
  }
  // Without the .mesh ending the asset path is itself the description, so no file is opened.
  auto m = buildMeshFromText(path, error);
  if (!m) return {nullptr, "mesh \"" + std::string(path) + "\": " + error};
  return {m, {}};
}

// The constant is there for its initialiser, which registers the loader without any explicit call.
const bool kMeshLoader = [] {
  AssetLibrary::registerKind(std::string(Mesh::kKind), loadMesh);
  return true;
}();

}  // namespace

}  // namespace engine
