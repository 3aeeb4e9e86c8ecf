/*
 * Issues draw calls for a camera view: the sky, the items listed in `order` and the debug lines.
 * Each drawItems call walks `order` once and takes either the opaque or the blended items,
 * choosing a program for each and sending view and material uniforms only when a program, material
 * or pass change calls for it. drawSky relies on the depth the opaque items left, so it follows
 * them. GL state goes through `state`, and the draws are counted in `stats`.
 */
#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/debug_draw.hpp"
#include "engine/render/gl_renderer_impl.hpp"
#include "engine/render/render_settings.hpp"

namespace engine::render {

using namespace gl;

void GlRenderer::Impl::drawSky(const CameraView& view, const SceneLook& look) {
  Color horizon = look.fog ? look.fogColor : Color::black();
  // Derived before the tint is applied, so horizon and top are each tinted once. A horizon of 0.2
  // grey gives a top of (0.07, 0.08, 0.11).
  Color top = Color::rgba(horizon.r * 0.35f, horizon.g * 0.4f, horizon.b * 0.55f);
  if (look.skybox) {
    const Color tint = look.skybox->baseColor();
    if (look.skybox->hasColor("_TopColor")) top = look.skybox->color("_TopColor");
    horizon = {horizon.r * tint.r, horizon.g * tint.g, horizon.b * tint.b, 1};
    top = {top.r * tint.r, top.g * tint.g, top.b * tint.b, 1};
  }
  Vec4 moon(0);
  // The first directional light, kind 2 in pos.w, becomes the moon. Its direction is where the
  // light points, so the negative leads to the moon; w stays 0 when there is none, and the shader
  // then draws no disc.
  for (const FrameLight& l : lights)
    if (l.v.pos.w > 1.5f) {
      moon = Vec4(-Vec3(l.v.dir), 1);
      break;
    }
  // After the opaque pass, on the far plane: only the pixels nothing covers.
  // No culling: the full-screen triangle winds the other way.
  state.pass(kSkyPass);
  state.program(skyProg.id);
  const SkyUniforms& u = skyProg.u;
  glUniform1i(u.dither, look.dither ? 1 : 0);
  glUniform2f(u.picture, static_cast<float>(picture.width), static_cast<float>(picture.height));
  const Mat4 inv = glm::inverse(view.viewProjection);
  glUniformMatrix4fv(u.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(u.cameraPos, 1, glm::value_ptr(view.position));
  glUniform3f(u.horizon, horizon.r, horizon.g, horizon.b);
  glUniform3f(u.top, top.r, top.g, top.b);
  glUniform4fv(u.moon, 1, glm::value_ptr(moon));
  // The shader builds its corners from gl_VertexID, (-1, -1), (3, -1) and (-1, 3), so no
  // attributes are read, but core GL still needs a VAO bound.
  state.vertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
}

void GlRenderer::Impl::drawItems(const CameraView& view, const SceneLook& look, Vec2 pic,
                                 bool blended) {
  const Color amb = look.ambientColor;
  const Vec4 fog = look.fog ? Vec4(look.fogStart, look.fogEnd, look.fogDensity,
                                   look.fogMode == FogMode::Exp2 ? 2.0f : 1.0f)
                            : Vec4(0);
  const Color fogColor = look.fog ? look.fogColor : Color::black();
  const bool snap = look.pixelHeight > 0;
  state.texture(1, shadow.depth);
  // Makes the stamp in every program stale, so each sends its view uniforms once, when first used
  // in this call.
  ++viewStamp;
  // What every program takes once per view.
  auto viewUniforms = [&](const SceneUniforms& u) {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(view.position));
    glUniform3f(u.ambient, amb.r, amb.g, amb.b);
    glUniform2f(u.snap, snap ? pic.x * 0.5f : 0.0f, snap ? pic.y * 0.5f : 0.0f);
    glUniform2f(u.picture, pic.x, pic.y);
    glUniform1i(u.tex, 0);
    if (u.shadowMap >= 0) {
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
  for (const auto& [key, index] : order) {
    const DrawItem& it = items[index];
    if ((it.pass != Pass::Opaque) != blended) continue;
    // `pass` starts as Opaque, so without `first` an opaque first item would be drawn in whatever
    // state came before.
    const bool passChanged = first || it.pass != pass;
    if (passChanged) {
      pass = it.pass;
      first = false;
      state.pass(pass == Pass::Opaque     ? kOpaquePass
                 : pass == Pass::Additive ? kAdditivePass
                                          : kTransparentPass);
    }
    const int variant = programVariant(it);
    SceneProgram& program = scene[variant][it.spot ? 1 : 0];  // spot: only with a spotLight
    const SceneUniforms& u = program.u;
    if (&program != current) {
      current = &program;
      state.program(program.id);
      if (program.viewStamp != viewStamp) {
        program.viewStamp = viewStamp;
        viewUniforms(u);
      }
      bound = nullptr;  // material uniforms are the program's own
    }
    // Tested before `bound` is set again below: null here means the program has just changed.
    if (passChanged || !bound) glUniform1i(u.dither, look.dither && pass != Pass::Additive ? 1 : 0);
    const Material& m = *it.material;
    const bool lit = litPerVertex(m, it.unlitOverride);
    // A pass change counts too, because the fog colour sent here depends on the pass.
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
      state.cull(!m.doubleSided && !it.unlitOverride);
    }
    // Sent per item, as unlitOverride can differ between items that share a material.
    glUniform1i(u.lit, lit ? 1 : 0);
    // The program's light loop runs over a fixed number of slots, so spare ones are filled with
    // black: two lights in four slots leave slots 2 and 3 dark. Their range is 1 because the
    // shader divides by its square.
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
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
    // of (2, 1, 1) multiplies the normal's x by 0.5. The shader normalises afterwards.
    const Mat3 nm = glm::transpose(glm::inverse(Mat3(it.model)));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    // An item draws from a batch, a mesh or the shared scene stream, tried in that order. Indices
    // are 32-bit in each, so a streamFirst of 300 becomes a byte offset of 1200.
    if (it.batch >= 0) {
      const GpuBatch& g = gpuBatches[static_cast<size_t>(it.batch)];
      state.vertexArray(g.buffers.vao[GpuBatch::kView]);
      glDrawElements(GL_TRIANGLES, g.shown[GpuBatch::kView].count, GL_UNSIGNED_INT, nullptr);
      stats.triangles += g.shown[GpuBatch::kView].count / 3;
    } else if (it.mesh) {
      state.vertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
      stats.triangles += it.mesh->indexCount / 3;
    } else {
      state.vertexArray(res.scene.vao);
      glDrawElements(GL_TRIANGLES, it.streamCount, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(it.streamFirst) * 4));
      stats.triangles += it.streamCount / 3;
    }
    ++stats.drawCalls;
    // Counts from the last flush: items of 1400 and then 1700 triangles make 3100, which flushes
    // and starts the count again.
    if (stats.triangles - flushedAt >= kFlushTriangles) {
      glFlush();
      flushedAt = stats.triangles;
    }
  }
}

// Each line becomes two vertices already in world space, so no model matrix is sent. No index
// buffer is used, hence the null and 0 given to fill.
void GlRenderer::Impl::drawDebugLines(const CameraView& view, const DebugDraw& debug) {
  const auto& lines = debug.lines();
  if (lines.empty()) return;
  debugVerts.clear();
  for (const DebugDraw::Line& l : lines) {
    debugVerts.push_back(gpuVertex(l.a, {0, 0}, l.color));
    debugVerts.push_back(gpuVertex(l.b, {0, 0}, l.color));
  }
  res.fill(res.lines, debugVerts.data(), debugVerts.size() * sizeof(GpuVertex), nullptr, 0);
  state.program(colorProg.id);
  glUniformMatrix4fv(colorProg.u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  state.pass(kScreenPass);  // seen through walls: that is what they are for
  state.vertexArray(res.lines.vao);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(debugVerts.size()));
  ++stats.drawCalls;
}

}  // namespace engine::render
