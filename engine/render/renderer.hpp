// Renderer components: what puts an object on screen.
//
//  - Renderer: the base every drawn component shares (a mesh, a line,
//    particles): the material, a copy of it on request, whether the object
//    was seen by a camera in the last drawn frame.
//  - MeshRenderer: draws the mesh of the object's MeshFilter. Marked `static`
//    it is merged at load with the other static renderers of its material
//    (few draw calls); moving, disabling or giving it its own material takes
//    it out of the batch again at the next frame.
//
// Visibility: the renderer (GL or null) tests every enabled renderer against
// every active camera's frustum each drawn frame; isVisible() reads that
// result, so game logic behaves the same headless. Threading: main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/area_graph.hpp"
#include "engine/render/material.hpp"

namespace engine::render {

class RenderRegistry;

// What a renderer draws: the renderers ask for their kind's drawing by this,
// not by their type.
enum class RendererKind : uint8_t { Mesh, Line, Particles };

class Renderer : public Component {
 public:
  ~Renderer() override;

  RendererKind kind() const { return mKind; }

  // The material as set (shared with other renderers); scenes set it by path.
  AssetRef<Material> sharedMaterial;
  bool castShadows = true;

  // This renderer's own copy of its material, made on first call: changing
  // it changes no other object. Later sharedMaterial changes drop the copy.
  Material& material();
  bool hasOwnMaterial() const { return mOwn != nullptr; }
  // What is drawn: the own copy, else the shared material (may be null).
  Material* drawnMaterial() const;

  // Seen by some camera in the last drawn frame (and enabled, and active).
  bool isVisible() const;
  // The world-space box that culling tests; empty renderers return false.
  virtual bool worldBounds(Bounds& out) const = 0;
  // Once per drawn frame, before culling, `dt` scaled seconds (particles move).
  virtual void advance(float /*dt*/) {}

  void onEnable() override;
  void onDisable() override;

  static void bind(ClassBuilder<Renderer>& b);

  // Renderer side --------------------------------------------------------------
  void markVisible(uint64_t frame) { mVisibleFrame = frame; }
  int registryIndex = -1;
  // The areas its box overlaps, kept until the box or the areas change.
  struct AreaCache {
    AreaSet set;
    Bounds box;
    uint64_t graph = 0;   // AreaGraph::version() it was worked out for; 0: never
    bool warned = false;  // outside every area: said once
  } areas;

 protected:
  explicit Renderer(RendererKind kind) : mKind(kind) {}

 private:
  RendererKind mKind;
  std::shared_ptr<Material> mOwn;
  const Material* mOwnSource = nullptr;  // the shared material the copy was made from
  RenderRegistry* mRegistry = nullptr;
  uint64_t mVisibleFrame = 0;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(RendererKind::Mesh) {}
  // Merged with other static renderers of its material at load.
  bool isStatic = false;

  // The MeshFilter's mesh, or null.
  const Mesh* mesh() const;
  std::shared_ptr<Mesh> meshRef() const;
  bool worldBounds(Bounds& out) const override;

  static void bind(ClassBuilder<MeshRenderer>& b);

 private:
  // The object's MeshFilter, found once: a search by type every frame was
  // most of what culling cost. Checked against its handle before each use.
  const MeshFilter* filter() const;
  mutable const MeshFilter* mFilter = nullptr;
  mutable ObjectHandle mFilterHandle;
  // The mesh's own box, kept until the mesh or its version changes; the world
  // box, kept until the transform's version changes too.
  mutable const Mesh* mBoundsOf = nullptr;
  mutable uint32_t mBoundsVersion = 0;
  mutable Bounds mLocalBounds;
  mutable bool mWorldKnown = false;
  mutable uint32_t mWorldVersion = 0;
  mutable Bounds mWorldBounds;
};

// The world box of `local` moved by `m` (the box round the moved corners).
Bounds transformBounds(const Bounds& local, const Mat4& m);

}  // namespace engine::render
