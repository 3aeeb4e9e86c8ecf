/*
 * Creates and frees the renderer's GL objects and runs its frames. render() leads to drawFrame(),
 * which has drawPicture() draw the scene into the low-resolution picture, then tints it if asked,
 * scales it up and adds the overlay. The steps share the Impl: its state cache, prepared frame,
 * stats and drawable size. Its alive flag is set once set-up has succeeded and cleared on release,
 * and drawing is skipped while it is false.
 */
#include "engine/render/gl_renderer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/procedural_textures.hpp"
#include "engine/render/render_settings.hpp"

namespace engine::render {

using namespace gl;

namespace {

std::shared_ptr<Material> makeDefault(ShaderKind kind, std::shared_ptr<Texture> tex,
                                      const char* path) {
  auto m = std::make_shared<Material>();
  m->shader = kind;
  m->texture = std::move(tex);
  m->setPath(path);
  return m;
}

}  // namespace

bool GlRenderer::Impl::init(std::string& error) {
  if (!shadowProg.build(kShadowShader, gles, error) || !skyProg.build(kSkyShader, gles, error) ||
      !colorProg.build(kColorShader, gles, error) ||
      !overlayProg.build(kOverlayShader, gles, error) ||
      !upscaleProg.build(kUpscaleShader, gles, error) || !tintProg.build(kTintShader, gles, error))
    return false;
  for (int v = 0; v < kLightVariants; ++v)
    for (int spot = 0; spot < 2; ++spot) {
      // Ten programs in all, five light counts with and without the spot: v = 3 and spot = 1 give
      // LIGHTS 4 and SPOT 1.
      const std::string defines =
          fmt::format("#define LIGHTS {}\n#define SPOT {}\n", kLightCounts[v], spot);
      if (!scene[v][spot].build(kSceneShader, gles, error, defines)) return false;
    }
  clearBakedLightAttribute();
  res.makeSceneStream(res.scene);
  res.makeSceneStream(res.lines);
  res.makeOverlayStream(res.overlay);
  glGenVertexArrays(1, &emptyVao);
  shadow.ensure(512);
  dotTexture = makeProceduralTexture("dot");
  defaultLit = makeDefault(ShaderKind::Lit, nullptr, "default");
  defaultLine = makeDefault(ShaderKind::Transparent, nullptr, "default-line");
  defaultParticle = makeDefault(ShaderKind::Additive, dotTexture, "default-particle");
  state.begin();
  // Set last, so nothing draws with a half-made set of objects.
  alive = true;
  return true;
}

void GlRenderer::Impl::release() {
  if (!alive) return;
  res.releaseAll();
  for (GpuBatch& b : gpuBatches) b.buffers.release();
  gpuBatches.clear();
  // Back to the starting value, which stands for no rebuild, as the buffers are gone.
  gpuBatchesOf = -1;
  picture.release();
  shadow.release();
  shadowProg.release();
  skyProg.release();
  colorProg.release();
  overlayProg.release();
  upscaleProg.release();
  tintProg.release();
  for (auto& variant : scene)
    for (SceneProgram& p : variant) p = {};
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  emptyVao = 0;
  // The cached bindings would otherwise still name deleted objects.
  state.forget();
  alive = false;
}

// The order matters here: the frame is prepared first, the batches and lights are settled next,
// then the shadow map is drawn, and only then the views that use them.
bool GlRenderer::Impl::drawPicture(Runtime& rt, float dt, int& scale) {
  RenderRegistry& reg = RenderRegistry::of(rt.ctx());
  res.beginFrame(reg.frame + 1);
  // Runs before the size check, so dt is still handed on while the window is minimised. The stats
  // then hold just the visible renderers and lights.
  prepareFrame(reg, drawable, dt, frame);
  stats = {};
  stats.visibleRenderers = frame.visibleRenderers;
  stats.lights = static_cast<int>(reg.lights.size());
  if (drawable.x < 1 || drawable.y < 1) return false;  // minimised: nothing to draw on

  const SceneLook& look = *frame.look;
  int pw = 0, ph = 0;
  look.pictureSize(drawable, scale, pw, ph);
  if (picture.width != pw || picture.height != ph) {
    const bool made = picture.ensure(pw, ph);
    // Comes before the failure return, so the cache is not left stale when the picture could not
    // be made.
    state.forget();  // made with binds of its own
    if (!made) return false;
  }

  areaCulling = reg.areaCulling && !frame.areas.empty();
  fogCulling = reg.fogCulling;
  batcher.update(reg, look.batchCell, &frame.areas);
  // Needs the batcher updated first, because gpuBatches runs parallel to its list.
  syncBatches();
  stats.batches = static_cast<int>(batcher.batches().size());
  lightHistory.update(reg.lights);
  collectLights(reg);
  allRenderers = &reg.renderers;
  chooseSpotLight();
  if (spotLight) drawShadowMap();

  // Bound only now, since the shadow map is drawn into a target of its own.
  state.framebuffer(picture.fbo);
  state.viewport(0, 0, pw, ph);
  // Clears write what the pass state lets through: depth on, no scissor.
  auto clear = [&](GLbitfield bits, const Color& c) {
    state.pass(kOpaquePass);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(bits);
  };
  // Gives the picture a defined colour even when there are no views or the first camera clears
  // only depth.
  clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, look.fog ? look.fogColor : Color::black());
  const Vec2 pic{static_cast<float>(pw), static_cast<float>(ph)};
  for (size_t i = 0; i < frame.views.size(); ++i) {
    const CameraView& view = frame.views[i];
    const Camera& cam = *view.camera;
    // A solid colour wipes the whole picture, earlier views included. Otherwise only depth is
    // cleared, so this view draws over the earlier ones without being hidden by their depth.
    if (cam.clear == CameraClear::SolidColor)
      clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, cam.backgroundColor);
    else
      clear(GL_DEPTH_BUFFER_BIT, cam.backgroundColor);
    buildItems(view, look);
    drawItems(view, look, pic, false);
    // After the opaque items and before the blended ones, so that glass and particles blend over
    // the sky.
    if (cam.clear == CameraClear::Sky) drawSky(view, look);
    drawItems(view, look, pic, true);
    // Only the last view gets the debug lines; with no views they are not drawn.
    if (i + 1 == frame.views.size()) drawDebugLines(view, rt.services().require<DebugDraw>());
  }
  return true;
}

void GlRenderer::Impl::drawFrame(Runtime& rt) {
  const auto begin = std::chrono::steady_clock::now();
  const double frameMs = rt.clock().unscaledDeltaTime() * 1000.0;
  // A running average with a tenth of weight on the new frame: from 16.7 ms, one frame of 33.4 ms
  // moves it to 18.37.
  smoothedMs = smoothedMs * 0.9 + frameMs * 0.1;
  int scale = 1;
  // Nothing was drawn, so a requested screenshot stays pending until a frame gets past this point.
  if (!drawPicture(rt, rt.clock().deltaTime(), scale)) return;
  stats.frameMs = frameMs;
  overlay.setScreenSize(drawable);
  // A fade or tint over the whole screen is blended over the picture, a ninth
  // of the window's pixels, and the upscale stays a plain copy.
  const Rgba8 tint = overlay.openingTint();
  if (tint.a > 0) tintPicture(tint);
  present(scale);
  // When the tint went into the picture, the list's first six indices, the two triangles of the
  // opening rectangle, are left out, or the tint would be applied twice.
  drawList(overlay, tint.a > 0 ? 6 : 0);
  // Taken before the stats panel and the screenshot, so their cost is not counted.
  stats.cpuMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  if (showStats) drawStats();
  if (!screenshot.empty()) writeScreenshot();
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    // Once per kind: a broken state must not flood the log.
    if (reportedGlErrors.insert(e).second)
      warnf("GL error 0x{:04x} in frame {} (views {}, draws {})", e,
            RenderRegistry::of(rt.ctx()).frame, frame.views.size(), stats.drawCalls);
  }
}

// ---------------------------------------------------------------------------

GlRenderer::GlRenderer() : mImpl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the public header only
// declares it.
GlRenderer::~GlRenderer() = default;

std::shared_ptr<GlRenderer> GlRenderer::create(const GlSurface& surface, std::string& error) {
  // Uses new because make_shared cannot reach the private constructor.
  std::shared_ptr<GlRenderer> r(new GlRenderer());
  r->mImpl->gles = surface.gles;
  r->mImpl->drawable = surface.drawable;
  r->mImpl->overlay.setScreenSize(surface.drawable);
  if (!r->mImpl->init(error)) {
    r->mImpl->release();
    return nullptr;
  }
  return r;
}

void GlRenderer::resize(Vec2 drawable) {
  // Negative sizes become 0, which drawPicture() treats as minimised.
  mImpl->drawable = glm::max(drawable, Vec2(0));
  mImpl->overlay.setScreenSize(mImpl->drawable);
}

void GlRenderer::shutdown() { mImpl->release(); }

std::string GlRenderer::description() const {
  auto str = [](GLenum e) {
    const auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

void GlRenderer::sceneSwapped(Runtime& rt) {
  if (mImpl->alive) mImpl->warmUp(rt);
}

void GlRenderer::render(Runtime& rt) {
  if (mImpl->alive) mImpl->drawFrame(rt);
  // Both lists are emptied even when nothing was drawn; otherwise they would keep growing from
  // frame to frame.
  mImpl->overlay.clear();
  rt.services().require<DebugDraw>().clear();
}

void GlRenderer::renderEmpty() {
  if (!mImpl->alive) return;
  mImpl->state.framebuffer(0);
  mImpl->state.viewport(0, 0, static_cast<int>(mImpl->drawable.x),
                        static_cast<int>(mImpl->drawable.y));
  mImpl->state.pass(kOpaquePass);  // depth written, no scissor: the clear reaches everything
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Vec2 GlRenderer::screenSize() const { return mImpl->drawable; }
DrawList2D& GlRenderer::overlay() { return mImpl->overlay; }

// Only stores the path; the file is written at the end of the next drawn frame. A second request
// before then replaces the first, and true does not mean the file was written.
bool GlRenderer::requestScreenshot(std::string path) {
  mImpl->screenshot = std::move(path);
  return true;
}

// A reference to the live numbers, which the next drawPicture() resets.
const FrameStats& GlRenderer::stats() const { return mImpl->stats; }
void GlRenderer::setStatsOverlay(bool on) { mImpl->showStats = on; }
bool GlRenderer::statsOverlay() const { return mImpl->showStats; }

}  // namespace engine::render
