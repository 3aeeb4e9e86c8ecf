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

bool GlRenderer::Impl::init(std::string& error) {
  const struct {
    const ShaderSource& src;
    GLuint* out;
  } programs[] = {{kShadowShader, &shadowProg},
                  {kSkyShader, &skyProg},
                  {kColorShader, &colorProg},
                  {kOverlayShader, &overlayProg},
                  {kUpscaleShader, &upscaleProg}};
  for (auto& p : programs) {
    *p.out = buildProgram(p.src, gles, error);
    if (!*p.out) return false;
  }
  for (int v = 0; v < kLightVariants; ++v)
    for (int spot = 0; spot < 2; ++spot) {
      const std::string defines =
          fmt::format("#define LIGHTS {}\n#define SPOT {}\n", kLightCounts[v], spot);
      SceneProgram& p = scene[v][spot];
      p.prog = buildProgram(kSceneShader, gles, error, defines);
      if (!p.prog) return false;
      p.u.find(p.prog);
    }
  uUpscalePlace = glGetUniformLocation(upscaleProg, "uPlace");
  uUpscaleWindow = glGetUniformLocation(upscaleProg, "uWindow");
  uUpscaleTint = glGetUniformLocation(upscaleProg, "uTint");
  uUpscalePicture = glGetUniformLocation(upscaleProg, "uPicture");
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
  glFrontFace(GL_CW);  // our triangles wind clockwise seen from the front
  alive = true;
  return true;
}

void GlRenderer::Impl::release() {
  if (!alive) return;
  res.releaseAll();
  for (GpuBatch& b : gpuBatches) b.buffers.release();
  gpuBatches.clear();
  gpuBatchesOf = -1;
  picture.release();
  shadow.release();
  for (GLuint* p : {&shadowProg, &skyProg, &colorProg, &overlayProg, &upscaleProg}) {
    if (*p) glDeleteProgram(*p);
    *p = 0;
  }
  for (auto& variant : scene)
    for (SceneProgram& p : variant) {
      if (p.prog) glDeleteProgram(p.prog);
      p = {};
    }
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  emptyVao = 0;
  alive = false;
}

void GlRenderer::Impl::drawFrame(Runtime& rt) {
  const auto begin = std::chrono::steady_clock::now();
  RenderRegistry& reg = RenderRegistry::of(rt.ctx());
  res.beginFrame(reg.frame + 1);
  prepareFrame(reg, drawable, rt.clock().deltaTime(), frame);
  stats = {};
  stats.visibleRenderers = frame.visibleRenderers;
  stats.lights = static_cast<int>(reg.lights.size());
  const double frameMs = rt.clock().unscaledDeltaTime() * 1000.0;
  smoothedMs = smoothedMs * 0.9 + frameMs * 0.1;
  stats.frameMs = frameMs;
  if (drawable.x < 1 || drawable.y < 1) return;  // minimised: nothing to draw on

  const RenderSettings* s = frame.settings;
  // The picture: whole-number scale so its pixels stay square.
  const int lines = s ? s->pixelHeight : 240;
  const int scale =
      lines > 0 ? std::max(1, static_cast<int>(std::lround(drawable.y / static_cast<float>(lines))))
                : 1;
  const int pw = static_cast<int>(std::ceil(drawable.x / static_cast<float>(scale)));
  const int ph = static_cast<int>(std::ceil(drawable.y / static_cast<float>(scale)));
  if (!picture.ensure(pw, ph)) return;

  batcher.update(reg, s ? s->batchCell : StaticBatcher::kDefaultCell);
  syncBatches();
  stats.batches = static_cast<int>(batcher.batches().size());
  lightHistory.update(reg.lights);
  collectLights(reg);
  allRenderers = &reg.renderers;

  // The shadow-casting spot light: the enabled one nearest the first camera.
  const Light* shadowLight = nullptr;
  Mat4 shadowMatrix(1);
  if (shadow.fbo && !frame.views.empty()) {
    float best = 1e30f;
    for (const FrameLight& l : lights)
      if (l.light->shadows && l.light->type == LightType::Spot) {
        const float d = glm::length(Vec3(l.v.pos) - frame.views.front().position);
        if (d < best) best = d, shadowLight = l.light;
      }
  }
  spotLight = shadowLight;
  if (shadowLight) drawShadowMap(*shadowLight, shadowMatrix);

  glBindFramebuffer(GL_FRAMEBUFFER, picture.fbo);
  glViewport(0, 0, pw, ph);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Color fogColor = s && s->fog ? s->fogColor : Color::black();
  glClearColor(fogColor.r, fogColor.g, fogColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t i = 0; i < frame.views.size(); ++i) {
    const CameraView& view = frame.views[i];
    const Camera& cam = *view.camera;
    if (cam.clear == CameraClear::SolidColor) {
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    buildItems(view);
    const Vec2 pic{static_cast<float>(pw), static_cast<float>(ph)};
    drawItems(view, s, shadowMatrix, shadowLight, pic, false);
    if (cam.clear == CameraClear::Sky) drawSky(view, s);
    drawItems(view, s, shadowMatrix, shadowLight, pic, true);
    if (i + 1 == frame.views.size()) drawDebugLines(view);
  }
  overlay.setScreenSize(drawable);
  // A fade or tint over the whole screen costs nothing more in the upscale.
  const Rgba8 tint = overlay.openingTint();
  present(scale, tint);
  drawList(overlay, tint.a > 0 ? 6 : 0);
  stats.cpuMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  if (showStats) drawStats();
  if (!screenshot.empty()) writeScreenshot();
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    // Once per kind: a broken state must not flood the log.
    if (reportedGlErrors.insert(e).second)
      warnf("GL error 0x{:04x} in frame {} (views {}, draws {})", e, reg.frame, frame.views.size(),
            stats.drawCalls);
  }
}

// ---------------------------------------------------------------------------

GlRenderer::GlRenderer() : mImpl(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() = default;

std::shared_ptr<GlRenderer> GlRenderer::create(const GlSurface& surface, std::string& error) {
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

void GlRenderer::render(Runtime& rt) {
  if (mImpl->alive) mImpl->drawFrame(rt);
  mImpl->overlay.clear();
  DebugDraw::instance().clear();
}

void GlRenderer::renderEmpty() {
  if (!mImpl->alive) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, static_cast<GLsizei>(mImpl->drawable.x),
             static_cast<GLsizei>(mImpl->drawable.y));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Vec2 GlRenderer::screenSize() const { return mImpl->drawable; }
DrawList2D& GlRenderer::overlay() { return mImpl->overlay; }

bool GlRenderer::requestScreenshot(std::string path) {
  mImpl->screenshot = std::move(path);
  return true;
}

const FrameStats& GlRenderer::stats() const { return mImpl->stats; }
void GlRenderer::setStatsOverlay(bool on) { mImpl->showStats = on; }
bool GlRenderer::statsOverlay() const { return mImpl->showStats; }
void GlRenderer::setDebugLines(bool on) { DebugDraw::instance().setAll(on); }
bool GlRenderer::debugLines() const { return DebugDraw::instance().anyEnabled(); }

}  // namespace engine::render
