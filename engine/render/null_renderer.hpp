// NullRenderer: the renderer of headless runs and tests. Draws nothing and
// touches no GL, but runs the CPU half of every frame exactly as the GL
// renderer does — particles step, cameras cull, isVisible() answers, the
// overlay list is handed out and cleared — so game logic behaves the same.
//
//   rt.addModule(render::NullRenderer::install(rt, {1280, 720}));
//
// Threading: main thread only.
#pragma once

#include <memory>

#include "engine/render/frame_prep.hpp"
#include "engine/render/render_service.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::render {

class NullRenderer final : public RuntimeModule, public RenderService {
 public:
  explicit NullRenderer(Vec2 screen = {1280, 720});
  // Makes one, provides it as the RenderService of `rt` and returns it (add it as a module).
  static std::shared_ptr<NullRenderer> install(Runtime& rt, Vec2 screen = {1280, 720});

  int order() const override { return kRenderModuleOrder; }
  void render(Runtime& rt) override;

  bool hasGpu() const override { return false; }
  Vec2 screenSize() const override { return mScreen; }
  void setScreenSize(Vec2 s) { mScreen = s; }
  DrawList2D& overlay() override { return mOverlay; }
  bool requestScreenshot(std::string path) override;
  const FrameStats& stats() const override { return mStats; }
  void setStatsOverlay(bool on) override { mShowStats = on; }
  bool statsOverlay() const override { return mShowStats; }

  // The last frame's culling result (tests).
  const PreparedFrame& lastFrame() const { return mFrame; }

 private:
  Vec2 mScreen;
  DrawList2D mOverlay;
  FrameStats mStats;
  PreparedFrame mFrame;
  bool mShowStats = false;
};

}  // namespace engine::render
