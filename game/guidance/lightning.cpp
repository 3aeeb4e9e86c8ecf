/*
 * Runs one endless routine, started by start once delay has been made usable. Each round waits for
 * delay, then either toggles the light or plays a blackout, during which the figure is moved.
 * setIntensity changes light and bulb together, so the two stay in step.
 */
#include "game/guidance/lightning.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/light.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
// A shorter wait would turn the cycle into a busy loop within one frame.
constexpr float kShortestDelay = 0.02f;
}  // namespace

void lightning::start() {
  if (auto* l = object().getComponent<render::Light>()) light1 = Ref<render::Light>(*l);
  // The finite test is needed as well, since a NaN compares false with everything and would pass
  // the second check.
  if (!std::isfinite(delay) || delay < kShortestDelay) {
    warnf("{}: lightning delay {} is not a time; using {} s", object().path(), delay,
          kShortestDelay);
    delay = kShortestDelay;
  }
  if (type != 0 && pos.empty())
    warnf("{}: lightning blacks out but has no places in pos; the figure stays", object().path());
  startRoutine("lighFluctuate");
}

void lightning::setIntensity(float v) {
  if (render::Light* l = light1.get()) l->intensity = v;
  setActive(bulb, v > 0);
}

Routine lightning::lighFluctuate() {
  while (true) {
    // Waiting comes first in the loop, so each continue below still gives up the frame.
    co_await seconds(delay);
    render::Light* l = light1.get();
    if (type == 0) {
      if (!l) continue;
      if (l->intensity == 1.0f)
        setIntensity(0);
      else if (l->intensity == 0.0f)
        setIntensity(1);
      continue;
    }
    if (!pos.empty()) index = ctx().random.range(0, static_cast<int>(pos.size()));
    // Dark before the figure moves, so the jump itself is not seen. With a delay of 0.5 the light
    // is then off for 2 s and on for 0.5 s.
    setIntensity(0);
    SceneObject* figure = clown.get();
    SceneObject* place = pos.empty() ? nullptr : pos[static_cast<size_t>(index)].get();
    if (figure && place) figure->transform().setPosition(place->transform().position());
    co_await seconds(4.0 * delay);
    setIntensity(1);
  }
}

void lightning::bind(ClassBuilder<lightning>& b) {
  b.field("delay", &lightning::delay)
      .field("type", &lightning::type)
      .field("index", &lightning::index)
      .field("clown", &lightning::clown)
      .field("pos", &lightning::pos)
      .field("bulb", &lightning::bulb);
  b.method("lighFluctuate", &lightning::lighFluctuate);
}
GH_REGISTER_COMPONENT(lightning);

}  // namespace game
