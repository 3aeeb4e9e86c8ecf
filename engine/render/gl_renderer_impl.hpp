// The GL renderer's insides, shared by its source files (gl_renderer.cpp:
// set-up and the frame; gl_scene_pass.cpp: lights, items, shadow, sky, the
// 3D passes; gl_overlay.cpp: the upscale, the UI list, stats, screenshots).
// Internal to engine/render. Threading: main thread, context current.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/draw2d.hpp"
#include "engine/render/frame_prep.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/gl_resources.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/material.hpp"
#include "engine/render/static_batches.hpp"

namespace engine::render {

class Light;
class LineRenderer;
class ParticleSystem;
class RenderSettings;

namespace gl {

// Uniform locations of the scene program.
struct SceneUniforms {
  GLint model, viewProj, normalMat, cameraPos, color, ambient, tiling, lit, lightCount, lightPos,
      lightColor, lightDir, fog, snap, shadowLight, shadowMatrix, tex, shadowMap, emission,
      fogColor, dither, picture;
  void find(GLuint p) {
    auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
    model = u("uModel"), viewProj = u("uViewProj"), normalMat = u("uNormalMat");
    cameraPos = u("uCameraPos"), color = u("uColor"), ambient = u("uAmbient");
    tiling = u("uTiling"), lit = u("uLit"), lightCount = u("uLightCount");
    lightPos = u("uLightPos"), lightColor = u("uLightColor"), lightDir = u("uLightDir");
    fog = u("uFog"), snap = u("uSnap"), shadowLight = u("uShadowLight");
    shadowMatrix = u("uShadowMatrix"), tex = u("uTex"), shadowMap = u("uShadowMap");
    emission = u("uEmission"), fogColor = u("uFogColor"), dither = u("uDither");
    picture = u("uPicture");
  }
};

struct FrameLight {
  Vec4 pos, color, dir;
  const Light* light;
  float strength;  // for choosing the 8 per object
};

enum class Pass { Opaque, Transparent, Additive };

// One draw of the scene program.
struct DrawItem {
  const Resources::GpuMesh* mesh = nullptr;  // or a range of the scene stream
  GLsizei streamFirst = 0, streamCount = 0;
  Material* material = nullptr;
  Mat4 model{1};
  Bounds bounds;
  Pass pass = Pass::Opaque;
  bool unlitOverride = false;  // lines and particles
  float distance = 0;
};

inline Pass passOf(const Material& m) {
  switch (m.shader) {
    case ShaderKind::Transparent: return Pass::Transparent;
    case ShaderKind::Additive: return Pass::Additive;
    default: return Pass::Opaque;
  }
}

inline std::shared_ptr<Material> makeDefault(ShaderKind kind, std::shared_ptr<Texture> tex,
                                             const char* path) {
  auto m = std::make_shared<Material>();
  m->shader = kind;
  m->texture = std::move(tex);
  m->setPath(path);
  return m;
}

}  // namespace gl

struct GlRenderer::Impl {
  bool gles = true;
  bool alive = false;
  Vec2 drawable{0};
  gl::Resources res;
  gl::Target picture;
  gl::ShadowMap shadow;
  GLuint sceneProg = 0, shadowProg = 0, skyProg = 0, colorProg = 0, overlayProg = 0;
  gl::SceneUniforms su{};
  GLuint emptyVao = 0;
  StaticBatcher batcher;
  PreparedFrame frame;
  DrawList2D overlay, statsList;
  FrameStats stats;
  bool showStats = false;
  std::string screenshot;
  double smoothedMs = 16.7;
  std::shared_ptr<Material> defaultLit, defaultLine, defaultParticle;
  std::vector<gl::FrameLight> lights;
  std::vector<gl::DrawItem> items;
  std::vector<gl::GpuVertex> streamVerts;
  std::vector<uint32_t> streamIdx;
  std::shared_ptr<Texture> dotTexture;
  const std::vector<Renderer*>* allRenderers = nullptr;
  std::set<GLenum> reportedGlErrors;

  bool init(std::string& error);
  void release();
  void drawFrame(Runtime& rt);
  void collectLights(RenderRegistry& reg);
  int chooseLights(const Bounds& b, int (&out)[gl::kMaxLights]) const;
  void buildItems(const CameraView& view);
  void appendLine(const LineRenderer& line, const CameraView& view);
  void appendParticles(const ParticleSystem& ps, const CameraView& view);
  void drawShadowMap(const Light& light, Mat4& shadowMatrix);
  void drawSky(const CameraView& view, const RenderSettings* s);
  // The opaque items, or the blended ones (glass, lines, particles).
  void drawItems(const CameraView& view, const RenderSettings* s, const Mat4& shadowMatrix,
                 const Light* shadowLight, Vec2 picture, bool blended);
  void drawDebugLines(const CameraView& view);
  void present(int scale);
  void drawList(const DrawList2D& list);
  void drawStats();
  void writeScreenshot();
};

}  // namespace engine::render
