// RenderService: what the rest of the program asks of the renderer, GL or
// null. Provided by the render module in ctx().services (headless runs get
// the null renderer, which draws nothing but still culls, so isVisible() and
// particles behave the same):
//
//   auto* rs = rt.services().get<render::RenderService>();
//   rs->overlay().text(...);          // UI drawing for this frame
//   rs->requestScreenshot("a.png");   // written after this frame is drawn
//
// Frame order: the render module's render() hook runs at kRenderModuleOrder;
// fill overlay() before it (UI modules: a lower order). Threading: main thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/draw2d.hpp"

namespace engine::render {

inline constexpr int kRenderModuleOrder = 1000;

// What the last frame cost (F2 shows it).
struct FrameStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int visibleRenderers = 0;  // culled in at least one camera
  int batches = 0;           // static batches drawn
  int lights = 0;            // enabled lights in the world
  int bakedBatches = 0;      // static batches whose baked lamp light was redone
  double frameMs = 0;        // wall time between the last two frames
  double cpuMs = 0;          // time spent in the renderer this frame
};

class RenderService {
 public:
  virtual ~RenderService() = default;
  // A GL context is drawing (false: the null renderer).
  virtual bool hasGpu() const = 0;
  // The drawable in pixels (the overlay's and the cameras' screen space).
  virtual Vec2 screenSize() const = 0;
  // The UI's 2D drawing for this frame, drawn after the 3D pass, then cleared.
  virtual DrawList2D& overlay() = 0;
  // Writes a PNG of the next drawn frame; false (with a log line) when there is no GPU.
  virtual bool requestScreenshot(std::string path) = 0;
  virtual const FrameStats& stats() const = 0;
  // The FPS / frame-time overlay (F2).
  virtual void setStatsOverlay(bool on) = 0;
  virtual bool statsOverlay() const = 0;
};

}  // namespace engine::render
