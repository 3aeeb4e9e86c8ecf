// GlRenderer: the renderer of windowed runs, on OpenGL ES 3.0 (desktop GL 3.3
// core where ES is not offered), through libepoxy. The platform (engine/app)
// makes the window and the context, then this; nothing outside engine/render
// calls GL.
//
// A frame (render(), step 6): the CPU half shared with the null renderer
// (frame_prep.hpp), then per camera the sky, the opaque pass (static batches
// and meshes, 8 lights per object, vertex-lit, fogged), the player's spot
// shadow map, transparent and additive passes (glass, lines, particles), the
// debug lines, all into a low-resolution picture that is scaled up with
// square pixels and dithered; then the overlay (UI) and the stats (F2) at the
// window's resolution. A screenshot, when asked for, is read back last.
//
// Ownership: GL objects live here; CPU assets (meshes, textures) keep theirs
// until they go, then the names are freed at the next frame.
// Threading: main thread, with the GL context current.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/render_service.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::render {

// What the platform tells the renderer of the context it made.
struct GlSurface {
  bool gles = true;  // OpenGL ES 3 (false: desktop GL 3.3 core)
  Vec2 drawable{0};  // pixels
};

class GlRenderer final : public RuntimeModule, public RenderService {
 public:
  // Needs the context current. Null and `error` (the shader and its log, or
  // the missing GL feature) when it cannot draw.
  static std::shared_ptr<GlRenderer> create(const GlSurface& surface, std::string& error);
  ~GlRenderer() override;

  // The drawable changed size; 0 x 0 (minimised) pauses drawing.
  void resize(Vec2 drawable);
  // Frees every GL object now (the platform calls it before the context goes).
  void shutdown();
  // GL_RENDERER / GL_VERSION, for the log.
  std::string description() const;
  // The size of the surface the current context draws into, as EGL or GLX
  // has it; nothing when neither can tell. (SDL on X11 with no window manager
  // reports a full-screen size that was never granted.)
  static std::optional<glm::ivec2> currentSurfaceSize();

  int order() const override { return kRenderModuleOrder; }
  void render(Runtime& rt) override;
  // The new scene drawn once off screen, its meshes and textures uploaded.
  void sceneSwapped(Runtime& rt) override;
  // Clears the window and nothing else: the floor a frame is measured against.
  void renderEmpty();

  bool hasGpu() const override { return true; }
  Vec2 screenSize() const override;
  DrawList2D& overlay() override;
  bool requestScreenshot(std::string path) override;
  const FrameStats& stats() const override;
  void setStatsOverlay(bool on) override;
  bool statsOverlay() const override;

  struct Impl;

 private:
  GlRenderer();
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine::render
