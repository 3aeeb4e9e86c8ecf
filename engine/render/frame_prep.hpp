// The CPU half of a frame, shared by the GL and the null renderer: particles
// step, cameras are sorted and given the screen size, each view flows
// through the scene's areas and portals (area_graph.hpp), every renderer is
// culled against what each view sees and stamped visible, and each view
// gets its list of visible renderers. Threading: main thread.
#pragma once

#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/area_graph.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

struct SceneLook;
class Renderer;

struct CameraView {
  Camera* camera = nullptr;
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 position{0};
  Frustum frustum;
  AreaView areas;  // what it sees of the areas (inactive: the frustum alone)
  std::vector<Renderer*> visible;
};

struct PreparedFrame {
  const SceneLook* look = nullptr;  // the active scene's RenderSettings, or the defaults
  std::vector<CameraView> views;    // lowest depth first
  int visibleRenderers = 0;
  AreaGraph areas;               // the scene's areas and portals, kept between frames
  std::vector<Camera*> cameras;  // scratch
};

// Steps particles by `dt` (scaled seconds), stamps visibility into the
// renderers and fills `out`. `screen` is the drawable in pixels.
void prepareFrame(RenderRegistry& registry, Vec2 screen, float dt, PreparedFrame& out);

}  // namespace engine::render
