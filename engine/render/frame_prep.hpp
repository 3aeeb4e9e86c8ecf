// The CPU half of a frame, shared by the GL and the null renderer: particles
// step, cameras are sorted and given the screen size, every renderer is
// culled against every camera's frustum and stamped visible, and each view
// gets its list of visible renderers. Threading: main thread.
#pragma once

#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

struct SceneLook;
class Renderer;

struct Frustum {
  Vec4 planes[6];  // inside: dot(plane.xyz, p) + plane.w >= 0
  static Frustum fromMatrix(const Mat4& viewProjection);
  bool intersects(const Bounds& b) const;
  bool contains(const Vec3& p) const;
};

struct CameraView {
  Camera* camera = nullptr;
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 position{0};
  Frustum frustum;
  std::vector<Renderer*> visible;
};

struct PreparedFrame {
  const SceneLook* look = nullptr;  // the active scene's RenderSettings, or the defaults
  std::vector<CameraView> views;    // lowest depth first
  int visibleRenderers = 0;
};

// Steps particles by `dt` (scaled seconds), stamps visibility into the
// renderers and fills `out`. `screen` is the drawable in pixels.
void prepareFrame(RenderRegistry& registry, Vec2 screen, float dt, PreparedFrame& out);

}  // namespace engine::render
