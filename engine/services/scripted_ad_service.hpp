// ScriptedAdService: the ad service of tests. The game's calls are recorded
// (calls()); nothing happens on its own: the test answers each load (fill or
// fail), shows the ad on screen, grants the reward, closes it, raises an
// impression, a click or a paid event. Answers and events are queued on the
// MainThreadExecutor, so they reach the game at the next frame (or at
// executor->runPending()) — or, after answerOffMainThread(true), they come
// from a thread of the service's own, as a network SDK's do.
//
//   auto exec = MainThreadExecutor::install(t.rt);
//   auto ads = std::make_shared<ScriptedAdService>(exec);
//   ... game asks for a rewarded ad ...
//   ads->fill(AdFormat::Rewarded);      t.step();   // the controller has it
//   ... game shows it ...
//   ads->grantReward({"gems", 50});     ads->close(AdFormat::Rewarded);   t.step();
//
// Threading: main thread (tests); answers as above.
#pragma once

#include <memory>
#include <string_view>

#include "engine/services/ads.hpp"

namespace engine::services {

class ProviderThread;

class ScriptedAdService : public AdService {
 public:
  explicit ScriptedAdService(std::shared_ptr<MainThreadExecutor> executor);
  ~ScriptedAdService() override;

  // ---- AdService ---------------------------------------------------------
  void initialize(std::function<void(const InitStatus&)> onComplete) override;
  std::shared_ptr<Banner> createBanner(std::string unitId, BannerSize size,
                                       AdPosition position) override;
  void loadInterstitial(std::string unitId, const AdRequest& request,
                        AdLoadCallback<InterstitialAd> onLoaded) override;
  void loadRewarded(std::string unitId, const AdRequest& request,
                    AdLoadCallback<RewardedAd> onLoaded) override;
  void loadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& request,
                   AdLoadCallback<AppOpenAd> onLoaded) override;
  void openInspector(std::function<void(std::optional<AdError>)> onDone) override;

  // ---- What the game asked for, in order ---------------------------------
  enum class Op { Initialize, CreateBanner, Load, Show, Hide, Destroy, OpenInspector };
  struct Call {
    Op op;
    AdFormat format = AdFormat::Banner;        // Initialize / OpenInspector: unused
    std::string unitId;                        // CreateBanner, Load
    std::vector<std::string> keywords;         // Load
    AdPosition position = AdPosition::Center;  // CreateBanner
    ScreenOrientation orientation = ScreenOrientation::Portrait;  // Load of an app-open ad
    bool personalised = false;                                    // Load
  };
  const std::vector<Call>& calls() const;
  size_t count(Op op, AdFormat format) const;
  size_t count(Op op) const;
  void clearCalls();

  // ---- The test's answers --------------------------------------------------
  bool initializationPending() const;
  void completeInitialization(const InitStatus& status = {"scripted", true, "scripted ads"});
  size_t pendingLoads(AdFormat format) const;
  // Answers the oldest pending load of `format` with an ad; false when none waits.
  bool fill(AdFormat format);
  // Answers it with `error` (a banner: onLoadFailed; full screen: the load callback).
  bool fail(AdFormat format, const AdError& error = {AdError::kNoFill, "no fill"});
  // Answers a full-screen load with neither an ad nor an error.
  bool answerEmpty(AdFormat format);
  // From now on loads of `format` fill by themselves (at the next frame).
  void setAutoFill(AdFormat format, bool on);
  // The provider says ads of `format` cannot be shown now (canShow() false).
  void setShowable(AdFormat format, bool showable);
  // The next show() of `format` fails with onFailedToShow(error).
  void failNextShow(AdFormat format, AdError error);
  void setInspectorResult(std::optional<AdError> error);
  // From now on every answer and event is raised on the service's own thread.
  void answerOffMainThread(bool on);
  // Blocks until that thread has raised everything asked of it so far.
  void waitForProvider();

  // ---- The ad on screen ----------------------------------------------------
  // A full-screen ad of `format` was shown and is not closed yet.
  bool onScreen(AdFormat format) const;
  // The rewarded ad on screen grants its reward; false when none is on screen.
  bool grantReward(const Reward& reward = {"reward", 1});
  // The ad on screen closes (onClosed); false when none is on screen. For a
  // banner: the content its click opened closes.
  bool close(AdFormat format);
  // The newest banner of that format opens full-screen content (a click-through).
  bool openBanner(AdFormat format);
  // Events of the ad on screen (full screen) or the newest banner of that size.
  bool impression(AdFormat format);
  bool click(AdFormat format);
  bool paid(AdFormat format, const AdValue& value);
  // Banners: the newest of that size was last shown, not hidden, and is not
  // destroyed (loaded or not: a provider shows a banner once it fills).
  bool bannerVisible(BannerSize size) const;
  bool bannerLoaded(BannerSize size) const;

  struct State;  // shared with the ads it made

 private:
  std::shared_ptr<State> mState;
  std::unique_ptr<ProviderThread> mThread;
};

}  // namespace engine::services
