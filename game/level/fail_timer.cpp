#include "game/level/fail_timer.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void failTimer::awake() { mStart = std::max(0, time); }

// Every failure gets its own countdown, from the scene's starting value.
void failTimer::onEnable() {
  time = mStart;
  setActive(adPannel, true);
  setActive(failedPannel, false);
  show();
  mSecondStarted = Behaviour::time().realTime();
  mRunning = true;
  stopRoutine("countdown");
  startRoutine("countdown");
}

void failTimer::show() {
  if (timer) timer->text = std::to_string(time) + " sec";
}

namespace {
// The offer cannot be seen under a full-screen ad (the failure's own
// interstitial comes a second in): its seconds wait for the ad to close.
bool adOnScreen() {
  return GoogleAdMobControllerM::Instance &&
         GoogleAdMobControllerM::Instance->fullScreenAdShowing();
}
}  // namespace

Routine failTimer::countdown() {
  while (true) {
    co_await realSeconds(1);
    mSecondStarted = Behaviour::time().realTime();
    if (adOnScreen()) continue;
    if (time <= 0) {
      mRunning = false;
      setActive(adPannel, false);
      setActive(failedPannel, true);
      if (sounds && timeUp) sounds->playOneShot(timeUp);
      co_return;
    }
    --time;
    show();
    if (sounds && tick) sounds->playOneShot(tick);
  }
}

// The ring runs down smoothly over the whole offer: N + 1 seconds from N.
void failTimer::update() {
  if (!ring) return;
  if (!mRunning) {
    ring->fillAmount = 0;
    return;
  }
  if (adOnScreen()) mSecondStarted = Behaviour::time().realTime();
  const double inSecond = std::clamp(Behaviour::time().realTime() - mSecondStarted, 0.0, 1.0);
  const double left = static_cast<double>(time) + 1.0 - inSecond;
  ring->fillAmount = static_cast<float>(std::clamp(left / (mStart + 1.0), 0.0, 1.0));
}

void failTimer::bind(ClassBuilder<failTimer>& b) {
  b.field("timer", &failTimer::timer)
      .field("adPannel", &failTimer::adPannel)
      .field("failedPannel", &failTimer::failedPannel)
      .field("time", &failTimer::time)
      .field("type", &failTimer::type)
      .field("ring", &failTimer::ring)
      .field("sounds", &failTimer::sounds)
      .field("tick", &failTimer::tick)
      .field("timeUp", &failTimer::timeUp);
  b.method("countdown", &failTimer::countdown);
}
GH_REGISTER_COMPONENT(failTimer);

}  // namespace game
