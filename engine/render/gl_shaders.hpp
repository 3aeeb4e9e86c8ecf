// The GLSL of the renderer and its compiling: one source per program, written
// for GLSL ES 3.00 and given a desktop GLSL 3.30 header where ES is not
// offered. A shader that does not compile reports its name and the driver's
// log. Internal to engine/render. Threading: main thread, context current.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace engine::render::gl {

inline constexpr int kMaxLights = 8;  // per vertex, per draw, besides the baked ones

struct ShaderSource {
  std::string_view name;
  std::string_view vertex;
  std::string_view fragment;
  // The fragment stage gets uPicture, dither5() and vignette() put before it.
  bool pictureLook = false;
};

extern const ShaderSource kSceneShader;    // meshes, lines, particles: lit or unlit, fogged
extern const ShaderSource kShadowShader;   // depth only, from the shadow-casting spot light
extern const ShaderSource kSkyShader;      // the gradient behind everything, with a few stars
extern const ShaderSource kColorShader;    // debug lines
extern const ShaderSource kOverlayShader;  // the UI's 2D draw list
extern const ShaderSource kUpscaleShader;  // the picture to the window
extern const ShaderSource kTintShader;     // a colour over the picture

// Compiles and links; 0 and `error` ("shader \"scene\" (fragment): <log>") on failure.
// `defines` ("#define LIGHTS 2\n...") go in after the version line.
GLuint buildProgram(const ShaderSource& src, bool gles, std::string& error,
                    std::string_view defines = {});

// Uniform locations of each program, found once when it is built.
struct SceneUniforms {
  GLint model, viewProj, normalMat, cameraPos, color, ambient, tiling, lit, lightPos, lightColor,
      lightDir, fog, snap, shadowMatrix, tex, shadowMap, emission, fogColor, dither, picture,
      spotPos, spotColor, spotDir;
  void find(GLuint p);
};
struct ShadowUniforms {
  GLint model, viewProj;
  void find(GLuint p);
};
struct SkyUniforms {
  GLint dither, picture, invViewProj, cameraPos, horizon, top, moon;
  void find(GLuint p);
};
struct ColorUniforms {
  GLint viewProj;
  void find(GLuint p);
};
struct OverlayUniforms {
  GLint screen, tex;
  void find(GLuint p);
};
struct UpscaleUniforms {
  GLint place, window, tint, picture;  // the tint program has only `tint`
  void find(GLuint p);
};

// A built program and its uniforms.
template <class Uniforms>
struct Program {
  GLuint id = 0;
  Uniforms u{};
  bool build(const ShaderSource& src, bool gles, std::string& error,
             std::string_view defines = {}) {
    id = buildProgram(src, gles, error, defines);
    if (id) u.find(id);
    return id != 0;
  }
  void release() {
    if (id) glDeleteProgram(id);
    id = 0;
  }
};

}  // namespace engine::render::gl
