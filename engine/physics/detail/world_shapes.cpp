// Collision shapes of colliders, shared between colliders of the same size
// (and, for meshes, of the same mesh at the same scale).
#include <algorithm>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

// Fills s.shape and returns it; a null return means the collider was refused, and rebuildStatic()
// then leaves it without an actor. The signed scale is stored before any check, while the shape is
// sized from absolute values, so a box scaled by -2 comes out like one scaled by 2.
std::shared_ptr<btCollisionShape> WorldImpl::buildShape(ColliderSlot& s) {
  Collider& c = *s.collider;
  SceneObject& o = c.object();
  const Vec3 lossy = o.transform().lossyScale();
  const Vec3 scale = glm::abs(lossy);
  s.scale = lossy;
  s.shape.reset();
  auto refuse = [&](const std::string& why) { return refuseShape(s, why); };
  // The finite test has to be there: NaN fails every "less than" comparison and would pass the
  // other three.
  if (!isFinite(scale) || scale.x < 1e-6f || scale.y < 1e-6f || scale.z < 1e-6f)
    return refuse(fmt::format("sits on an object scaled ({}, {}, {}); expected a non-zero scale",
                              lossy.x, lossy.y, lossy.z));
  if (!isFinite(c.center())) return refuse("has a non-finite center");

  // The map holds weak pointers, so a shape dies with its last user and the next request for that
  // key makes a new one. The first key number keeps kinds apart: 0 box, 1 sphere, 2 to 4 capsule
  // by axis. Floats match exactly, and a shared shape must not be altered for one collider alone.
  auto cached = [&](std::tuple<int, float, float, float, float> key, auto make) {
    auto& weak = shapeCache[key];
    std::shared_ptr<btCollisionShape> shape = weak.lock();
    if (!shape) {
      shape = make();
      weak = shape;
    }
    return shape;
  };

  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vec3 size = static_cast<BoxCollider&>(c).size() * scale;
      if (!isFinite(size) || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return refuse(fmt::format(
            "size ({}, {}, {}) must be positive and finite", static_cast<BoxCollider&>(c).size().x,
            static_cast<BoxCollider&>(c).size().y, static_cast<BoxCollider&>(c).size().z));
      // Bullet takes half extents: size 2 at scale 3 gives 6, so half is 3.
      const Vec3 half = size * 0.5f;
      // The margin sits inside the box; a thin box gets a thinner one.
      const float m = std::min(margin, 0.5f * std::min({half.x, half.y, half.z}));
      // The margin is part of the key because it is set on the shared shape. With a margin setting
      // of 0.04, a box 0.1 thick has half 0.05 and gets 0.025.
      s.shape = cached({0, half.x, half.y, half.z, m}, [&] {
        auto box = std::make_shared<btBoxShape>(toBt(half));
        box->setMargin(m);
        return std::static_pointer_cast<btCollisionShape>(box);
      });
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 3) becomes
      // 1.5.
      const float r =
          static_cast<SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
      if (!std::isfinite(r) || r <= 0)
        return refuse(fmt::format("radius {} must be positive and finite",
                                  static_cast<SphereCollider&>(c).radius()));
      s.shape = cached({1, r, 0, 0, 0}, [&] {
        return std::static_pointer_cast<btCollisionShape>(std::make_shared<btSphereShape>(r));
      });
      break;
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = static_cast<int>(cap.direction());
      // The two axes other than the capsule's own, wrapping round: for axis 1 they are 2 and 0.
      // The larger one scales the radius.
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = cap.radius() * across;
      const float h = cap.height() * scale[axis];
      if (!std::isfinite(r) || r <= 0 || !std::isfinite(h) || h < 0)
        return refuse(fmt::format("radius {} and height {} must be positive and finite",
                                  cap.radius(), cap.height()));
      // Bullet's capsule height leaves out the round caps. Height 2 with radius 0.5 gives a
      // cylinder of 1; height 0.5 with that radius would go negative, so it is held at 0 and the
      // capsule becomes a sphere.
      const float cylinder = std::max(0.0f, h - 2 * r);
      s.shape = cached({2 + axis, r, cylinder, 0, 0}, [&] {
        std::shared_ptr<btCollisionShape> shape;
        if (axis == 0)
          shape = std::make_shared<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
          shape = std::make_shared<btCapsuleShape>(r, cylinder);
        else
          shape = std::make_shared<btCapsuleShapeZ>(r, cylinder);
        return shape;
      });
      break;
    }
    case ColliderShape::Mesh: s.shape = buildMeshShape(s, scale); break;
  }
  return s.shape;
}

// Bakes the scale into a private copy of the mesh, drops unusable triangles and builds both trees
// over the rest. A cache hit skips all of that; a new mesh version or scale makes a new key, so it
// never reuses old geometry.
std::shared_ptr<btCollisionShape> WorldImpl::buildMeshShape(ColliderSlot& s, const Vec3& scale) {
  auto& mc = static_cast<MeshCollider&>(*s.collider);
  const SceneObject& o = mc.object();
  auto refuse = [&](const std::string& why) { return refuseShape(s, why); };
  AssetRef<Mesh> mesh = mc.sharedMesh();
  if (!mesh) return refuse("has no mesh (no MeshFilter mesh and no `mesh` set)");
  s.meshVersion = mesh->version;
  auto key = std::make_tuple(static_cast<const Mesh*>(mesh.get()), mesh->version, scale.x, scale.y,
                             scale.z);
  // A cached shape shares ownership of its arrays (aliasing shared_ptr).
  std::shared_ptr<btCollisionShape> shape = meshCache[key].lock();
  int dropped = 0, total = static_cast<int>(mesh->triangleCount());
  if (!shape) {
    auto d = std::make_shared<MeshShapeData>();
    const auto& verts = mesh->vertices;
    const auto& idx = mesh->indices;
    d->vertices.reserve(verts.size() * 3);
    // Every vertex is copied, even ones no kept triangle uses, so the mesh's indices stay valid
    // without remapping.
    for (const Vertex& v : verts) {
      const Vec3 p = v.position * scale;
      d->vertices.insert(d->vertices.end(), {p.x, p.y, p.z});
    }
    d->indices.reserve(idx.size());
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const uint32_t i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
      if (i0 >= verts.size() || i1 >= verts.size() || i2 >= verts.size()) {
        ++dropped;
        continue;
      }
      const Vec3 p0 = verts[i0].position * scale, p1 = verts[i1].position * scale,
                 p2 = verts[i2].position * scale;
      const Vec3 n = glm::cross(p1 - p0, p2 - p0);
      // The cross product's length is twice the triangle's area, so this squared limit drops areas
      // below about 5e-9.
      if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2) || glm::dot(n, n) < 1e-16f) {
        ++dropped;
        continue;
      }
      d->indices.insert(d->indices.end(),
                        {static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(i2)});
    }
    // One or two leftover indices count as one dropped triangle: 8 indices give two full triangles
    // and one drop.
    dropped += static_cast<int>(idx.size() % 3 != 0);
    d->dropped = dropped;
    d->total = total;
    if (d->indices.empty()) {
      // Stored here as well because the refusal returns before the assignment further down.
      WorldAccess::dropped(mc) = dropped;
      return refuse(
          fmt::format("mesh '{}' has no usable triangles ({} of {} degenerate, "
                      "non-finite or out of range)",
                      mesh->path(), dropped, total));
    }
    // Bullet keeps these pointers rather than copying the data, so both vectors must keep their
    // storage for as long as the shape lives.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(d->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(verts.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(d->vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    d->array.addIndexedMesh(part, PHY_INTEGER);
    d->shape = std::make_unique<btBvhTriangleMeshShape>(&d->array, true, true);
    // meshData() reads this pointer back, both for the dropped count on a cache hit and to reach
    // the rest of the mesh data.
    d->shape->setUserPointer(d.get());
    d->tree.build(d->vertices, d->indices);
    shape = std::shared_ptr<btCollisionShape>(d, d->shape.get());
    meshCache[key] = shape;
  } else {
    // The cleaning was skipped, so the count comes from the shared data and this collider still
    // reports its drops.
    dropped = meshData(*shape).dropped;
  }
  WorldAccess::dropped(mc) = dropped;
  if (dropped > 0)
    warnf(
        "{}: MeshCollider dropped {} of {} triangles of mesh '{}' (degenerate, non-finite "
        "or out of range)",
        o.path(), dropped, total, mesh->path());
  return shape;
}

// Returns null so that callers can return its result directly. It warns once, then stays quiet on
// further rebuilds until markCollider() clears the flag.
std::shared_ptr<btCollisionShape> WorldImpl::refuseShape(ColliderSlot& s, const std::string& why) {
  const Collider& c = *s.collider;
  if (!s.refused) warnf("{}: {} {}; left out of the physics", c.object().path(), c.typeName(), why);
  s.refused = true;
  return nullptr;
}

}  // namespace engine::physics
