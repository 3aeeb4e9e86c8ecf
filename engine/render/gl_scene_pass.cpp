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
    const Transform& t = l->transform();
    FrameLight f;
    f.light = l;
    const float kind = l->type == LightType::Point  ? 0.0f
                       : l->type == LightType::Spot ? 1.0f
                                                    : 2.0f;
    f.pos = Vec4(t.position(), kind);
    f.color = Vec4(c, std::max(l->range, 0.01f));
    f.dir = Vec4(glm::normalize(t.forward()),
                 std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad));
    f.strength = std::max({c.r, c.g, c.b});
    lights.push_back(f);
  }
}

int GlRenderer::Impl::chooseLights(const Bounds& b, int (&out)[kMaxLights]) const {
  // The strongest lights that reach the box: directional always, others by
  // how much they bring at the box's nearest point.
  std::pair<float, int> best[kMaxLights];
  int n = 0;
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    const FrameLight& l = lights[static_cast<size_t>(i)];
    float score;
    if (l.pos.w > 1.5f) {
      score = 1e6f + l.strength;
    } else {
      const Vec3 p(l.pos);
      const Vec3 nearest = glm::clamp(p, b.min, b.max);
      const float d2 = glm::dot(nearest - p, nearest - p), r = l.color.w;
      if (d2 >= r * r) continue;
      score = l.strength * (1 - d2 / (r * r));
    }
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

void GlRenderer::Impl::buildItems(const CameraView& view) {
  items.clear();
  streamVerts.clear();
  streamIdx.clear();
  for (const StaticBatch& b : batcher.batches()) {
    if (!view.frustum.intersects(b.bounds)) continue;
    DrawItem it;
    it.mesh = res.mesh(b.mesh);
    it.material = b.material;
    it.bounds = b.bounds;
    it.pass = passOf(*b.material);
    it.distance =
        glm::length(glm::clamp(view.position, b.bounds.min, b.bounds.max) - view.position);
    if (it.mesh) items.push_back(it);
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
  auto drawMesh = [&](const Resources::GpuMesh* g, const Mat4& model) {
    if (!g) return;
    glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
  };
  for (const StaticBatch& b : batcher.batches())
    if (fr.intersects(b.bounds)) drawMesh(res.mesh(b.mesh), Mat4(1));
  // Casters: every enabled mesh renderer in the light's frustum, seen or not.
  Bounds bb;
  for (Renderer* r : *allRenderers) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->castShadows || batcher.isBatched(mr) || !mr->worldBounds(bb) ||
        !fr.intersects(bb))
      continue;
    const Material* m = mr->drawnMaterial();
    if (m && m->shader == ShaderKind::Additive) continue;
    drawMesh(res.mesh(mr->meshRef()), mr->transform().localToWorld());
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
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
    if (l.pos.w > 1.5f) {
      moon = Vec4(-Vec3(l.dir), 1);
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
  glUseProgram(sceneProg);
  glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform3fv(su.cameraPos, 1, glm::value_ptr(view.position));
  const Color amb = s ? s->ambientColor : Color::rgba(0.1f, 0.11f, 0.14f);
  glUniform3f(su.ambient, amb.r, amb.g, amb.b);
  Vec4 fog(0);
  Color fogColor = Color::black();
  if (!s || s->fog) {
    fog = s ? Vec4(s->fogStart, s->fogEnd, s->fogDensity, s->fogMode == FogMode::Exp2 ? 2.0f : 1.0f)
            : Vec4(4, 28, 0.06f, 1);
    fogColor = s ? s->fogColor : Color::rgba(0.05f, 0.06f, 0.08f);
  }
  glUniform4fv(su.fog, 1, glm::value_ptr(fog));
  const bool snap = !s || s->pixelHeight > 0;
  glUniform2f(su.snap, snap ? pic.x * 0.5f : 0.0f, snap ? pic.y * 0.5f : 0.0f);
  glUniform2f(su.picture, pic.x, pic.y);
  glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform1i(su.tex, 0);
  glUniform1i(su.shadowMap, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow.depth);

  const Material* bound = nullptr;
  Pass pass = Pass::Opaque;
  bool first = true;
  Vec4 lp[kMaxLights], lc[kMaxLights], ld[kMaxLights];
  for (const DrawItem& it : items) {
    if ((it.pass != Pass::Opaque) != blended) continue;
    if (first || it.pass != pass) {
      pass = it.pass;
      first = false;
      glUniform1i(su.dither, dither && pass != Pass::Additive ? 1 : 0);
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
      bound = nullptr;
    }
    const Material& m = *it.material;
    const bool lit =
        !it.unlitOverride && (m.shader == ShaderKind::Lit || m.shader == ShaderKind::Transparent);
    if (&m != bound) {
      bound = &m;
      res.bindTexture(m.texture ? *m.texture : *Texture::white(), 0);
      const Color c = m.baseColor(), e = m.emissionColor();
      glUniform4f(su.color, c.r, c.g, c.b, c.a);
      glUniform3f(su.emission, e.r, e.g, e.b);
      glUniform2f(su.tiling, m.tiling.x, m.tiling.y);
      // Additive light fades into the dark, not into the fog's colour.
      const Color fc = pass == Pass::Additive || !m.fog ? Color::black() : fogColor;
      glUniform3f(su.fogColor, fc.r, fc.g, fc.b);
      if (!m.fog)
        glUniform4f(su.fog, 0, 0, 0, 0);
      else
        glUniform4fv(su.fog, 1, glm::value_ptr(fog));
      if (m.doubleSided || it.unlitOverride)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    glUniform1i(su.lit, lit ? 1 : 0);
    int shadowIndex = -1, count = 0;
    if (lit) {
      int chosen[kMaxLights];
      count = chooseLights(it.bounds, chosen);
      for (int i = 0; i < count; ++i) {
        const FrameLight& l = lights[static_cast<size_t>(chosen[i])];
        lp[i] = l.pos, lc[i] = l.color, ld[i] = l.dir;
        if (l.light == shadowLight) shadowIndex = i;
      }
      glUniform4fv(su.lightPos, count, glm::value_ptr(lp[0]));
      glUniform4fv(su.lightColor, count, glm::value_ptr(lc[0]));
      glUniform4fv(su.lightDir, count, glm::value_ptr(ld[0]));
    }
    glUniform1i(su.lightCount, count);
    glUniform1i(su.shadowLight, shadowIndex);
    glUniformMatrix4fv(su.model, 1, GL_FALSE, glm::value_ptr(it.model));
    const Mat3 nm = glm::transpose(glm::inverse(Mat3(it.model)));
    glUniformMatrix3fv(su.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    if (it.mesh) {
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
