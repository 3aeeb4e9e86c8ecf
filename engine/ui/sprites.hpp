// The icons of ui/icons.hpp as sprites, named "ui/<icon>" ("ui/gem",
// "ui/button") wherever a scene names a sprite, plus "ui/white" for plain
// rectangles. All live in one atlas texture (linear filtered, with mipmaps),
// painted once per process on first use, so that a screen of icons, frames
// and solid panels draws in few calls; frames ("ui/button", "ui/panel") carry
// their 9-slice borders.
//
// Threading: safe from any thread (scene loads resolve sprites on a worker).
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/texture.hpp"

namespace engine::ui {

// The sprite of an icon name ("gem" or "ui/gem"); null for an unknown name.
std::shared_ptr<render::Sprite> iconSprite(std::string_view name);
// A white patch of the atlas: solid rectangles batch with the icons.
const render::Sprite& whiteSprite();

}  // namespace engine::ui
