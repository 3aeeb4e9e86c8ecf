/*
 * Turns a component's enabled flag into lifecycle calls made through its scene. While the scene is
 * not live or the object is inactive, only the flag changes.
 */
#include "engine/core/component.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return mObject->transform(); }
Scene& Component::scene() const { return mObject->scene(); }
std::string_view Component::typeName() const {
  return mType ? std::string_view(mType->name) : std::string_view("Component");
}

bool Component::isActiveAndEnabled() const { return mEnabled && mObject->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  Scene& s = mObject->scene();
  if (!s.live() || !mObject->activeInHierarchy() || mDestroyPending) return;
  if (enabled) {
    if (!mAwoken) {
      mAwoken = true;
      awake();
    }
    // awake() runs game code that may have disabled this component again, so mEnabled is read
    // afresh.
    if (mEnabled && !mLive) s.enableComponent(*this);
  } else if (mLive) {
    s.disableComponent(*this);
  }
}

}  // namespace engine
