// Collider outlines for the Colliders debug category: static grey, triggers
// yellow, awake bodies green, sleeping bodies dark green, kinematic and
// character bodies blue.
#include <algorithm>

#include "engine/core/debug_draw.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

namespace {

// The cap applies to each mesh collider separately, not to the whole world.
constexpr size_t kMaxMeshTriangles = 20000;  // enough for a level, bounded for a huge one

// Draws a capsule as two end spheres joined by four lines. Bullet's half height covers only the
// straight part, so `half` reaches from the middle to a cap's centre, and the pose turns and moves
// both ends into world space.
void capsule(DebugDraw& dd, const btTransform& pose, const btCapsuleShape& cap, const Color& c) {
  const int axis = cap.getUpAxis();
  btVector3 half(0, 0, 0);
  half[axis] = cap.getHalfHeight();
  const Vec3 top = toVec(pose * half), bottom = toVec(pose * -half);
  const float r = cap.getRadius();
  dd.sphere(DebugCategory::Colliders, top, r, c);
  dd.sphere(DebugCategory::Colliders, bottom, r, c);
  const btMatrix3x3& basis = pose.getBasis();
  // The two columns other than the capsule's own axis give the side directions. With axis 1 these
  // are columns 2 and 0, each used with both signs.
  for (int k = 1; k <= 2; ++k) {
    const Vec3 side = toVec(basis.getColumn((axis + k) % 3)) * r;
    dd.line(DebugCategory::Colliders, top + side, bottom + side, c);
    dd.line(DebugCategory::Colliders, top - side, bottom - side, c);
  }
}

}  // namespace

void WorldImpl::drawDebug(DebugDraw& dd) const {
  for (const auto& a : actors) {
    Color color = Color::rgba(0.6f, 0.6f, 0.6f);
    // The trigger test comes first because followers are both trigger and kinematic, and would
    // otherwise miss yellow.
    if (a->trigger) {
      color = Color::yellow();
    } else if (a->kinematic && a->kind == ActorKind::Body) {
      color = Color::rgba(0.3f, 0.5f, 1);
    } else if (a->dynamic) {
      color = a->rb->isActive() ? Color::rgba(0.2f, 1, 0.3f) : Color::rgba(0.1f, 0.45f, 0.15f);
    }
    for (uint32_t cid : a->colliders) {
      const ColliderSlot& s = colliders[cid];
      if (!s.collider || !s.shape) continue;
      // Parts of a compound need their local pose on top of the body's. Without a compound the
      // body's transform already places the shape.
      const btTransform pose =
          a->compound ? a->rb->getWorldTransform() * s.local : a->rb->getWorldTransform();
      // The casts below are unchecked, so the collider's shape kind must match the Bullet type
      // held in the slot.
      switch (s.collider->shape()) {
        case ColliderShape::Box:
          dd.box(DebugCategory::Colliders, toVec(pose.getOrigin()),
                 toVec(static_cast<const btBoxShape&>(*s.shape).getHalfExtentsWithMargin()),
                 toQuat(pose.getRotation()), color);
          break;
        case ColliderShape::Sphere:
          dd.sphere(DebugCategory::Colliders, toVec(pose.getOrigin()),
                    static_cast<const btSphereShape&>(*s.shape).getRadius(), color);
          break;
        case ColliderShape::Capsule:
          capsule(dd, pose, static_cast<const btCapsuleShape&>(*s.shape), color);
          break;
        case ColliderShape::Mesh: {
          const MeshShapeData& mesh = meshData(*s.shape);
          const size_t n = std::min(mesh.indices.size() / 3, kMaxMeshTriangles);
          for (size_t i = 0; i < n; ++i) {
            Vec3 p[3];
            for (int k = 0; k < 3; ++k) {
              // Each index names a vertex of three floats. For triangle 2, corner 1, it reads
              // indices[7]; a 5 there means floats 15, 16 and 17.
              const auto v = static_cast<size_t>(mesh.indices[i * 3 + static_cast<size_t>(k)]) * 3;
              p[k] = toVec(pose *
                           btVector3(mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2]));
            }
            for (int k = 0; k < 3; ++k)
              dd.line(DebugCategory::Colliders, p[k], p[(k + 1) % 3], color);
          }
          break;
        }
      }
    }
  }
}

}  // namespace engine::physics
