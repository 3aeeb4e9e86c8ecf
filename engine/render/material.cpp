/*
 * Stores a material's named colours and builds materials from JSON. A load by path goes from
 * loadMaterial, which finds and reads the file, to parseMaterial and then readMaterial, which
 * hands each member to the function that reads its key. Mistakes gather in one error list, and a
 * material comes back only when that list is empty. A static initialiser registers the loader with
 * the asset library, so nothing here has to be called first.
 */
#include "engine/render/material.hpp"

#include <climits>
#include <filesystem>

#include "engine/core/data_file.hpp"
#include "engine/core/log.hpp"

namespace engine::render {

void Material::setColor(std::string_view name, const Color& c) {
  for (auto& [n, v] : mColors)
    if (n == name) {
      // Writing the same colour again leaves the version alone, so code that sets a colour every
      // frame causes no needless updates in whatever follows version().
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

// The texture is shared with the original while the colours are copied, so recolouring the clone
// leaves the original as it was. The clone's version starts again at 0; a new property has to be
// added here by hand or clones lose it.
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

namespace {

using data::Node;
using data::Reader;

void readShader(Reader& r, const Node& v, Material& m) {
  static const std::pair<const char*, ShaderKind> kinds[] = {
      {"lit", ShaderKind::Lit},
      {"unlit", ShaderKind::Unlit},
      {"transparent", ShaderKind::Transparent},
      {"additive", ShaderKind::Additive}};
  for (auto& [n, k] : kinds)
    if (v.isString() && v.asString() == n) return void(m.shader = k);
  r.failExpected("one of \"lit\", \"unlit\", \"transparent\", \"additive\"", v);
}

// "color", "emission" and any "_Name".
void readColour(Reader& r, const Node& v, Material& m, std::string_view name) {
  Color c;
  // The fail calls in these readers are relied on not to return: here the next line would
  // otherwise store a colour that was never parsed.
  if (!v.isString() || !Color::parseHex(v.asString(), c))
    r.failExpected("a colour \"#rrggbb\" or \"#rrggbbaa\"", v);
  m.setColor(name, c);
}

void readTexture(Reader& r, const Node& v, Material& m, AssetLibrary& assets) {
  if (!v.isString()) r.failExpected("a texture path", v);
  AssetLoad t = assets.load(Texture::kKind, v.asString());
  if (!t.asset) r.fail("expected a texture: " + t.error);
  m.texture = std::dynamic_pointer_cast<Texture>(t.asset);
}

// clang-format off
constexpr Reader::Key<Material> kMaterialKeys[] = {
    {"shader", readShader},
    {"color", [](Reader& r, const Node& v, Material& m) { readColour(r, v, m, Material::kColor); }},
    {"emission", [](Reader& r, const Node& v, Material& m) {
       readColour(r, v, m, Material::kEmissionColor); }},
    {"tiling", [](Reader& r, const Node& v, Material& m) { r.numbers(v, 2, &m.tiling.x); }},
    {"doubleSided", [](Reader& r, const Node& v, Material& m) { m.doubleSided = r.boolean(v); }},
    {"fog", [](Reader& r, const Node& v, Material& m) { m.fog = r.boolean(v); }},
    {"renderQueue", [](Reader& r, const Node& v, Material& m) {
       // The range check comes before the cast, so a number too large for an int is reported
       // instead of wrapping.
       m.renderQueue = static_cast<int>(r.integerIn(v, INT32_MIN, INT32_MAX)); }},
    {"comment", nullptr},
};
// clang-format on

// Every member its own part, so one pass names every mistake of the file.
void readMaterial(Reader& r, const Node& root, Material& m, AssetLibrary& assets) {
  r.expectObject(root, "a material {\"shader\": ..., \"color\": ...}");
  for (size_t i = 0; i < root.size(); ++i) {
    const std::string_view key = root.keyAt(i);
    const Node value = root.valueAt(i);
    Reader::Seg s(r, key);
    // Each member runs in its own part, so a failure inside ends that member and the loop goes on
    // to the next.
    r.part([&] {
      // Underscore names are taken first and need no table entry. "color" and "_Color" write the
      // same property, so when a file has both, the one read later wins.
      if (key.starts_with("_")) return readColour(r, value, m, key);
      if (key == "texture") return readTexture(r, value, m, assets);
      // A key with a null reader, such as "comment", is accepted and skipped; returning here keeps
      // it from being reported as unknown.
      for (const Reader::Key<Material>& k : kMaterialKeys)
        if (k.key == key) return k.read ? k.read(r, value, m) : void();
      r.unknownKey(key,
                   "shader, color, emission, _Name colours, texture, tiling, doubleSided, fog, "
                   "renderQueue",
                   "a material");
    });
  }
}

}  // namespace

std::shared_ptr<Material> parseMaterial(AssetLibrary& assets, std::string_view text,
                                        std::string& error, std::string_view file) {
  data::Errors errors;
  Reader r(std::string(file), errors);
  data::Document doc;
  auto m = std::make_shared<Material>();
  if (r.parse(text, doc)) r.part([&] { readMaterial(r, doc.root(), *m, assets); });
  // The material may be half filled by now, so one mistake is enough to discard it.
  if (!errors.ok()) {
    error = errors.text();
    return nullptr;
  }
  return m;
}

namespace {

AssetLoad loadMaterial(AssetLibrary& lib, std::string_view path) {
  std::string rel(path);
  // "brick" becomes "materials/brick.json", while a path that already ends in .json is taken as it
  // stands from the asset root.
  if (!rel.ends_with(".json")) rel = "materials/" + rel + ".json";
  const std::string file = lib.resolve(rel);
  if (file.empty())
    return {nullptr, "material path \"" + std::string(path) + "\" leaves the asset folder"};
  if (!std::filesystem::is_regular_file(file))
    return {nullptr, "no material \"" + std::string(path) + "\" (expected " + file + ")"};
  std::string text, error;
  data::Errors errors;
  if (!data::readFileText(file, text, errors, rel)) return {nullptr, errors.text()};
  auto m = parseMaterial(lib, text, error, rel);
  if (!m) return {nullptr, error};
  return {m, {}};
}

// Initialising this constant is what registers the loader; its value is not used.
const bool kMaterialLoader = [] {
  AssetLibrary::registerKind(std::string(Material::kKind), loadMaterial);
  return true;
}();

}  // namespace

}  // namespace engine::render
