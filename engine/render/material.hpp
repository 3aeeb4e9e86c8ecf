// Material: how a surface is shaded — a shader kind, a texture with tiling,
// and colours by property name. The two the game animates are "_Color" (base
// colour, multiplies texture and vertex colour) and "_EmissionColor" (added
// light of its own, unaffected by lamps and darkness: the quest-item glow).
// Shaders may read others (the sky reads "_TopColor").
//
// Materials are shared assets ("material" kind): a scene names one by path,
// e.g. "brick" (assets/materials/brick.json, under the asset root).
// A renderer's material() gives it a copy of its own (Renderer, renderer.hpp).
// Threading: build anywhere; change on the main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace engine::render {

enum class ShaderKind : uint8_t {
  Lit,          // vertex-lit by the scene's lights, ambient and fog (walls, props)
  Unlit,        // texture x colour + emission, fogged (signs, lamp bulbs, lines)
  Transparent,  // lit, alpha blended, drawn after opaque (glass)
  Additive,     // adds light, no depth write (particles, glows, beams)
};

class Material : public Asset {
 public:
  static constexpr std::string_view kKind = "material";
  std::string_view assetKind() const override { return kKind; }

  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kEmissionColor = "_EmissionColor";

  ShaderKind shader = ShaderKind::Lit;
  std::shared_ptr<Texture> texture;  // none: plain colour
  Vec2 tiling{1, 1};                 // uv scale (builders give uvs in metres)
  bool doubleSided = false;
  bool fog = true;
  // Drawn before or after others of its pass (lower first).
  int renderQueue = 0;

  // Colour properties. Unset "_Color" reads white, anything else black.
  void setColor(std::string_view name, const Color& c);
  Color color(std::string_view name) const;
  bool hasColor(std::string_view name) const;
  const std::vector<std::pair<std::string, Color>>& colors() const { return mColors; }

  Color baseColor() const { return color(kColor); }
  Color emissionColor() const { return color(kEmissionColor); }

  // A copy with every property, under the same path.
  std::shared_ptr<Material> clone() const;
  // Bumped by every change: GPU state and static batches follow.
  uint32_t version() const { return mVersion; }
  void touch() { ++mVersion; }

 private:
  std::vector<std::pair<std::string, Color>> mColors;
  uint32_t mVersion = 0;
};

// Parses a material from its JSON text; null and `error` on bad input: every
// mistake, one a line, as "file: /path: what was expected" (`file` names the
// text). Keys: "shader" ("lit", "unlit", "transparent", "additive"), "color",
// "emission" (or any "_Name": "#rrggbb[aa]"), "texture" (a texture asset
// path, e.g. "brick"), "tiling" [u, v], "doubleSided", "fog", "renderQueue".
// Textures come through `assets`.
std::shared_ptr<Material> parseMaterial(AssetLibrary& assets, std::string_view json,
                                        std::string& error,
                                        std::string_view file = "material.json");

}  // namespace engine::render
