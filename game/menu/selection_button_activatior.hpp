// SelectionButtonActivatior: makes one button pressable exactly when a named
// key of the settings store holds 1 (absent reads 0: not pressable). It
// decides at start-up; a scene event may call Activator again with any key.
#pragma once

#include <string>

#include "engine/core/core.hpp"

namespace engine::ui {
class Button;
}

namespace game {

class SelectionButtonActivatior : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Button> btn;
  std::string name;  // the settings-store key that decides

  void start() override;
  void Activator(const std::string& key);

  static void bind(engine::ClassBuilder<SelectionButtonActivatior>& b);
};

}  // namespace game
