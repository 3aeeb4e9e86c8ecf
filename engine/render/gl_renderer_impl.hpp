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
#include "engine/render/vertex_lights.hpp"

namespace engine::render {

class Light;
class LineRenderer;
class ParticleSystem;
class RenderSettings;

namespace gl {

// Uniform locations of one build of the scene program.
struct SceneUniforms {
  GLint model, viewProj, normalMat, cameraPos, color, ambient, tiling, lit, lightPos, lightColor,
      lightDir, fog, snap, shadowMatrix, tex, shadowMap, emission, fogColor, dither, picture,
      spotPos, spotColor, spotDir;
  void find(GLuint p) {
    auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
    model = u("uModel"), viewProj = u("uViewProj"), normalMat = u("uNormalMat");
    cameraPos = u("uCameraPos"), color = u("uColor"), ambient = u("uAmbient");
    tiling = u("uTiling"), lit = u("uLit");
    lightPos = u("uLightPos"), lightColor = u("uLightColor"), lightDir = u("uLightDir");
    fog = u("uFog"), snap = u("uSnap"), shadowMatrix = u("uShadowMatrix"), tex = u("uTex");
    shadowMap = u("uShadowMap"), emission = u("uEmission"), fogColor = u("uFogColor");
    dither = u("uDither"), picture = u("uPicture"), spotPos = u("uSpotPos");
    spotColor = u("uSpotColor"), spotDir = u("uSpotDir");
  }
};

// The scene program is built per count of lights per vertex (rounded up to
// one of these, the rest given no colour) and with or without the spot
// light per pixel.
inline constexpr int kLightCounts[] = {0, 1, 2, 4, 8};
inline constexpr int kLightVariants = 5;
inline int lightVariant(int lights) {
  int v = 0;
  while (v + 1 < kLightVariants && kLightCounts[v] < lights) ++v;
  return v;
}

struct SceneProgram {
  GLuint prog = 0;
  SceneUniforms u{};
  uint64_t viewStamp = 0;  // the view whose uniforms it holds
};

struct FrameLight {
  VertexLight v;
  const Light* light;
  float strength;  // for choosing the 8 per object
  bool baked;      // steady: baked into the static batches' vertices, not lit per frame
};

// A static batch as drawn: its vertices as the GPU takes them, the light
// baked into each, the lights that light was made of, and per pass the
// clusters its buffers hold.
struct GpuBatch {
  static constexpr int kView = 0, kShadow = 1;
  BatchBuffers buffers;
  std::vector<GpuVertex> vertices;
  std::vector<Vec3> baked;
  struct Shown {
    std::vector<uint32_t> clusters;
    GLsizei count = 0;  // indices
    bool filled = false;
  };
  Shown shown[2];
  std::vector<const Light*> bakedWho;
  std::vector<VertexLight> bakedWith;
};

enum class Pass { Opaque, Transparent, Additive };

// One draw of the scene program.
struct DrawItem {
  const Resources::GpuMesh* mesh = nullptr;  // or a static batch, or a range of the scene stream
  int batch = -1;                            // index in the batcher's list
  GLsizei streamFirst = 0, streamCount = 0;
  Material* material = nullptr;
  Mat4 model{1};
  Bounds bounds;
  Pass pass = Pass::Opaque;
  bool unlitOverride = false;  // lines and particles
  bool spot = false;           // lit by the shadow-casting spot, per pixel
  int lightCount = 0;          // per vertex, in `lights`
  int lights[kMaxLights];      // indices in the frame's lights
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
  GLuint shadowProg = 0, skyProg = 0, colorProg = 0, overlayProg = 0, upscaleProg = 0;
  GLint uUpscalePlace = -1, uUpscaleWindow = -1, uUpscaleTint = -1, uUpscalePicture = -1;
  gl::SceneProgram scene[gl::kLightVariants][2];  // [lights per vertex][spot per pixel]
  uint64_t viewStamp = 0;
  GLuint emptyVao = 0;
  StaticBatcher batcher;
  std::vector<gl::GpuBatch> gpuBatches;  // parallel to batcher.batches()
  int gpuBatchesOf = -1;                 // the batcher's rebuild they were made for
  LightHistory lightHistory;
  std::vector<VertexLight> bakeLights;  // scratch
  std::vector<const Light*> bakeWho;
  std::vector<uint32_t> clusterIds, clusterIdx;
  std::vector<gl::GpuVertex> clusterVerts;
  std::vector<Vec3> clusterBaked;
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
  // The strongest lights (at most 8) for a box, besides `skip` and, when
  // `unbakedOnly`, those the static batches have in their vertices.
  int chooseLights(const Bounds& b, const Light* skip, bool unbakedOnly,
                   int (&out)[gl::kMaxLights]) const;
  void syncBatches();
  // The batch's baked light, brought up to the frame's steady lights.
  void bakeBatch(size_t index, const Light* perPixel);
  // The batch's buffers for a pass: the clusters in `ids` (kept while they are the same).
  void showClusters(size_t index, int pass, const std::vector<uint32_t>& ids);
  void buildItems(const CameraView& view);
  void chooseItemLights(gl::DrawItem& it, bool batched);
  void appendLine(const LineRenderer& line, const CameraView& view);
  void appendParticles(const ParticleSystem& ps, const CameraView& view);
  void drawShadowMap(const Light& light, Mat4& shadowMatrix);
  void drawSky(const CameraView& view, const RenderSettings* s);
  // The opaque items, or the blended ones (glass, lines, particles).
  void drawItems(const CameraView& view, const RenderSettings* s, const Mat4& shadowMatrix,
                 const Light* shadowLight, Vec2 picture, bool blended);
  const Light* spotLight = nullptr;  // this frame's shadow-casting spot, per pixel
  Frustum spotFrustum;               // its cone (the shadow map's frustum)
  VertexLight spotVertexLight;
  void drawDebugLines(const CameraView& view);
  // The picture scaled up to the window, under `tint` (straight alpha).
  void present(int scale, Rgba8 tint);
  void drawList(const DrawList2D& list, uint32_t fromIndex = 0);
  void drawStats();
  void writeScreenshot();
};

}  // namespace engine::render
