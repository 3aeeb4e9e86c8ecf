#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

using namespace gl;

void GlRenderer::Impl::chooseSpotLight() {
  spotLight = nullptr;
  shadowMatrix = Mat4(1);
  if (!shadow.fbo || frame.views.empty()) return;
  float best = 1e30f;
  for (const FrameLight& l : lights)
    if (l.light->shadows && l.light->type == LightType::Spot) {
      const float d = glm::length(Vec3(l.v.pos) - frame.views.front().position);
      if (d < best) best = d, spotLight = l.light;
    }
}

void GlRenderer::Impl::drawShadowMap() {
  const Light& light = *spotLight;
  const int size =
      shadowMapSize(light.spotAngle, frame.views.front().camera->fieldOfView, picture.height);
  if (size != shadow.size) {
    const bool made = shadow.ensure(size);
    state.forget();  // made with binds of its own
    if (!made) {
      spotLight = nullptr;  // no map: the spot is lit per vertex like the others
      return;
    }
  }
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
  // Casters are what the light itself reaches through the portals: anything
  // that shades a lit surface stands between it and the light.
  if (areaCulling)
    frame.areas.flow(t.position(), vp, fr, spotAreas);
  else
    spotAreas.active = false;

  state.framebuffer(shadow.fbo);
  state.viewport(0, 0, shadow.size, shadow.size);
  // Both sides: thin walls and open boxes cast from either.
  state.pass(kShadowPass);
  glClear(GL_DEPTH_BUFFER_BIT);
  state.program(shadowProg.id);
  const ShadowUniforms& u = shadowProg.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(Mat4(1)));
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
                    clusterIds, &spotAreas);
    if (clusterIds.empty()) continue;
    showClusters(i, GpuBatch::kShadow, clusterIds);
    const GpuBatch::Shown& shown = gpuBatches[i].shown[GpuBatch::kShadow];
    state.vertexArray(gpuBatches[i].buffers.vao[GpuBatch::kShadow]);
    glDrawElements(GL_TRIANGLES, shown.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += shown.count / 3;
  }
  // Casters: every other enabled mesh renderer the light reaches, seen or not.
  Bounds bb;
  for (Renderer* r : *allRenderers) {
    if (r->kind() != RendererKind::Mesh) continue;
    auto* mr = static_cast<MeshRenderer*>(r);
    if (!mr->castShadows || batcher.isBatched(mr) || !mr->worldBounds(bb) ||
        !spotAreas.sees(mr->areas.set, bb, fr))
      continue;
    const Material* m = mr->drawnMaterial();
    if (m && m->shader == ShaderKind::Additive) continue;
    const Resources::GpuMesh* g = res.mesh(mr->meshRef());
    if (!g) continue;
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(mr->transform().localToWorld()));
    state.vertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
  }
  glFlush();  // rasterised while the camera's draws are put together
}

}  // namespace engine::render
