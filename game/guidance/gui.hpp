// gui: the developer's day and night switch — a button in the top left corner
// of the screen labelled with the mode it switches to. "DAY" puts up the sky
// `mat` and lets the scene's light "sun" shine a little; "NIGHT" puts back
// the sky `mat1` and switches the sun off. Shown only while the frame-time
// overlay (F2) is on, so a player never meets it.
#pragma once

#include <string>

#include "engine/core/core.hpp"
#include "engine/render/material.hpp"

namespace game {

class gui : public engine::Behaviour {
 public:
  engine::AssetRef<engine::render::Material> mat, mat1;  // day sky, night sky
  bool developerOnly = true;                             // false: always shown

  void update() override;
  // What a press of the button does.
  void press();
  const std::string& label() const { return name; }

  static void bind(engine::ClassBuilder<gui>& b);

 private:
  bool shown() const;
  std::string name = "DAY";
};

}  // namespace game
