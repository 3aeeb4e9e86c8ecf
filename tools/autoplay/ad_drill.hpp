// The ad drill (--ad-drill NAME): one road through the house ads, driven
// with a player's taps in the real program, for the end-to-end tests and
// the pictures. Each road says every step in the log and ends the run: 0
// when it got where it should, 5 (and why) when it did not.
//
//   menu-rewards   the menu's three offers, each watched to the end: 50
//                  gems, 50 diamonds, the candle lent for the visit
//   second-chance  caught in the level, the interstitial closed, a second
//                  chance for a rewarded ad, and play goes on
//   pause          pause in the level: the interstitial, closed once it can
//                  be, then the rectangle on the pause screen
//   banner         the menu with its banner
//   app-open       back from the background: the app-open ad
//
// With --screenshot the picture is taken at the road's moment (a rewarded
// ad half-way through its countdown, the interstitial waiting to be closed,
// the rectangle on pause, the banner, the app-open ad) and the run ends there.
//
// Threading: main thread, after each frame (its taps land in the next one).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/options.hpp"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace tools {

class AdDrill {
 public:
  // Null (and a log line naming the roads) for an unknown name.
  static std::unique_ptr<AdDrill> make(std::string_view name);
  static const std::vector<std::string_view>& names();

  void afterFrame(engine::Runtime& rt, const engine::Options& opts);
  bool finished() const { return mDone; }
  int exitCode() const { return mFailed ? 5 : 0; }

  // One step: true when done. `seconds` of real time is its limit.
  struct Step {
    std::string what;
    std::function<bool(engine::Runtime&)> done;
    double seconds = 30;
    bool moment = false;  // the picture of --screenshot is taken once this step is done
  };

 private:
  explicit AdDrill(std::vector<Step> steps) : mSteps(std::move(steps)) {}
  void fail(engine::Runtime& rt, const std::string& why);

  std::vector<Step> mSteps;
  size_t mAt = 0;
  double mStepStarted = -1;
  int mQuitIn = -1;  // frames until the run ends after the picture
  bool mDone = false, mFailed = false;
};

}  // namespace tools
