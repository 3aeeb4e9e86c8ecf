// The GL renderer's insides, shared by its source files. The members are
// grouped by the file that owns them (sets them up, changes them); the
// others only read them:
//
//   gl_renderer.cpp    set-up, the frame, the public face
//   gl_batches.cpp     the static batches on the GPU: baked light, clusters shown
//   gl_items.cpp       the frame's lights and draw items, their sort keys
//   gl_shadow.cpp      the shadow-casting spot light and its map
//   gl_scene_pass.cpp  drawing the items, the sky, the debug lines
//   gl_overlay.cpp     the upscale, the UI list, stats, screenshots
//   gl_warm_up.cpp     a swapped-in scene readied before its first frame
//
// Internal to engine/render. Threading: main thread, context current.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/debug_draw.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/render/frame_prep.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/gl_resources.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/gl_state.hpp"
#include "engine/render/material.hpp"
#include "engine/render/static_batches.hpp"
#include "engine/render/vertex_lights.hpp"

namespace engine::render {

class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
struct SceneLook;

namespace gl {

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

struct SceneProgram : Program<SceneUniforms> {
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

enum class Pass : uint8_t { Opaque, Transparent, Additive };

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

// The light-count variant an item is drawn with. Blended lit surfaces
// (glass) are few and have few vertices: one count for all of them spares
// the driver four variants of the program (a software GL compiles each for
// 50-120 ms); the slots no light fills add nothing.
inline int programVariant(const DrawItem& it) {
  return it.pass == Pass::Transparent ? kLightVariants - 1 : lightVariant(it.lightCount);
}

// The order items are drawn in, as one number: pass, then render queue,
// then opaque by `state` (program and material: what a draw costs the
// driver besides its triangles is mostly the state it changes) and near to
// far within it (a software rasteriser gains from early depth rejection),
// blended far to near. `state` has 14 bits.
uint64_t sortKey(Pass pass, int renderQueue, float distance, uint32_t state = 0);

// Lit by the scene's lights per vertex (and by the spot per pixel): lines and
// particles never are, whatever their material.
inline bool litPerVertex(const Material& m, bool unlitOverride) {
  return !unlitOverride && (m.shader == ShaderKind::Lit || m.shader == ShaderKind::Transparent);
}

inline Pass passOf(const Material& m) {
  switch (m.shader) {
    case ShaderKind::Transparent: return Pass::Transparent;
    case ShaderKind::Additive: return Pass::Additive;
    default: return Pass::Opaque;
  }
}

}  // namespace gl

struct GlRenderer::Impl {
  // gl_renderer.cpp: set-up, the frame ------------------------------------
  bool gles = true;
  bool alive = false;
  Vec2 drawable{0};
  gl::StateCache state;
  gl::Resources res{state};
  gl::Target picture;
  gl::Program<gl::ShadowUniforms> shadowProg;
  gl::Program<gl::SkyUniforms> skyProg;
  gl::Program<gl::ColorUniforms> colorProg;
  gl::Program<gl::OverlayUniforms> overlayProg;
  gl::Program<gl::UpscaleUniforms> upscaleProg, tintProg;
  gl::SceneProgram scene[gl::kLightVariants][2];  // [lights per vertex][spot per pixel]
  GLuint emptyVao = 0;
  PreparedFrame frame;
  bool areaCulling = false;  // this frame: the scene has areas and culling by them is on
  FrameStats stats;
  double smoothedMs = 16.7;
  std::set<GLenum> reportedGlErrors;

  bool init(std::string& error);
  void release();
  void drawFrame(Runtime& rt);
  // The frame's 3D picture (culling, batches, shadow map, every view) into
  // `picture`, particles advanced by `dt`; false when there is nothing to draw on.
  bool drawPicture(Runtime& rt, float dt, int& scale);
  // gl_warm_up.cpp: after a scene swap, what its first frame would do first.
  void warmUp(Runtime& rt);
  // Every way the scene's renderers can be drawn (program variant, pass
  // state, texture sampling, vertex layout), drawn once into a corner of
  // the picture.
  void warmVariants(Runtime& rt);
  void warmShadowPass(const std::vector<MeshRenderer*>& meshes);

  // gl_batches.cpp: the static batches on the GPU -------------------------
  StaticBatcher batcher;
  std::vector<gl::GpuBatch> gpuBatches;  // parallel to batcher.batches()
  int gpuBatchesOf = -1;                 // the batcher's rebuild they were made for
  LightHistory lightHistory;
  std::vector<VertexLight> bakeLights;  // scratch
  std::vector<const Light*> bakeWho;
  std::vector<uint32_t> clusterIds, clusterIdx;
  std::vector<gl::GpuVertex> clusterVerts;
  std::vector<Vec3> clusterBaked;

  void syncBatches();
  // The batch's baked light, brought up to the frame's steady lights.
  void bakeBatch(size_t index, const Light* perPixel);
  // The batch's buffers for a pass: the clusters in `ids` (kept while they are the same).
  void showClusters(size_t index, int pass, const std::vector<uint32_t>& ids);

  // gl_items.cpp: the frame's lights and draw items -----------------------
  std::vector<gl::FrameLight> lights;
  std::vector<gl::DrawItem> items;
  std::vector<std::pair<uint64_t, uint32_t>> order;  // sort key, index in items
  std::vector<const Material*> materialRank;         // scratch
  std::vector<gl::GpuVertex> streamVerts;
  std::vector<uint32_t> streamIdx;
  std::vector<Vec3> linePoints;  // scratch
  std::vector<float> lineAlong;
  std::shared_ptr<Material> defaultLit, defaultLine, defaultParticle;
  std::shared_ptr<Texture> dotTexture;

  // This view's distance from which the fog alone colours an opaque surface
  // below the eye, where what lies behind it is of that colour too; 0: none.
  float fogHidesFrom = 0;
  bool fogCulling = true;  // the registry's switch, this frame

  void collectLights(RenderRegistry& reg);
  void fogFor(const CameraView& view, const SceneLook& look);
  bool hiddenByFog(const Bounds& b, const Material& m, const Vec3& eye) const;
  // The strongest lights (at most 8) for a box, besides `skip` and, when
  // `unbakedOnly`, those the static batches have in their vertices.
  int chooseLights(const Bounds& b, const Light* skip, bool unbakedOnly,
                   int (&out)[gl::kMaxLights]) const;
  void buildItems(const CameraView& view, const SceneLook& look);
  void addBatchItems(const CameraView& view);
  void addRendererItem(Renderer& r, const CameraView& view);
  void chooseItemLights(gl::DrawItem& it, bool batched);
  void appendLine(const LineRenderer& line, const CameraView& view);
  void appendParticles(const ParticleSystem& ps, const CameraView& view);

  // gl_shadow.cpp: the shadow-casting spot light --------------------------
  gl::ShadowMap shadow;
  const Light* spotLight = nullptr;  // this frame's, drawn per pixel; null: none
  Frustum spotFrustum;               // its cone (the shadow map's frustum)
  VertexLight spotVertexLight;
  Mat4 shadowMatrix{1};  // world to the map's texture space
  AreaView spotAreas;    // what the spot light reaches through the portals
  const std::vector<Renderer*>* allRenderers = nullptr;

  // Picks the frame's spot (the enabled shadow caster nearest the first camera).
  void chooseSpotLight();
  void drawShadowMap();

  // gl_scene_pass.cpp: the 3D passes --------------------------------------
  uint64_t viewStamp = 0;

  // The opaque items, or the blended ones (glass, lines, particles).
  void drawItems(const CameraView& view, const SceneLook& look, Vec2 picture, bool blended);
  void drawSky(const CameraView& view, const SceneLook& look);
  void drawDebugLines(const CameraView& view, const DebugDraw& debug);
  std::vector<gl::GpuVertex> debugVerts;  // scratch

  // gl_overlay.cpp: the window's own pixels -------------------------------
  DrawList2D overlay, statsList;
  bool showStats = false;
  std::string screenshot;

  // A colour blended over the whole picture (straight alpha).
  void tintPicture(Rgba8 tint);
  // The picture scaled up to the window.
  void present(int scale);
  void drawList(const DrawList2D& list, uint32_t fromIndex = 0);
  void drawStats();
  void writeScreenshot();
};

}  // namespace engine::render
