/*
 * Answers ray and sphere queries on a mesh by skipping groups of triangles whose bounding box
 * can't matter. `build` cuts the input into short pieces, then sorts piece numbers into a binary
 * tree whose leaves own runs of `mOrder`. Both queries walk that tree with a small fixed stack and
 * hand leaf pieces to the exact tests in `geom`. The nodes depend on their storage order, with a
 * first child right behind its parent, so they can't be reordered on their own.
 */
#include "engine/physics/detail/triangle_tree.hpp"

#include <algorithm>
#include <array>

#include "engine/physics/detail/geometry.hpp"

namespace engine::physics {

namespace {

constexpr uint32_t kLeafSize = 4;

// Entry distance of a ray into a box, or a miss.
inline bool slab(const Vec3& o, const Vec3& inv, const Vec3& lo, const Vec3& hi, float maxT,
                 float& enter) {
  // `inv` is the direction's reciprocal per axis. Entry is held at 0 or more, so an origin inside
  // the box enters at 0, and exit is held to maxT, so boxes beyond reach miss.
  const Vec3 t0 = (lo - o) * inv, t1 = (hi - o) * inv;
  const Vec3 tmin = glm::min(t0, t1), tmax = glm::max(t0, t1);
  enter = std::max(std::max(tmin.x, tmin.y), std::max(tmin.z, 0.0f));
  const float exit = std::min(std::min(tmax.x, tmax.y), std::min(tmax.z, maxT));
  return enter <= exit;
}

}  // namespace

// Halves the longest edge until every edge is short (same plane, same facing).
void TriangleTree::cut(const Piece& p, int depth) {
  const float ab = glm::distance(p.a, p.b), bc = glm::distance(p.b, p.c),
              ca = glm::distance(p.c, p.a);
  const float longest = std::max({ab, bc, ca});
  // The depth limit ends the recursion even for enormous triangles, at the price of pieces longer
  // than kMaxEdge. A right triangle with legs of 4 needs three rounds and yields 8 pieces.
  if (longest <= kMaxEdge || depth >= 24) {
    mPieces.push_back(p);
    return;
  }
  if (longest == ab) {
    const Vec3 m = (p.a + p.b) * 0.5f;
    // The midpoint takes the place of one corner, so the winding survives. rayTriangle tells front
    // from back by it, and a swapped order would make the piece invisible from its front.
    cut({p.a, m, p.c}, depth + 1);
    cut({m, p.b, p.c}, depth + 1);
  } else if (longest == bc) {
    const Vec3 m = (p.b + p.c) * 0.5f;
    cut({p.a, p.b, m}, depth + 1);
    cut({p.a, m, p.c}, depth + 1);
  } else {
    const Vec3 m = (p.c + p.a) * 0.5f;
    cut({p.a, p.b, m}, depth + 1);
    cut({m, p.b, p.c}, depth + 1);
  }
}

void TriangleTree::build(const std::vector<float>& vertices, const std::vector<int>& indices) {
  // A rebuild replaces everything. Without a full triangle `mNodes` stays empty, which is what the
  // queries test for first.
  mPieces.clear();
  auto vertex = [&](int i) {
    const size_t k = static_cast<size_t>(i) * 3;
    return Vec3(vertices[k], vertices[k + 1], vertices[k + 2]);
  };
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    cut({vertex(indices[t]), vertex(indices[t + 1]), vertex(indices[t + 2])}, 0);
  const size_t n = mPieces.size();
  mOrder.resize(n);
  std::vector<Vec3> centres(n);
  for (size_t i = 0; i < n; ++i) {
    centres[i] = (mPieces[i].a + mPieces[i].b + mPieces[i].c) / 3.0f;
    mOrder[i] = static_cast<uint32_t>(i);
  }
  mNodes.clear();
  mNodes.reserve(2 * n / kLeafSize + 2);
  if (n) buildNode(0, static_cast<uint32_t>(n), centres);
}

uint32_t TriangleTree::buildNode(uint32_t begin, uint32_t end, std::vector<Vec3>& centres) {
  const auto at = static_cast<uint32_t>(mNodes.size());
  // This and the recursive calls may move the vector's storage, so the node is reached through its
  // index, never through a kept reference.
  mNodes.emplace_back();
  Vec3 lo(1e30f), hi(-1e30f), clo(1e30f), chi(-1e30f);
  for (uint32_t i = begin; i < end; ++i) {
    const Piece& p = mPieces[mOrder[i]];
    lo = glm::min(lo, glm::min(p.a, glm::min(p.b, p.c)));
    hi = glm::max(hi, glm::max(p.a, glm::max(p.b, p.c)));
    clo = glm::min(clo, centres[mOrder[i]]);
    chi = glm::max(chi, centres[mOrder[i]]);
  }
  mNodes[at].lo = lo;
  mNodes[at].hi = hi;
  if (end - begin <= kLeafSize) {
    mNodes[at].first = begin;
    mNodes[at].count = end - begin;
    return at;
  }
  // Split at the middle of the widest spread of centres (by count if they coincide).
  const Vec3 spread = chi - clo;
  const int axis =
      spread.x > spread.y ? (spread.x > spread.z ? 0 : 2) : (spread.y > spread.z ? 1 : 2);
  // Splitting by count keeps the tree balanced and makes progress even when all centres coincide.
  // Ten pieces become 5 and 5, then leaves of 2 and 3.
  const uint32_t mid = begin + (end - begin) / 2;
  // Only this node's run of piece numbers is rearranged, so runs given to other nodes stay valid.
  std::nth_element(mOrder.begin() + begin, mOrder.begin() + mid, mOrder.begin() + end,
                   [&](uint32_t x, uint32_t y) { return centres[x][axis] < centres[y][axis]; });
  // Must be built directly after this node is added: `ray` and `overlapsSphere` find the first
  // child at index + 1 and only the second is stored. With ten pieces the root is 0, its children
  // 1 and 4.
  buildNode(begin, mid, centres);
  const uint32_t second = buildNode(mid, end, centres);
  mNodes[at].first = second;
  mNodes[at].count = 0;
  return at;
}

bool TriangleTree::ray(const Vec3& o, const Vec3& d, float maxT, float& t, Vec3& normal) const {
  if (mNodes.empty()) return false;
  // A zero component gets a huge finite reciprocal instead of infinity, because an origin exactly
  // on a box face would give 0 times infinity, which is NaN.
  const Vec3 inv(d.x != 0 ? 1 / d.x : 1e30f, d.y != 0 ? 1 / d.y : 1e30f,
                 d.z != 0 ? 1 / d.z : 1e30f);
  struct Entry {
    uint32_t node;
    float enter;
  };
  std::array<Entry, 64> stack;
  size_t top = 0;
  float best = maxT, rootEnter;
  if (!slab(o, inv, mNodes[0].lo, mNodes[0].hi, best, rootEnter)) return false;
  stack[top++] = {0, rootEnter};
  bool found = false;
  while (top) {
    const Entry e = stack[--top];
    if (e.enter > best) continue;  // a nearer hit was found since it was pushed
    const Node& node = mNodes[e.node];
    if (node.count) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Piece& p = mPieces[mOrder[i]];
        Vec3 n;
        float ht;
        // `best` shrinks with each hit, so later pieces and boxes must beat it. The whole leaf is
        // tested because its pieces are in no order along the ray.
        if (geom::rayTriangle(o, d, p.a, p.b, p.c, best, ht, n)) {
          best = ht;
          normal = n;
          found = true;
        }
      }
      continue;
    }
    // Nearer child on top, so it is searched first and prunes the other.
    const uint32_t first = e.node + 1, second = node.first;
    float e1, e2;
    const bool h1 = slab(o, inv, mNodes[first].lo, mNodes[first].hi, best, e1);
    const bool h2 = slab(o, inv, mNodes[second].lo, mNodes[second].hi, best, e2);
    if (top + 2 > stack.size()) continue;  // deeper than any balanced tree of 2^32 triangles
    if (h1 && h2) {
      // With entries 2 and 5 the child at 5 is pushed first. If the nearer one yields a hit at 3,
      // the other is dropped when popped.
      stack[top++] = e1 < e2 ? Entry{second, e2} : Entry{first, e1};
      stack[top++] = e1 < e2 ? Entry{first, e1} : Entry{second, e2};
    } else if (h1) {
      stack[top++] = {first, e1};
    } else if (h2) {
      stack[top++] = {second, e2};
    }
  }
  if (found) t = best;
  return found;
}

// Any overlapping piece settles the answer, so children are visited in no particular order. Only
// the surface counts: a sphere wholly inside a closed mesh, touching no triangle, gives false.
bool TriangleTree::overlapsSphere(const Vec3& c, float r) const {
  if (mNodes.empty()) return false;
  std::array<uint32_t, 64> stack;
  size_t top = 0;
  stack[top++] = 0;
  while (top) {
    const uint32_t at = stack[--top];
    const Node& node = mNodes[at];
    // The box point nearest to the centre; if even that is out of reach, so is every piece below
    // this node.
    const Vec3 q = glm::clamp(c, node.lo, node.hi);
    if (glm::dot(c - q, c - q) > r * r) continue;
    if (node.count) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Piece& p = mPieces[mOrder[i]];
        if (geom::sphereOverlapsTriangle(c, r, p.a, p.b, p.c)) return true;
      }
      continue;
    }
    if (top + 2 > stack.size()) continue;
    stack[top++] = node.first;
    stack[top++] = at + 1;
  }
  return false;
}

}  // namespace engine::physics
