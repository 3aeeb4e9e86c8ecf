#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/debug_draw.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

using namespace gl;

void GlRenderer::Impl::collectLights(RenderRegistry& reg) {
  lights.clear();
  for (const Light* l : reg.lights) {
    const Vec3 c = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    if (l->intensity <= 0 || (c.r <= 0 && c.g <= 0 && c.b <= 0)) continue;
    FrameLight f;
    f.light = l;
    f.v = packLight(*l);
    f.strength = std::max({c.r, c.g, c.b});
    // A shadow-casting spot may be the one drawn per pixel: never baked.
    f.baked = lightHistory.bakeable(l) && !(l->shadows && l->type == LightType::Spot);
    lights.push_back(f);
  }
}

int GlRenderer::Impl::chooseLights(const Bounds& b, const Light* skip, bool unbakedOnly,
                                   int (&out)[kMaxLights]) const {
  // The strongest lights that reach the box: directional always, others by
  // how much they bring at the box's nearest point.
  std::pair<float, int> best[kMaxLights];
  int n = 0;
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    const FrameLight& l = lights[static_cast<size_t>(i)];
    if (l.light == skip || (unbakedOnly && l.baked)) continue;
    const float score = lightReach(l.v, b);
    if (score <= 0) continue;
    if (n < kMaxLights) {
      best[n++] = {score, i};
    } else {
      auto weakest = std::min_element(best, best + n);
      if (weakest->first < score) *weakest = {score, i};
    }
  }
  for (int i = 0; i < n; ++i) out[i] = best[i].second;
  return n;
}

void GlRenderer::Impl::syncBatches() {
  if (gpuBatchesOf == batcher.rebuilds()) return;
  for (GpuBatch& b : gpuBatches) b.buffers.release();
  gpuBatches.clear();
  gpuBatches.resize(batcher.batches().size());
  for (size_t i = 0; i < gpuBatches.size(); ++i) {
    GpuBatch& g = gpuBatches[i];
    const Mesh& mesh = *batcher.batches()[i].mesh;
    g.buffers.create();
    g.vertices.reserve(mesh.vertices.size());
    for (const Vertex& v : mesh.vertices) g.vertices.push_back(toGpu(v));
    g.baked.assign(mesh.vertices.size(), Vec3(0));
  }
  gpuBatchesOf = batcher.rebuilds();
}

void GlRenderer::Impl::bakeBatch(size_t index, const Light* perPixel) {
  const StaticBatch& b = batcher.batches()[index];
  GpuBatch& g = gpuBatches[index];
  if (b.material->shader != ShaderKind::Lit) return;  // nothing lights it
  bakeLights.clear();
  bakeWho.clear();
  for (const FrameLight& l : lights)
    if (l.baked && l.light != perPixel && lightReach(l.v, b.bounds) > 0) {
      bakeWho.push_back(l.light);
      bakeLights.push_back(l.v);
    }
  if (bakeWho == g.bakedWho && bakeLights == g.bakedWith) return;
  bakeVertexLights(*b.mesh, bakeLights, g.baked);
  g.bakedWho = bakeWho;
  g.bakedWith = bakeLights;
  g.shown[GpuBatch::kView].filled = false;  // its copy of the baked light is old
  ++stats.bakedBatches;
}

void GlRenderer::Impl::showClusters(size_t index, int pass, const std::vector<uint32_t>& ids) {
  GpuBatch& g = gpuBatches[index];
  GpuBatch::Shown& shown = g.shown[pass];
  if (shown.filled && shown.clusters == ids) return;
  const StaticBatch& b = batcher.batches()[index];
  clusterIdx.clear();
  clusterVerts.clear();
  clusterBaked.clear();
  for (uint32_t id : ids) {
    const BatchCluster& c = b.clusters[id];
    const auto offset = static_cast<uint32_t>(clusterVerts.size()) - c.firstVertex;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
      clusterIdx.push_back(b.mesh->indices[i] + offset);
    clusterVerts.insert(clusterVerts.end(), g.vertices.begin() + c.firstVertex,
                        g.vertices.begin() + c.firstVertex + c.vertexCount);
    if (pass == GpuBatch::kView)
      clusterBaked.insert(clusterBaked.end(), g.baked.begin() + c.firstVertex,
                          g.baked.begin() + c.firstVertex + c.vertexCount);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, g.buffers.vbo[pass]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterVerts.size() * sizeof(GpuVertex)),
               clusterVerts.data(), GL_DYNAMIC_DRAW);
  if (pass == GpuBatch::kView) {
    glBindBuffer(GL_ARRAY_BUFFER, g.buffers.bakedVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterBaked.size() * sizeof(Vec3)),
                 clusterBaked.data(), GL_DYNAMIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers.ibo[pass]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(clusterIdx.size() * 4),
               clusterIdx.data(), GL_DYNAMIC_DRAW);
  shown.clusters = ids;
  shown.count = static_cast<GLsizei>(clusterIdx.size());
  shown.filled = true;
}

void GlRenderer::Impl::appendLine(const LineRenderer& line, const CameraView& view) {
  std::vector<Vec3> pts = line.worldPositions();
  if (line.loop && pts.size() > 2) pts.push_back(pts.front());
  if (pts.size() < 2) return;
  float total = 0;
  std::vector<float> along(pts.size(), 0);
  for (size_t i = 1; i < pts.size(); ++i) along[i] = total += glm::length(pts[i] - pts[i - 1]);
  const auto base = static_cast<uint32_t>(streamVerts.size());
  const float half = line.width * 0.5f;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec3 tangent = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
    Vec3 side = glm::cross(tangent, view.position - pts[i]);
    const float len = glm::length(side);
    side = len > 1e-6f ? side / len * half : Vec3(half, 0, 0);
    const Color c = lerp(line.startColor, line.endColor, total > 0 ? along[i] / total : 0);
    streamVerts.push_back(gpuVertex(pts[i] - side, {along[i], 0}, c));
    streamVerts.push_back(gpuVertex(pts[i] + side, {along[i], 1}, c));
  }
  for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
    const uint32_t a = base + i * 2;
    for (uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) streamIdx.push_back(k);
  }
}

void GlRenderer::Impl::appendParticles(const ParticleSystem& ps, const CameraView& view) {
  const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const Mat4& m = ps.transform().localToWorld();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    const Vec3 c = ps.worldSpace ? p.position : Vec3(m * Vec4(p.position, 1));
    const float s = ps.sizeAt(p) * 0.5f;
    const Color col = ps.colorAt(p);
    const auto base = static_cast<uint32_t>(streamVerts.size());
    streamVerts.push_back(gpuVertex(c + (-right + up) * s, {0, 0}, col));
    streamVerts.push_back(gpuVertex(c + (right + up) * s, {1, 0}, col));
    streamVerts.push_back(gpuVertex(c + (right - up) * s, {1, 1}, col));
    streamVerts.push_back(gpuVertex(c + (-right - up) * s, {0, 1}, col));
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) streamIdx.push_back(base + k);
  }
}

void GlRenderer::Impl::chooseItemLights(DrawItem& it, bool batched) {
  const Material& m = *it.material;
  it.lightCount = 0;
  it.spot = false;
  if (it.unlitOverride || (m.shader != ShaderKind::Lit && m.shader != ShaderKind::Transparent))
    return;
  // Batches have the steady lamps in their vertices already.
  it.lightCount = chooseLights(it.bounds, spotLight, batched, it.lights);
  it.spot =
      spotLight && lightReach(spotVertexLight, it.bounds) > 0 && spotFrustum.intersects(it.bounds);
}

void GlRenderer::Impl::buildItems(const CameraView& view) {
  items.clear();
  streamVerts.clear();
  streamIdx.clear();
  const std::vector<StaticBatch>& batches = batcher.batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    const StaticBatch& b = batches[i];
    if (!view.frustum.intersects(b.bounds)) continue;
    // Only the clusters in view that face the eye: the rest would cost
    // their vertices and triangle set-up for nothing.
    clusterIds.clear();
    visibleClusters(b, view.frustum, b.material->doubleSided ? nullptr : &view.position,
                    clusterIds);
    if (clusterIds.empty()) continue;
    bakeBatch(i, spotLight);
    showClusters(i, GpuBatch::kView, clusterIds);
    DrawItem it;
    it.batch = static_cast<int>(i);
    it.material = b.material;
    it.bounds = b.clusters[clusterIds.front()].bounds;
    for (uint32_t id : clusterIds) {
      it.bounds.encapsulate(b.clusters[id].bounds.min);
      it.bounds.encapsulate(b.clusters[id].bounds.max);
    }
    it.pass = passOf(*b.material);
    it.distance =
        glm::length(glm::clamp(view.position, it.bounds.min, it.bounds.max) - view.position);
    chooseItemLights(it, true);
    items.push_back(it);
  }
  for (Renderer* r : view.visible) {
    if (batcher.isBatched(r)) continue;
    DrawItem it;
    r->worldBounds(it.bounds);
    it.distance = glm::length(it.bounds.center() - view.position);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      it.mesh = res.mesh(mr->meshRef());
      if (!it.mesh) continue;
      it.material = mr->drawnMaterial() ? mr->drawnMaterial() : defaultLit.get();
      it.model = mr->transform().localToWorld();
    } else {
      const bool isLine = dynamic_cast<LineRenderer*>(r) != nullptr;
      const auto first = static_cast<GLsizei>(streamIdx.size());
      if (isLine)
        appendLine(static_cast<LineRenderer&>(*r), view);
      else if (auto* ps = dynamic_cast<ParticleSystem*>(r))
        appendParticles(*ps, view);
      it.streamFirst = first;
      it.streamCount = static_cast<GLsizei>(streamIdx.size()) - first;
      if (it.streamCount == 0) continue;
      it.material = r->drawnMaterial() ? r->drawnMaterial()
                                       : (isLine ? defaultLine.get() : defaultParticle.get());
      it.unlitOverride = true;
    }
    it.pass = passOf(*it.material);
    chooseItemLights(it, false);
    items.push_back(it);
  }
  // Opaque near to far (a software rasteriser gains most from early depth
  // rejection), then blended far to near.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.pass != b.pass) return a.pass < b.pass;
    if (a.material->renderQueue != b.material->renderQueue)
      return a.material->renderQueue < b.material->renderQueue;
    return a.pass == Pass::Opaque ? a.distance < b.distance : a.distance > b.distance;
  });
  if (!streamIdx.empty())
    Resources::fill(res.scene, streamVerts.data(), streamVerts.size() * sizeof(GpuVertex),
                    streamIdx.data(), streamIdx.size() * 4);
}

void GlRenderer::Impl::drawShadowMap(const Light& light, Mat4& shadowMatrix) {
  const Transform& t = light.transform();
  const Mat4 view =
      glm::inverse(glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation()));
  const Mat4 proj = glm::perspectiveLH_NO(std::clamp(light.spotAngle, 1.0f, 170.0f) * kDegToRad,
                                          1.0f, 0.05f, std::max(light.range, 0.1f));
  const Mat4 vp = proj * view;
  // Clip space -1..1 to texture space 0..1.
  const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  shadowMatrix = bias * vp;
  const Frustum fr = Frustum::fromMatrix(vp);
  spotFrustum = fr;
  spotVertexLight = packLight(light);

  glBindFramebuffer(GL_FRAMEBUFFER, shadow.fbo);
  glViewport(0, 0, shadow.size, shadow.size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // thin walls and open boxes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadowProg);
  const GLint uModel = glGetUniformLocation(shadowProg, "uModel");
  glUniformMatrix4fv(glGetUniformLocation(shadowProg, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(vp));
  glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(Mat4(1)));
  // The static batches: the clusters in the light's cone that face it, both
  // sides. Of a closed shape the faces toward the light are the nearest to it
  // anyway; a one-sided face turned away lets the light through, as it lets
  // the eye through when the light is the player's own.
  const std::vector<StaticBatch>& batches = batcher.batches();
  const Vec3 lightPos = t.position();
  for (size_t i = 0; i < batches.size(); ++i) {
    if (!fr.intersects(batches[i].bounds)) continue;
    clusterIds.clear();
    visibleClusters(batches[i], fr, batches[i].material->doubleSided ? nullptr : &lightPos,
                    clusterIds);
    if (clusterIds.empty()) continue;
    showClusters(i, GpuBatch::kShadow, clusterIds);
    const GpuBatch::Shown& shown = gpuBatches[i].shown[GpuBatch::kShadow];
    glBindVertexArray(gpuBatches[i].buffers.vao[GpuBatch::kShadow]);
    glDrawElements(GL_TRIANGLES, shown.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += shown.count / 3;
  }
  // Casters: every other enabled mesh renderer in the light's frustum, seen or not.
  Bounds bb;
  for (Renderer* r : *allRenderers) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->castShadows || batcher.isBatched(mr) || !mr->worldBounds(bb) ||
        !fr.intersects(bb))
      continue;
    const Material* m = mr->drawnMaterial();
    if (m && m->shader == ShaderKind::Additive) continue;
    const Resources::GpuMesh* g = res.mesh(mr->meshRef());
    if (!g) continue;
    glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(mr->transform().localToWorld()));
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glFlush();  // rasterised while the camera's draws are put together
  glBindFramebuffer(GL_FRAMEBUFFER, picture.fbo);
}

void GlRenderer::Impl::drawSky(const CameraView& view, const RenderSettings* s) {
  Color horizon = s ? (s->fog ? s->fogColor : Color::black()) : Color::rgba(0.05f, 0.06f, 0.08f);
  Color top = Color::rgba(horizon.r * 0.35f, horizon.g * 0.4f, horizon.b * 0.55f);
  if (s && s->skybox) {
    const Color tint = s->skybox->baseColor();
    if (s->skybox->hasColor("_TopColor")) top = s->skybox->color("_TopColor");
    horizon = {horizon.r * tint.r, horizon.g * tint.g, horizon.b * tint.b, 1};
    top = {top.r * tint.r, top.g * tint.g, top.b * tint.b, 1};
  }
  Vec4 moon(0);
  for (const FrameLight& l : lights)
    if (l.v.pos.w > 1.5f) {
      moon = Vec4(-Vec3(l.v.dir), 1);
      break;
    }
  // After the opaque pass, on the far plane: only the pixels nothing covers.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // the full-screen triangle winds the other way
  glUseProgram(skyProg);
  glUniform1i(glGetUniformLocation(skyProg, "uDither"), !s || s->dither ? 1 : 0);
  glUniform2f(glGetUniformLocation(skyProg, "uPicture"), static_cast<float>(picture.width),
              static_cast<float>(picture.height));
  const Mat4 inv = glm::inverse(view.viewProjection);
  glUniformMatrix4fv(glGetUniformLocation(skyProg, "uInvViewProj"), 1, GL_FALSE,
                     glm::value_ptr(inv));
  glUniform3fv(glGetUniformLocation(skyProg, "uCameraPos"), 1, glm::value_ptr(view.position));
  glUniform3f(glGetUniformLocation(skyProg, "uHorizon"), horizon.r, horizon.g, horizon.b);
  glUniform3f(glGetUniformLocation(skyProg, "uTop"), top.r, top.g, top.b);
  glUniform4fv(glGetUniformLocation(skyProg, "uMoon"), 1, glm::value_ptr(moon));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::drawItems(const CameraView& view, const RenderSettings* s,
                                 const Mat4& shadowMatrix, const Light* shadowLight, Vec2 pic,
                                 bool blended) {
  const bool dither = !s || s->dither;
  const Color amb = s ? s->ambientColor : Color::rgba(0.1f, 0.11f, 0.14f);
  Vec4 fog(0);
  Color fogColor = Color::black();
  if (!s || s->fog) {
    fog = s ? Vec4(s->fogStart, s->fogEnd, s->fogDensity, s->fogMode == FogMode::Exp2 ? 2.0f : 1.0f)
            : Vec4(4, 28, 0.06f, 1);
    fogColor = s ? s->fogColor : Color::rgba(0.05f, 0.06f, 0.08f);
  }
  const bool snap = !s || s->pixelHeight > 0;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow.depth);
  ++viewStamp;
  // What every program takes once per view.
  auto viewUniforms = [&](const SceneUniforms& u) {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(view.position));
    glUniform3f(u.ambient, amb.r, amb.g, amb.b);
    glUniform2f(u.snap, snap ? pic.x * 0.5f : 0.0f, snap ? pic.y * 0.5f : 0.0f);
    glUniform2f(u.picture, pic.x, pic.y);
    glUniform1i(u.tex, 0);
    if (u.shadowMap >= 0 && shadowLight) {
      glUniform1i(u.shadowMap, 1);
      glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
      glUniform4fv(u.spotPos, 1, glm::value_ptr(spotVertexLight.pos));
      glUniform4fv(u.spotColor, 1, glm::value_ptr(spotVertexLight.color));
      glUniform4fv(u.spotDir, 1, glm::value_ptr(spotVertexLight.dir));
    }
  };

  const SceneProgram* current = nullptr;
  const Material* bound = nullptr;
  // llvmpipe rasterises what was flushed while this thread goes on
  // transforming: handed over in parts, the picture is mostly filled by the
  // time the upscale needs it instead of all being drawn then (hall: 10.4 to
  // 9.2 ms a frame; 1500 to 5000 triangles a part do alike).
  constexpr int kFlushTriangles = 3000;
  auto flushedAt = stats.triangles;
  Pass pass = Pass::Opaque;
  bool first = true;
  Vec4 lp[kMaxLights], lc[kMaxLights], ld[kMaxLights];
  for (const DrawItem& it : items) {
    if ((it.pass != Pass::Opaque) != blended) continue;
    const bool passChanged = first || it.pass != pass;
    if (passChanged) {
      pass = it.pass;
      first = false;
      if (pass == Pass::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      } else {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        if (pass == Pass::Additive)
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
    }
    const int variant = lightVariant(it.lightCount);
    SceneProgram& program = scene[variant][it.spot && shadowLight ? 1 : 0];
    const SceneUniforms& u = program.u;
    if (&program != current) {
      current = &program;
      glUseProgram(program.prog);
      if (program.viewStamp != viewStamp) {
        program.viewStamp = viewStamp;
        viewUniforms(u);
      }
      bound = nullptr;  // material uniforms are the program's own
    }
    if (passChanged || !bound) glUniform1i(u.dither, dither && pass != Pass::Additive ? 1 : 0);
    const Material& m = *it.material;
    const bool lit =
        !it.unlitOverride && (m.shader == ShaderKind::Lit || m.shader == ShaderKind::Transparent);
    if (&m != bound || passChanged) {
      bound = &m;
      res.bindTexture(m.texture ? *m.texture : *Texture::white(), 0);
      const Color c = m.baseColor(), e = m.emissionColor();
      glUniform4f(u.color, c.r, c.g, c.b, c.a);
      glUniform3f(u.emission, e.r, e.g, e.b);
      glUniform2f(u.tiling, m.tiling.x, m.tiling.y);
      // Additive light fades into the dark, not into the fog's colour.
      const Color fc = pass == Pass::Additive || !m.fog ? Color::black() : fogColor;
      glUniform3f(u.fogColor, fc.r, fc.g, fc.b);
      if (!m.fog)
        glUniform4f(u.fog, 0, 0, 0, 0);
      else
        glUniform4fv(u.fog, 1, glm::value_ptr(fog));
      if (m.doubleSided || it.unlitOverride)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    glUniform1i(u.lit, lit ? 1 : 0);
    if (const int slots = kLightCounts[variant]; slots > 0) {
      for (int i = 0; i < slots; ++i) {
        if (i < it.lightCount) {
          const VertexLight& l = lights[static_cast<size_t>(it.lights[i])].v;
          lp[i] = l.pos, lc[i] = l.color, ld[i] = l.dir;
        } else {
          lp[i] = Vec4(0), lc[i] = Vec4(0, 0, 0, 1), ld[i] = Vec4(0, 0, 1, 1);  // no light
        }
      }
      glUniform4fv(u.lightPos, slots, glm::value_ptr(lp[0]));
      glUniform4fv(u.lightColor, slots, glm::value_ptr(lc[0]));
      glUniform4fv(u.lightDir, slots, glm::value_ptr(ld[0]));
    }
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
    const Mat3 nm = glm::transpose(glm::inverse(Mat3(it.model)));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    if (it.batch >= 0) {
      const GpuBatch& g = gpuBatches[static_cast<size_t>(it.batch)];
      glBindVertexArray(g.buffers.vao[GpuBatch::kView]);
      glDrawElements(GL_TRIANGLES, g.shown[GpuBatch::kView].count, GL_UNSIGNED_INT, nullptr);
      stats.triangles += g.shown[GpuBatch::kView].count / 3;
    } else if (it.mesh) {
      glBindVertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      stats.triangles += it.mesh->indexCount / 3;
    } else {
      glBindVertexArray(res.scene.vao);
      glDrawElements(GL_TRIANGLES, it.streamCount, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(it.streamFirst) * 4));
      stats.triangles += it.streamCount / 3;
    }
    ++stats.drawCalls;
    if (stats.triangles - flushedAt >= kFlushTriangles) {
      glFlush();
      flushedAt = stats.triangles;
    }
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::drawDebugLines(const CameraView& view) {
  const auto& lines = DebugDraw::instance().lines();
  if (lines.empty()) return;
  std::vector<GpuVertex> verts;
  verts.reserve(lines.size() * 2);
  for (const DebugDraw::Line& l : lines) {
    verts.push_back(gpuVertex(l.a, {0, 0}, l.color));
    verts.push_back(gpuVertex(l.b, {0, 0}, l.color));
  }
  Resources::fill(res.lines, verts.data(), verts.size() * sizeof(GpuVertex), nullptr, 0);
  glUseProgram(colorProg);
  glUniformMatrix4fv(glGetUniformLocation(colorProg, "uViewProj"), 1, GL_FALSE,
                     glm::value_ptr(view.viewProjection));
  glDisable(GL_DEPTH_TEST);  // seen through walls: that is what they are for
  glBindVertexArray(res.lines.vao);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(verts.size()));
  glEnable(GL_DEPTH_TEST);
  ++stats.drawCalls;
}

}  // namespace engine::render
