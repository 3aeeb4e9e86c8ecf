/*
 * Holds the GLSL sources and turns them into linked programs. buildProgram compiles both stages of
 * a ShaderSource through compile, which puts the version header, the defines and, where asked for,
 * the shared dither and vignette code in front of the body. Once a program is linked, the matching
 * find looks up its uniform locations, which hold for that program alone. Sources and find are
 * joined by spelling only, so a uniform has to be renamed in both places. A failed build gives 0
 * and an error text.
 */
#include "engine/render/gl_shaders.hpp"

#include <fmt/format.h>

#include <vector>

namespace engine::render::gl {

// ---------------------------------------------------------------------------
// Scene: Gouraud lighting (the late-90s look): ambient, the steady lamps'
// light baked per vertex on the CPU (aBaked, static batches only; zero
// elsewhere) and LIGHTS lights per vertex this frame; one spot light per
// pixel with its shadow map (the player's light, SPOT 1); emission added
// after the lights, distance fog per vertex, and the vertex snap that makes
// far geometry swim a little, like the handhelds did. LIGHTS and SPOT are
// set per program (buildProgram's defines): a software rasteriser runs
// every iteration of a loop bounded by a uniform, and every varying costs
// it per triangle. lightAt() is vertexLight() in vertex_lights.cpp.
const ShaderSource kSceneShader{"scene", R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aBaked;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uCameraPos;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec2 uTiling;
uniform int uLit;
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];    // xyz position, w kind: 0 point, 1 spot, 2 directional
uniform vec4 uLightColor[LIGHTS];  // rgb colour x intensity, w range
uniform vec4 uLightDir[LIGHTS];    // xyz direction the light points, w cos(half cone)
#endif
uniform vec4 uFog;            // start, end, density, mode (0 none, 1 linear, 2 exp2)
uniform vec2 uSnap;           // half the picture in pixels; 0: no snapping
out vec4 vColor;
out vec2 vUV;
out float vFog;
#if SPOT
out vec3 vBase;
out vec3 vWorldPos;
out vec3 vNormal;
#endif

#if LIGHTS > 0
vec3 lightAt(int i, vec3 p, vec3 n) {
  vec4 lp = uLightPos[i];
  vec4 lc = uLightColor[i];
  vec3 L;
  float att = 1.0;
  if (lp.w > 1.5) {
    L = -uLightDir[i].xyz;
  } else {
    vec3 d = lp.xyz - p;
    float dist2 = max(dot(d, d), 1e-6);
    L = d * inversesqrt(dist2);
    float k = clamp(1.0 - dist2 / (lc.w * lc.w), 0.0, 1.0);
    att = k * k;
    if (lp.w > 0.5) {
      float outer = uLightDir[i].w;
      att *= smoothstep(outer, mix(outer, 1.0, 0.3), dot(-L, uLightDir[i].xyz));
    }
  }
  return lc.rgb * (max(dot(n, L), 0.0) * att);
}
#endif

void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
  vec4 base = uColor * aColor;
  vec3 lit = base.rgb;
  if (uLit == 1) {
    vec3 sum = uAmbient + aBaked;
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) sum += lightAt(i, world.xyz, n);
#endif
    lit = base.rgb * sum;
  }
  vColor = vec4(lit, base.a);
  vUV = aUV * uTiling;
#if SPOT
  vBase = base.rgb;
  vWorldPos = world.xyz;
  vNormal = n;
#endif
  float d = distance(world.xyz, uCameraPos);
  if (uFog.w > 1.5) {
    float e = d * uFog.z;
    vFog = 1.0 - exp(-e * e);
  } else if (uFog.w > 0.5) {
    vFog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  } else {
    vFog = 0.0;
  }
  gl_Position = uViewProj * world;
  if (uSnap.x > 0.0 && gl_Position.w > 0.0) {
    vec2 ndc = gl_Position.xy / gl_Position.w;
    gl_Position.xy = (floor(ndc * uSnap + 0.5) / uSnap) * gl_Position.w;
  }
}
)",
                                R"(
uniform sampler2D uTex;
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform int uDither;
#if SPOT
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uSpotPos;    // as uLightPos, uLightColor, uLightDir of the vertex shader
uniform vec4 uSpotColor;
uniform vec4 uSpotDir;
in vec3 vBase;
in vec3 vWorldPos;
in vec3 vNormal;
#endif
in vec4 vColor;
in vec2 vUV;
in float vFog;
out vec4 fragColor;

void main() {
  vec4 t = texture(uTex, vUV);
  vec3 c = vColor.rgb;
#if SPOT
  vec3 d = uSpotPos.xyz - vWorldPos;
  float dist2 = max(dot(d, d), 1e-6);
  vec3 L = d * inversesqrt(dist2);
  float k = clamp(1.0 - dist2 / (uSpotColor.w * uSpotColor.w), 0.0, 1.0);
  float outer = uSpotDir.w;
  float cone = smoothstep(outer, mix(outer, 1.0, 0.3), dot(-L, uSpotDir.xyz));
  float ndl = max(dot(normalize(vNormal), L), 0.0);
  float lit = 0.0;
  // In the picture's space, from the world position (one varying less than
  // interpolating it: the same plane either way).
  vec4 shadowPos = uShadowMatrix * vec4(vWorldPos, 1.0);
  if (shadowPos.w > 0.0 && ndl > 0.0 && cone > 0.0) {
    vec3 s = shadowPos.xyz / shadowPos.w;
    lit = (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0) ? texture(uShadowMap, s) : 1.0;
  }
  c += vBase * uSpotColor.rgb * (ndl * k * k * cone * lit);
#endif
  c = mix(t.rgb * c + uEmission, uFogColor, vFog) * vignette();
  fragColor = vec4(uDither == 1 ? dither5(c) : c, t.a * vColor.a);
}
)",
                                true};

// Depth only: the shadow map's framebuffer has no colour attachment, so the white written here
// goes nowhere. buildProgram compiles a fragment stage for every source, which is why there is one
// at all. Location 0 is the sole attribute read.
const ShaderSource kShadowShader{"shadow", R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)",
                                 R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)"};

// The night sky: fog colour at the horizon up to the top colour, a moon
// where the moonlight comes from, and a sprinkle of stars above the fog.
const ShaderSource kSkyShader{"sky", R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
  vec2 ndc = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vec4 far = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vDir = far.xyz / far.w - uCameraPos;
  // On the far plane: drawn after the opaque pass, only where nothing else is.
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)",
                              R"(
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform vec4 uMoon;  // xyz direction to the moon, w 1 when there is one
uniform int uDither;
in vec3 vDir;
out vec4 fragColor;

float hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
  vec3 dir = normalize(vDir);
  float h = dir.y;
  vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 0.55, h));
  float above = smoothstep(0.08, 0.3, h);
  vec3 cell = floor(dir * 160.0);
  float star = hash(cell);
  if (star > 0.996) c += vec3(0.35, 0.37, 0.42) * (star - 0.996) * 250.0 * above;
  if (uMoon.w > 0.5) {
    float m = dot(dir, uMoon.xyz);
    c += vec3(0.55, 0.58, 0.62) * smoothstep(0.9990, 0.9994, m);
    c += vec3(0.05, 0.06, 0.08) * pow(max(m, 0.0), 64.0);
  }
  c *= vignette();
  fragColor = vec4(uDither == 1 ? dither5(c) : c, 1.0);
}
)",
                              true};

// Reads locations 0 and 3 of the GpuVertex layout and skips normal and uv. There is no model
// matrix, so positions must already be in world space, as drawDebugLines supplies them. The colour
// passes through without light, fog or dither.
const ShaderSource kColorShader{"color", R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)",
                                R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)"};

// The picture scaled up to the window with square pixels: one triangle over
// the window, nearest texels, a plain copy (any arithmetic on the texel, a
// tint's mix, costs llvmpipe a conversion of every window pixel to float and
// back: a fifth of the pass).
const ShaderSource kUpscaleShader{"upscale", R"(
uniform vec4 uPlace;  // xy: the picture's first window pixel, zw: its size in window pixels
uniform vec2 uWindow;
out vec2 vUV;
void main() {
  vec2 ndc = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vec2 pixel = (ndc * 0.5 + 0.5) * uWindow;
  vUV = (pixel - uPlace.xy) / uPlace.zw;
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)",
                                  R"(
uniform sampler2D uPicture;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUV).rgb, 1.0); }
)"};

// One colour over the whole picture (blended: a fade, the clown's darkening).
const ShaderSource kTintShader{"tint", R"(
void main() {
  vec2 ndc = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)",
                               R"(
uniform vec4 uTint;  // straight alpha
out vec4 fragColor;
void main() { fragColor = uTint; }
)"};

// Turns positions counted from the top left of uScreen into clip space, flipping y. With uScreen
// 640 by 480, (0, 0) becomes (-1, 1) and (320, 120) becomes (0, 0.5). Locations 0, 2 and 3 match
// makeOverlayStream. An Alpha8 texture samples as white with its byte as alpha, so it comes out in
// the vertex colour.
const ShaderSource kOverlayShader{"overlay", R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)",
                                  R"(
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)"};

namespace {

// Gives -1 for a name the linked program does not use, and GL ignores a glUniform call on -1. That
// lets one uniform struct serve variants that lack some of the names.
GLint at(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

}  // namespace

// Needed for each linked variant, as locations differ between programs. A build with LIGHTS 0
// leaves the three light arrays at -1, and one with SPOT 0 leaves shadowMap at -1, which drawItems
// tests before sending the spot light.
void SceneUniforms::find(GLuint p) {
  model = at(p, "uModel"), viewProj = at(p, "uViewProj"), normalMat = at(p, "uNormalMat");
  cameraPos = at(p, "uCameraPos"), color = at(p, "uColor"), ambient = at(p, "uAmbient");
  tiling = at(p, "uTiling"), lit = at(p, "uLit");
  // An array's bare name gives the location of its element 0, so drawItems can fill all slots with
  // one call and a count.
  lightPos = at(p, "uLightPos"), lightColor = at(p, "uLightColor"), lightDir = at(p, "uLightDir");
  fog = at(p, "uFog"), snap = at(p, "uSnap"), shadowMatrix = at(p, "uShadowMatrix");
  tex = at(p, "uTex"), shadowMap = at(p, "uShadowMap"), emission = at(p, "uEmission");
  fogColor = at(p, "uFogColor"), dither = at(p, "uDither"), picture = at(p, "uPicture");
  spotPos = at(p, "uSpotPos"), spotColor = at(p, "uSpotColor"), spotDir = at(p, "uSpotDir");
}

void ShadowUniforms::find(GLuint p) { model = at(p, "uModel"), viewProj = at(p, "uViewProj"); }

// uPicture is declared in kPictureLook, not in the sky's own source. drawSky sets it and uDither
// itself, since values set on a scene program do not carry over to this one.
void SkyUniforms::find(GLuint p) {
  dither = at(p, "uDither"), picture = at(p, "uPicture"), invViewProj = at(p, "uInvViewProj");
  cameraPos = at(p, "uCameraPos"), horizon = at(p, "uHorizon"), top = at(p, "uTop");
  moon = at(p, "uMoon");
}

void ColorUniforms::find(GLuint p) { viewProj = at(p, "uViewProj"); }

void OverlayUniforms::find(GLuint p) { screen = at(p, "uScreen"), tex = at(p, "uTex"); }

// Neither source holds all four names: kUpscaleShader has uPlace, uWindow and uPicture,
// kTintShader has uTint. Those a program lacks become -1.
void UpscaleUniforms::find(GLuint p) {
  place = at(p, "uPlace"), window = at(p, "uWindow"), tint = at(p, "uTint");
  picture = at(p, "uPicture");
}

namespace {

// The picture's look, shared by the fragment stages that draw the scene.
constexpr std::string_view kPictureLook = R"(
uniform vec2 uPicture;  // the picture's size in pixels
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
// Ordered (Bayer 4 x 4) dither down to 5 bits a channel: the handheld look.
vec3 dither5(vec3 c) {
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  float b = kBayer[p.x + (p.y << 2)] / 16.0 - 0.46875;
  return clamp(floor(c * 31.0 + 0.5 + b) / 31.0, 0.0, 1.0);
}
// Darker towards the corners, as if seen past the edge of the light.
float vignette() {
  vec2 q = gl_FragCoord.xy / uPicture * 2.0 - 1.0;
  return 1.0 - 0.42 * smoothstep(0.45, 1.35, length(q * vec2(1.0, 0.8)));
}
)";

// Returns a shader name the caller must delete, or 0 with `error` filled in. `error` is left alone
// on success, so the return value is what tells.
GLuint compile(GLenum stage, std::string_view body, bool gles, std::string_view name,
               std::string_view defines, std::string_view library, std::string& error) {
  // #version has to come before the rest of the text. ES has no default float precision in
  // fragment shaders, so the header sets one; desktop GLSL needs none.
  const std::string header = gles
                                 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 : "#version 330 core\n";
  // Defines come before the library and the body, because the scene source tests LIGHTS and SPOT
  // with #if. LIGHTS 4, for example, gives a loop of exactly four turns.
  const std::string text = header + std::string(defines) + std::string(library) + std::string(body);
  // The pieces are joined in a std::string because the null length passed below makes GL read up
  // to a terminating zero, which a string_view does not promise. GL copies the text, so it may go
  // when this function returns.
  const char* p = text.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the closing zero and is 0 when there is no log; at least one
    // zeroed char keeps log.data() a valid empty string.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = fmt::format("shader \"{}\" ({}) does not compile: {}", name,
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// The caller owns the returned program. On failure the result is 0, `error` names the shader and
// its stage or the link, and the GL objects made on the way are deleted. Both stages get the same
// defines, so the varyings under #if SPOT match on both sides.
GLuint buildProgram(const ShaderSource& src, bool gles, std::string& error,
                    std::string_view defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, src.vertex, gles, src.name, defines, {}, error);
  if (!vs) return 0;
  // The look code reads gl_FragCoord, which exists only in fragment shaders, so the vertex stage
  // gets an empty library. Its dither5 shifts a channel by -0.46875 to 0.46875 of a step before
  // rounding to 32 levels: 0.5 is 15.5 steps and becomes 15 or 16 depending on the pixel.
  GLuint fs = compile(GL_FRAGMENT_SHADER, src.fragment, gles, src.name, defines,
                      src.pictureLook ? kPictureLook : std::string_view{}, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Deleting an attached shader only marks it, and it goes when the program does. The link is done
  // with them, so this suits success and failure alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  // Stages that compile alone can still fail together, for example when a fragment `in` that is
  // read has no matching `out`.
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetProgramInfoLog(prog, len, nullptr, log.data());
    error = fmt::format("shader \"{}\" does not link: {}", src.name, log.data());
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

}  // namespace engine::render::gl
