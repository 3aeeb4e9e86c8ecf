#include "game/guidance/wind_rot.hpp"

namespace game {

using namespace engine;

// 0.05 degrees a frame at 60 frames a second, at any frame rate.
void wind_rot::update() {
  const float turn = kDegreesPerSecond * time().deltaTime();
  if (turn != 0) transform().rotate(kUp, turn, Space::Self);
}

void wind_rot::bind(ClassBuilder<wind_rot>&) {}
GH_REGISTER_COMPONENT(wind_rot);

}  // namespace game
