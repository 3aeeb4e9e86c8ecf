// After a scene swap, before the new scene's first frame: its picture is
// drawn once off screen (the static batches merged and uploaded, the shader
// variants its first view needs compiled by the driver), every renderer's
// mesh and texture uploaded whether seen yet or not, every other way its
// renderers can be drawn drawn once into a corner of it, and the GPU's work
// waited for. The window still shows the old scene's last picture (the
// loading panel), so this is the load's time, not a slow first frame.
//
// A driver builds a variant of a program for each combination of state a
// draw meets: the pass's blending and depth writes, how the texture is
// sampled, the vertex layout. A software one (llvmpipe) takes 30-300 ms of
// LLVM for each, so the first time the torch came on, or a lamp's light
// first reached a batch, was a hitch of that size. The variants a renderer
// can meet are the light counts and spot of `drawItems` for every look of
// the scene's renderers, switched off ones included.
#include <algorithm>
#include <map>
#include <tuple>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

using namespace gl;

namespace {

constexpr int kWarmPixels = 4;

enum class Source : uint8_t { Batch, Mesh, Stream };

// What of a draw, besides its program, a driver may key a variant on.
struct Look {
  Source source;
  Pass pass;
  bool cull, lit;
  TextureFormat format;
  TextureFilter filter;
  TextureWrap wrap;
  bool mips, powerOfTwo;
  auto key() const {
    return std::tie(source, pass, cull, lit, format, filter, wrap, mips, powerOfTwo);
  }
  friend bool operator<(const Look& a, const Look& b) { return a.key() < b.key(); }
};

Look lookOf(Source source, const Material& m, bool unlitOverride) {
  const Texture& t = m.texture ? *m.texture : *Texture::white();
  auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  return {source,
          passOf(m),
          !m.doubleSided && !unlitOverride,
          litPerVertex(m, unlitOverride),
          t.format(),
          t.filter,
          t.wrap,
          hasMipmaps(t),
          pot(t.width()) && pot(t.height())};
}

// The cheapest draw of each look: fewest indices.
struct Pick {
  DrawItem item;
  GLsizei indices = 0;
};
void keep(std::map<Look, Pick>& picks, const Look& look, const DrawItem& item, GLsizei indices) {
  auto [it, added] = picks.try_emplace(look, Pick{item, indices});
  if (!added && indices < it->second.indices) it->second = {item, indices};
}

}  // namespace

void GlRenderer::Impl::warmUp(Runtime& rt) {
  int scale = 1;
  if (!drawPicture(rt, 0.0f, scale)) return;
  for (Renderer* r : RenderRegistry::of(rt.ctx()).renderers) {
    if (r->kind() == RendererKind::Mesh) res.mesh(static_cast<MeshRenderer*>(r)->meshRef());
    if (const Material* m = r->drawnMaterial(); m && m->texture) res.bindTexture(*m->texture, 0);
  }
  warmVariants(rt);
  glFinish();
}

void GlRenderer::Impl::warmVariants(Runtime& rt) {
  Scene* scene = rt.world().activeScene();
  if (!scene || frame.views.empty() || !picture.fbo) return;
  // The scene's renderers and lights, switched off ones too: a lamp or the
  // torch switched on later meets these variants.
  std::vector<Renderer*> renderers;
  bool spotCasts = false;
  scene->visitAll([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      if (auto* r = dynamic_cast<Renderer*>(c.get())) renderers.push_back(r);
      if (auto* l = dynamic_cast<Light*>(c.get()); l && l->shadows && l->type == LightType::Spot)
        spotCasts = true;
    }
  });

  std::map<Look, Pick> picks;
  const std::vector<StaticBatch>& batches = batcher.batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    const GpuBatch::Shown& shown = gpuBatches[i].shown[GpuBatch::kView];
    DrawItem it;
    it.batch = static_cast<int>(i);
    it.material = batches[i].material;
    const GLsizei n = shown.filled && shown.count > 0
                          ? shown.count
                          : static_cast<GLsizei>(batches[i].clusters.front().indexCount);
    keep(picks, lookOf(Source::Batch, *it.material, false), it, n);
  }
  std::vector<MeshRenderer*> meshes;
  for (Renderer* r : renderers) {
    DrawItem it;
    if (r->kind() == RendererKind::Mesh) {
      auto* mr = static_cast<MeshRenderer*>(r);
      if (batcher.isBatched(mr) || !(it.mesh = res.mesh(mr->meshRef()))) continue;
      meshes.push_back(mr);
      it.material = r->drawnMaterial() ? r->drawnMaterial() : defaultLit.get();
      if (it.material->texture) res.bindTexture(*it.material->texture, 0);
      keep(picks, lookOf(Source::Mesh, *it.material, false), it, it.mesh->indexCount);
    } else {
      it.unlitOverride = true;
      it.material = r->drawnMaterial()                ? r->drawnMaterial()
                    : r->kind() == RendererKind::Line ? defaultLine.get()
                                                      : defaultParticle.get();
      keep(picks, lookOf(Source::Stream, *it.material, true), it, 3);
    }
  }
  // Effects made later (flames, sparks) draw as the default particle does.
  for (Material* m : {defaultLine.get(), defaultParticle.get()}) {
    DrawItem it;
    it.unlitOverride = true;
    it.material = m;
    keep(picks, lookOf(Source::Stream, *m, true), it, 3);
  }

  // A light of no colour for the light counts' slots.
  FrameLight& dark = lights.emplace_back();
  dark.light = nullptr;
  dark.v.color = Vec4(0, 0, 0, 1);
  const int darkIndex = static_cast<int>(lights.size()) - 1;
  items.clear();
  order.clear();
  streamVerts.assign(3, gpuVertex(Vec3(0), Vec2(0), Color::white()));
  streamIdx = {0, 1, 2};
  res.fill(res.scene, streamVerts.data(), streamVerts.size() * sizeof(GpuVertex), streamIdx.data(),
           streamIdx.size() * 4);
  for (auto& [look, pick] : picks) {
    DrawItem it = pick.item;
    if (it.batch >= 0) {
      const GpuBatch::Shown& shown =
          gpuBatches[static_cast<size_t>(it.batch)].shown[GpuBatch::kView];
      if (!shown.filled || shown.count == 0)
        showClusters(static_cast<size_t>(it.batch), GpuBatch::kView, {0});
    } else if (!it.mesh) {
      it.streamCount = 3;
    }
    it.pass = look.pass;
    for (int v = 0; v < (look.lit ? kLightVariants : 1); ++v)
      for (int spot = 0; spot < (look.lit && spotCasts ? 2 : 1); ++spot) {
        it.lightCount = kLightCounts[v];
        if (programVariant(it) != v) continue;  // never drawn with this one
        std::fill_n(it.lights, it.lightCount, darkIndex);
        it.spot = spot == 1;
        order.emplace_back(sortKey(it.pass, 0, 0), static_cast<uint32_t>(items.size()));
        items.push_back(it);
      }
  }
  std::stable_sort(order.begin(), order.end());

  // Into a corner of the picture (the next frame clears it): a target of
  // its own would be another format to the driver, with variants of its own.
  state.framebuffer(picture.fbo);
  state.viewport(0, 0, kWarmPixels, kWarmPixels);
  const Vec2 size{static_cast<float>(kWarmPixels)};
  drawItems(frame.views.front(), *frame.look, size, false);
  drawItems(frame.views.front(), *frame.look, size, true);
  if (spotCasts) warmShadowPass(meshes);
  lights.pop_back();
  items.clear();
  order.clear();
}

void GlRenderer::Impl::warmShadowPass(const std::vector<MeshRenderer*>& meshes) {
  // The shadow map's two vertex layouts: a batch and a mesh.
  state.framebuffer(shadow.fbo);
  state.viewport(0, 0, shadow.size, shadow.size);
  state.pass(kShadowPass);
  state.program(shadowProg.id);
  glUniformMatrix4fv(shadowProg.u.viewProj, 1, GL_FALSE, glm::value_ptr(Mat4(1)));
  glUniformMatrix4fv(shadowProg.u.model, 1, GL_FALSE, glm::value_ptr(Mat4(1)));
  if (!gpuBatches.empty()) {
    const GpuBatch::Shown& shown = gpuBatches.front().shown[GpuBatch::kShadow];
    if (!shown.filled || shown.count == 0) showClusters(0, GpuBatch::kShadow, {0});
    state.vertexArray(gpuBatches.front().buffers.vao[GpuBatch::kShadow]);
    glDrawElements(GL_TRIANGLES, shown.count, GL_UNSIGNED_INT, nullptr);
  }
  for (MeshRenderer* mr : meshes)
    if (const Resources::GpuMesh* g = res.mesh(mr->meshRef()); g && mr->castShadows) {
      state.vertexArray(g->vao);
      glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
      break;
    }
}

}  // namespace engine::render
