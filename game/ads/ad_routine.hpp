// The ad routine the screens share ("IEShowAd"): with a network, ad type 1
// asks for a rewarded ad, ad type 0 shows the loading-ad overlay for one
// second of real time (it runs in a paused game) and then asks for an
// interstitial and the rectangle banner; other types do nothing. Offline it
// logs "No Internet" and ends. A screen starts it as its own routine.
#pragma once

#include <cstdint>

#include "engine/core/core.hpp"

namespace game {

engine::Routine showAdRoutine(engine::Context& ctx, uint8_t adType,
                              engine::Ref<engine::SceneObject> loadingAd);

}  // namespace game
