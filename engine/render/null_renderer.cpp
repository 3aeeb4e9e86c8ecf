/*
 * Runs the CPU side of a frame without drawing. Each render call prepares the frame first, since
 * the statistics are read from its result, then empties the overlay and debug lines so that they
 * don't pile up from frame to frame.
 */
#include "engine/render/null_renderer.hpp"

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/render/light.hpp"

namespace engine::render {

NullRenderer::NullRenderer(Vec2 screen) : mScreen(screen) { mOverlay.setScreenSize(screen); }

std::shared_ptr<NullRenderer> NullRenderer::install(Runtime& rt, Vec2 screen) {
  auto r = std::make_shared<NullRenderer>(screen);
  // The service and the returned module are one object with shared ownership, so either holder
  // keeps it alive.
  rt.services().provide<RenderService>(std::shared_ptr<RenderService>(r, r.get()));
  return r;
}

void NullRenderer::render(Runtime& rt) {
  RenderRegistry& reg = RenderRegistry::of(rt.ctx());
  prepareFrame(reg, mScreen, rt.clock().deltaTime(), mFrame);
  mStats = {};
  mStats.visibleRenderers = mFrame.visibleRenderers;
  mStats.lights = static_cast<int>(reg.lights.size());
  mStats.frameMs = rt.clock().unscaledDeltaTime() * 1000.0;
  mOverlay.clear();
  mOverlay.setScreenSize(mScreen);
  rt.services().require<DebugDraw>().clear();
}

bool NullRenderer::requestScreenshot(std::string path) {
  warnf(
      "Screenshot {} not written: the headless renderer draws nothing (run with a window, "
      "e.g. under xvfb-run, for a picture)",
      path);
  return false;
}

}  // namespace engine::render
