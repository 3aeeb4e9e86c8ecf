// The icons of ui/icons.hpp as sprites, named "ui/<icon>" ("ui/gem",
// "ui/button") wherever a scene names a sprite. Painted on first use (each
// once per process) into its own texture, linear filtered with mipmaps;
// frames ("ui/button", "ui/panel") carry their 9-slice borders.
//
// Threading: safe from any thread (scene loads resolve sprites on a worker).
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/texture.hpp"

namespace engine::ui {

// The sprite of an icon name ("gem" or "ui/gem"); null for an unknown name.
std::shared_ptr<render::Sprite> iconSprite(std::string_view name);

}  // namespace engine::ui
