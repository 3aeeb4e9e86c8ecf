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

// Compiles and links; 0 and `error` ("shader \"scene\" (fragment): <log>") on failure.
// `defines` ("#define LIGHTS 2\n...") go in after the version line.
GLuint buildProgram(const ShaderSource& src, bool gles, std::string& error,
                    std::string_view defines = {});

}  // namespace engine::render::gl
