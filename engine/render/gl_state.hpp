// The GL state the renderer last set, so that a pass asks only for what it
// needs and the driver hears only what differs: each pass names its fixed
// state in one PassState; programs, vertex arrays, textures, framebuffers
// and the viewport go through the cache too. Anything that binds behind its
// back (a texture upload, a context made anew) calls forget().
// Internal to engine/render. Threading: main thread, context current.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace engine::render::gl {

enum class Blend : uint8_t {
  None,
  Alpha,     // straight alpha over what is there
  Additive,  // light added
  Overlay,   // straight alpha, the window's own alpha kept sensible
};

// What a pass draws with, besides its program and buffers.
struct PassState {
  bool depthTest = true;
  bool depthWrite = true;
  bool cull = true;  // back faces
  Blend blend = Blend::None;
  bool polygonOffset = false;  // pushed back a little (the shadow map's acne)
  bool scissor = false;
  friend bool operator==(const PassState&, const PassState&) = default;
};

// The passes' states, in one place.
inline constexpr PassState kOpaquePass{};
inline constexpr PassState kTransparentPass{true, false, true, Blend::Alpha};
inline constexpr PassState kAdditivePass{true, false, true, Blend::Additive};
inline constexpr PassState kSkyPass{true, false, false};  // on the far plane, behind everything
inline constexpr PassState kShadowPass{true, true, false, Blend::None, true};
inline constexpr PassState kScreenPass{false, false, false};  // the upscale, debug lines
inline constexpr PassState kTintPass{false, false, false, Blend::Alpha};  // over the picture
inline constexpr PassState kOverlayPass{false, false, false, Blend::Overlay, false, true};

class StateCache {
 public:
  static constexpr int kUnits = 2;

  // Sets what the renderer never changes and forgets the rest.
  void begin();
  // The next request of each kind reaches GL again.
  void forget();

  void pass(const PassState& s);
  // Two-sided drawing inside a pass (double-sided materials, ribbons).
  void cull(bool on);
  void program(GLuint p);
  void vertexArray(GLuint vao);
  void framebuffer(GLuint fbo);
  void viewport(int x, int y, int w, int h);
  void texture(int unit, GLuint name);  // unit 0 or 1
  // Bound and its unit active: glTexImage2D and friends go to it.
  void textureToFill(int unit, GLuint name);

  // Changes that reached GL (tests; the F2 stats could show them).
  uint64_t changes() const { return mChanges; }

 private:
  void enable(GLenum cap, bool on, int8_t& known);
  void activeUnit(int unit);

  int8_t mDepthTest = -1, mCull = -1, mBlendOn = -1, mOffset = -1, mScissor = -1, mDepthWrite = -1;
  int mBlend = -1;
  GLuint mProgram = ~0u, mVao = ~0u, mFbo = ~0u;
  int mViewport[4] = {-1, -1, -1, -1};
  int mUnit = -1;
  GLuint mTextures[kUnits] = {~0u, ~0u};
  uint64_t mChanges = 0;
};

}  // namespace engine::render::gl
