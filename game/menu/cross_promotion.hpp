// crossPromotion: a tile that shows one promoted app at a time, steps to the
// next icon every `delay` seconds of real time with a shine, and opens the
// shown app's store page when tapped. The addresses come from the settings
// file (links.promoted_apps, the order of `icons`) unless the scene lists
// its own; either way the URL opener takes only addresses the settings
// file names.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/texture.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace engine::anim {
class Animator;
}

namespace game {

class crossPromotion : public engine::Behaviour {
 public:
  float delay = 4;  // seconds each icon stays
  int index = 0;    // the icon shown now; the scene's value is the first
  std::vector<engine::AssetRef<engine::render::Sprite>> icons;
  std::vector<std::string> linksAndroid;  // store addresses; empty: the settings file's list
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::anim::Animator> shine;
  // Where to tell the player that a page cannot be opened now.
  engine::Ref<engine::SceneObject> errorPanel;
  engine::Ref<engine::ui::Text> errorText;

  void onEnable() override;
  void onClick();
  engine::Routine timer();

  const std::vector<std::string>& addresses() const { return links; }

  static void bind(engine::ClassBuilder<crossPromotion>& b);

 private:
  void showIcon();
  void tell(const std::string& message);

  std::vector<std::string> links;
  bool mWarnedIndex = false, mWarnedIcons = false;
};

}  // namespace game
