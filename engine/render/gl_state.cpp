/*
 * Each setter compares a request with the value last sent and returns if they match; otherwise it
 * stores the new value and calls GL. A forgotten value is -1 or ~0, so the next ordinary request
 * goes through. The cache holds only while GL state is changed through it.
 */
#include "engine/render/gl_state.hpp"

namespace engine::render::gl {

void StateCache::begin() {
  // GL_LEQUAL lets the sky, drawn on the far plane, pass against a depth cleared to 1.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our triangles wind clockwise seen from the front
  glPolygonOffset(2.0f, 4.0f);
  forget();
}

void StateCache::forget() {
  // The reset would zero the counter too, so it is carried across.
  const uint64_t changes = mChanges;
  *this = StateCache{};
  mChanges = changes;
}

void StateCache::enable(GLenum cap, bool on, int8_t& known) {
  if (known == static_cast<int8_t>(on)) return;
  known = static_cast<int8_t>(on);
  ++mChanges;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

void StateCache::pass(const PassState& s) {
  enable(GL_DEPTH_TEST, s.depthTest, mDepthTest);
  if (mDepthWrite != static_cast<int8_t>(s.depthWrite)) {
    mDepthWrite = static_cast<int8_t>(s.depthWrite);
    ++mChanges;
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  }
  enable(GL_CULL_FACE, s.cull, mCull);
  enable(GL_BLEND, s.blend != Blend::None, mBlendOn);
  // The blend function is kept while blending is off: Alpha, None, Alpha toggles GL_BLEND but sets
  // the function once.
  if (s.blend != Blend::None && mBlend != static_cast<int>(s.blend)) {
    mBlend = static_cast<int>(s.blend);
    ++mChanges;
    switch (s.blend) {
      case Blend::Alpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
      case Blend::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
      case Blend::Overlay:
        // Source alpha 0.5 over 1.0 stays 0.5 + 0.5 = 1; Alpha's factors would leave 0.25 + 0.5 =
        // 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case Blend::None: break;
    }
  }
  enable(GL_POLYGON_OFFSET_FILL, s.polygonOffset, mOffset);
  enable(GL_SCISSOR_TEST, s.scissor, mScissor);
}

// Shares mCull with pass(), so the next pass() puts its own culling back.
void StateCache::cull(bool on) { enable(GL_CULL_FACE, on, mCull); }

void StateCache::program(GLuint p) {
  if (mProgram == p) return;
  mProgram = p;
  ++mChanges;
  glUseProgram(p);
}

void StateCache::vertexArray(GLuint vao) {
  if (mVao == vao) return;
  mVao = vao;
  ++mChanges;
  glBindVertexArray(vao);
}

void StateCache::framebuffer(GLuint fbo) {
  if (mFbo == fbo) return;
  mFbo = fbo;
  ++mChanges;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void StateCache::viewport(int x, int y, int w, int h) {
  if (mViewport[0] == x && mViewport[1] == y && mViewport[2] == w && mViewport[3] == h) return;
  mViewport[0] = x, mViewport[1] = y, mViewport[2] = w, mViewport[3] = h;
  ++mChanges;
  glViewport(x, y, w, h);
}

void StateCache::activeUnit(int unit) {
  if (mUnit == unit) return;
  mUnit = unit;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

void StateCache::texture(int unit, GLuint name) {
  if (mTextures[unit] == name) return;
  mTextures[unit] = name;
  ++mChanges;
  activeUnit(unit);
  glBindTexture(GL_TEXTURE_2D, name);
}

void StateCache::textureToFill(int unit, GLuint name) {
  texture(unit, name);
  // texture() returns early if the name is already bound, perhaps with the other unit active.
  activeUnit(unit);
}

}  // namespace engine::render::gl
