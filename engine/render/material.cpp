#include "engine/render/material.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/nesting.hpp"

namespace engine::render {

void Material::setColor(std::string_view name, const Color& c) {
  for (auto& [n, v] : mColors)
    if (n == name) {
      if (v != c) v = c, touch();
      return;
    }
  mColors.emplace_back(std::string(name), c);
  touch();
}

Color Material::color(std::string_view name) const {
  for (const auto& [n, v] : mColors)
    if (n == name) return v;
  return name == kColor ? Color::white() : Color::black();
}

bool Material::hasColor(std::string_view name) const {
  for (const auto& [n, v] : mColors)
    if (n == name) return true;
  return false;
}

std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>();
  m->shader = shader;
  m->texture = texture;
  m->tiling = tiling;
  m->doubleSided = doubleSided;
  m->fog = fog;
  m->renderQueue = renderQueue;
  m->mColors = mColors;
  m->setPath(path());
  return m;
}

std::shared_ptr<Material> parseMaterial(AssetLibrary& assets, std::string_view text,
                                        std::string& error) {
  using nlohmann::json;
  if (Nesting n = jsonNesting(text); n.tooDeep()) {
    error = fmt::format("line {}: nested deeper than {} levels of lists and objects", n.tooDeepAt,
                        kMaxDataNesting);
    return nullptr;
  }
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    error = "expected a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    auto fail = [&](std::string what) {
      error = "\"" + key + "\": expected " + std::move(what);
      return nullptr;
    };
    if (key == "shader") {
      static const std::pair<const char*, ShaderKind> kinds[] = {
          {"lit", ShaderKind::Lit},
          {"unlit", ShaderKind::Unlit},
          {"transparent", ShaderKind::Transparent},
          {"additive", ShaderKind::Additive}};
      bool found = false;
      for (auto& [n, k] : kinds)
        if (v.is_string() && v.get<std::string>() == n) m->shader = k, found = true;
      if (!found) return fail("one of \"lit\", \"unlit\", \"transparent\", \"additive\"");
    } else if (key == "color" || key == "emission" || key.starts_with("_")) {
      Color c;
      if (!v.is_string() || !Color::parseHex(v.get<std::string>(), c))
        return fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
      const std::string name = key == "color"      ? std::string(Material::kColor)
                               : key == "emission" ? std::string(Material::kEmissionColor)
                                                   : key;
      m->setColor(name, c);
    } else if (key == "texture") {
      if (!v.is_string()) return fail("a texture path");
      AssetLoad t = assets.load(Texture::kKind, v.get<std::string>());
      if (!t.asset) return fail("a texture: " + t.error);
      m->texture = std::dynamic_pointer_cast<Texture>(t.asset);
    } else if (key == "tiling") {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return fail("[u, v]");
      m->tiling = {v[0].get<float>(), v[1].get<float>()};
    } else if (key == "doubleSided" || key == "fog") {
      if (!v.is_boolean()) return fail("true or false");
      (key == "fog" ? m->fog : m->doubleSided) = v.get<bool>();
    } else if (key == "renderQueue") {
      if (!v.is_number_integer()) return fail("an integer");
      m->renderQueue = v.get<int>();
    } else if (key != "comment") {
      return fail(
          "no such key (known: shader, color, emission, _Name colours, texture, tiling, "
          "doubleSided, fog, renderQueue, comment)");
    }
  }
  return m;
}

namespace {

AssetLoad loadMaterial(AssetLibrary& lib, std::string_view path) {
  namespace fs = std::filesystem;
  std::string rel(path);
  if (!rel.ends_with(".json")) rel = "materials/" + rel + ".json";
  const fs::path file = lib.resolve(rel);
  if (file.empty())
    return {nullptr, "material path \"" + std::string(path) + "\" leaves the asset folder"};
  std::ifstream in(file);
  if (!in)
    return {nullptr, "no material \"" + std::string(path) + "\" (expected " + file.string() + ")"};
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto m = parseMaterial(lib, ss.str(), error);
  if (!m) return {nullptr, file.string() + ": " + error};
  return {m, {}};
}

const bool kMaterialLoader = [] {
  AssetLibrary::registerKind(std::string(Material::kKind), loadMaterial);
  return true;
}();

}  // namespace

}  // namespace engine::render
