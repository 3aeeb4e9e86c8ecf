// Procedural surfaces, generated at load into small tileable textures (64 x 64,
// nearest-filtered: the low-res look): brick, concrete, wood, rust, tiles,
// grass, plaster, metal, and the soft dot particles use. The "texture" asset
// loader serves them by name ("brick", or "procedural/brick"); any other
// path ending in .png is read from the asset folder.
// Threading: pure functions; safe on any thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/texture.hpp"

namespace engine::render {

// The names makeProceduralTexture knows.
const std::vector<std::string_view>& proceduralTextureNames();
// The texture of that name (same name and seed: same pixels), or null.
std::shared_ptr<Texture> makeProceduralTexture(std::string_view name, uint32_t seed = 1);

}  // namespace engine::render
