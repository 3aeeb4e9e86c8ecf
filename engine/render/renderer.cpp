/*
 * Lists enabled renderers in the registry, picks the material each one draws with, and caches the
 * boxes that culling tests. onEnable and onDisable step membership, which makes the static batcher
 * gather its members again. For a mesh renderer, worldBounds goes through filter() to the mesh and
 * recomputes a box only when the mesh or a version changed.
 */
#include "engine/render/renderer.hpp"

#include <array>

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

Bounds transformBounds(const Bounds& local, const Mat4& m) {
  const Vec3 c = Vec3(m * Vec4(local.center(), 1));
  const Vec3 h = local.size() * 0.5f;
  // Extent of the moved box along each world axis: |M| * h.
  Vec3 e{0};
  // Half extents (1, 1, 1) turned 45 degrees about y give x = 0.707 + 0 + 0.707 = 1.414.
  for (int axis = 0; axis < 3; ++axis)
    e[axis] = std::abs(m[0][axis]) * h.x + std::abs(m[1][axis]) * h.y + std::abs(m[2][axis]) * h.z;
  return {c - e, c + e};
}

Renderer::~Renderer() {
  if (mRegistry) mRegistry->remove(mRegistry->renderers, *this);
}

Material& Renderer::material() {
  // A copy made from another shared material is replaced here, so a reference returned earlier
  // must not be kept past a sharedMaterial change.
  if (!mOwn || mOwnSource != sharedMaterial.get()) {
    mOwn = sharedMaterial ? sharedMaterial->clone() : std::make_shared<Material>();
    mOwnSource = sharedMaterial.get();
    if (mRegistry) ++mRegistry->membership;  // leaves its static batch
  }
  return *mOwn;
}

Material* Renderer::drawnMaterial() const {
  if (mOwn && mOwnSource == sharedMaterial.get()) return mOwn.get();
  return sharedMaterial.get();
}

bool Renderer::isVisible() const {
  // Both frame numbers start at 0, so without the zero test an enabled renderer would count as
  // seen before the first frame.
  return mRegistry && registryIndex >= 0 && mVisibleFrame != 0 && mVisibleFrame == mRegistry->frame;
}

void Renderer::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->add(mRegistry->renderers, *this);
  ++mRegistry->membership;
}

void Renderer::onDisable() {
  if (!mRegistry) return;
  mRegistry->remove(mRegistry->renderers, *this);
  ++mRegistry->membership;
}

void Renderer::bind(ClassBuilder<Renderer>& b) {
  b.field("material", &Renderer::sharedMaterial).field("castShadows", &Renderer::castShadows);
}
GH_REGISTER_COMPONENT(Renderer);

const MeshFilter* MeshRenderer::filter() const {
  // The handle is resolved rather than the pointer followed, since the filter may have been
  // destroyed; while none is found, each call searches again.
  if (!mFilter || Object::resolve(mFilterHandle) != static_cast<const Object*>(mFilter)) {
    mFilter = object().getComponent<MeshFilter>();
    mFilterHandle = mFilter ? mFilter->handle() : ObjectHandle{};
  }
  return mFilter;
}

std::shared_ptr<Mesh> MeshRenderer::meshRef() const {
  const MeshFilter* mf = filter();
  return mf ? mf->mesh : nullptr;
}

const Mesh* MeshRenderer::mesh() const {
  const MeshFilter* mf = filter();
  return mf ? mf->mesh.get() : nullptr;
}

bool MeshRenderer::worldBounds(Bounds& out) const {
  const Mesh* m = mesh();
  if (!m || m->indices.empty()) return false;
  if (mBoundsOf != m || mBoundsVersion != m->version) {
    mLocalBounds = m->bounds();
    mBoundsOf = m;
    mBoundsVersion = m->version;
    // The transform may not have moved, so its version alone would keep a world box made from the
    // old mesh.
    mWorldKnown = false;
  }
  // Reading the world matrix leaves this transform and its parents clean, and
  // a clean transform's version moves whenever it or a parent does.
  const Transform& t = transform();
  if (!mWorldKnown || mWorldVersion != t.version()) {
    mWorldVersion = t.version();
    mWorldBounds = transformBounds(mLocalBounds, t.localToWorld());
    mWorldKnown = true;
  }
  out = mWorldBounds;
  return true;
}

void MeshRenderer::bind(ClassBuilder<MeshRenderer>& b) {
  b.base<Renderer>().field("static", &MeshRenderer::isStatic);
}
GH_REGISTER_COMPONENT(MeshRenderer);

}  // namespace engine::render
