// AdService: what the game's ad controller asks of an ad provider — start-up,
// the standard and medium-rectangle banners, interstitial, rewarded and
// app-open ads, app-state notifications, a main-thread executor and an ad
// inspector. The controller owns the ad objects it gets (shared_ptr); the
// service never keeps one alive.
//
// Implementations: NoAdService (never has an ad), ScriptedAdService (tests
// decide every load, show, close and reward) and the game's house ads
// (engine/ads/house_ad_service.hpp), which the program installs.
//
// Threading: call everything on the main thread, except runOnMainThread()
// and notifyAppState(), which any thread may call. Callbacks and events come
// as a network SDK's do: never inside the call that caused it (a load always
// answers later, even when it fails at once), and on whatever thread the
// provider answers on — the house ads answer on a thread of their own. The
// receiver brings them onto the main thread (runOnMainThread) before it
// touches the game. Set an ad's events before the load or show that raises
// them, and do not change them afterwards: the provider's thread reads them.
// A destroyed ad raises no more events (one already on its way may still
// arrive: check which ad it came from). Callbacks hold what they capture
// until they run: capture Ref<T> handles (or owners that outlive the
// service), not raw pointers to scene objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/main_thread.hpp"

namespace engine::services {

enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, AppOpen };
std::string_view toString(AdFormat format);

enum class BannerSize { Standard, MediumRectangle };
AdFormat formatOf(BannerSize size);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
// "top", "bottom", "top_left", "top_right", "bottom_left", "bottom_right", "center".
std::optional<AdPosition> parseAdPosition(std::string_view text);
std::string_view toString(AdPosition position);

enum class AppState { Foreground, Background };
std::string_view toString(AppState state);  // "Foreground", "Background"

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

// Every request carries the game's keyword (the settings' ads.keyword) and
// the player's answer to the consent question.
struct AdRequest {
  std::vector<std::string> keywords;
  bool personalised = false;  // only when the player said yes
};

struct AdError {
  // Codes of the failures every provider has.
  static constexpr int kInternal = 0;
  static constexpr int kInvalidRequest = 1;
  static constexpr int kNetwork = 2;
  static constexpr int kNoFill = 3;
  static constexpr int kNotReady = 4;     // show() of an ad that cannot be shown now
  static constexpr int kUnavailable = 5;  // the provider has no such facility

  int code = kInternal;
  std::string message;
  std::string toString() const;  // "Code: 3, Message: no fill"
};

// What an ad earned (a paid event).
struct AdValue {
  std::string currencyCode;  // "USD"
  int64_t value = 0;         // in millionths of the currency
};

// What a rewarded ad grants.
struct Reward {
  std::string type;
  double amount = 0;
};

struct InitStatus {
  std::string provider;  // "none", "scripted", "house"
  bool ready = false;    // ads can be asked for
  std::string description;
};

// The events of one ad, set by the controller after it gets the ad. An unset
// one is skipped. Banners report their loads here; full-screen ads report
// theirs through the load callback.
struct AdEvents {
  std::function<void()> onLoaded;                    // banners
  std::function<void(const AdError&)> onLoadFailed;  // banners
  std::function<void()> onImpression;
  std::function<void()> onClick;
  std::function<void()> onOpened;                      // full-screen content opened
  std::function<void()> onClosed;                      // full-screen content closed
  std::function<void(const AdError&)> onFailedToShow;  // full-screen ads
  std::function<void(const AdValue&)> onPaid;
};

class Banner {
 public:
  virtual ~Banner() = default;
  virtual void load(const AdRequest& request) = 0;  // answers with onLoaded / onLoadFailed
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;  // gone from the screen; no event after this
  virtual bool visible() const = 0;
  virtual BannerSize size() const = 0;
  virtual AdPosition position() const = 0;
  AdEvents events;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual AdFormat format() const = 0;
  // Loaded, not yet shown, not destroyed, not expired.
  virtual bool canShow() const = 0;
  virtual void destroy() = 0;  // no event after this
  AdEvents events;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void show() = 0;  // onOpened ... onClosed, or onFailedToShow
};

class RewardedAd : public FullScreenAd {
 public:
  // `onReward` runs when the user has earned the reward (before onClosed);
  // never when the ad is closed early or fails to show.
  virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

// A load's answer: the ad, or an error (both empty is possible: "no ad").
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdService {
 public:
  explicit AdService(std::shared_ptr<MainThreadExecutor> executor);
  virtual ~AdService() = default;
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  // Starts the provider; `onComplete` runs once it is ready (or knows it cannot be).
  virtual void initialize(std::function<void(const InitStatus&)> onComplete) = 0;

  // A banner, not loaded and not shown.
  virtual std::shared_ptr<Banner> createBanner(std::string unitId, BannerSize size,
                                               AdPosition position) = 0;
  virtual void loadInterstitial(std::string unitId, const AdRequest& request,
                                AdLoadCallback<InterstitialAd> onLoaded) = 0;
  virtual void loadRewarded(std::string unitId, const AdRequest& request,
                            AdLoadCallback<RewardedAd> onLoaded) = 0;
  virtual void loadAppOpen(std::string unitId, ScreenOrientation orientation,
                           const AdRequest& request, AdLoadCallback<AppOpenAd> onLoaded) = 0;

  // The provider's inspector (ad units, test devices); `onDone` gets an error
  // when there is none or it cannot open.
  virtual void openInspector(std::function<void(std::optional<AdError>)> onDone) = 0;

  // ---- Provided here for every implementation ---------------------------

  // Runs `action` on the main thread at the start of the next frame. Any thread.
  void runOnMainThread(std::function<void()> action);
  // The executor behind runOnMainThread, for callbacks that may outlive this service.
  std::shared_ptr<MainThreadExecutor> mainThreadExecutor() const { return mExecutor; }

  // App state: the platform reports a change (any thread); every subscriber
  // hears of it on the main thread at the next frame.
  using Subscription = int;
  Subscription subscribeAppState(std::function<void(AppState)> listener);
  void unsubscribeAppState(Subscription id);
  void notifyAppState(AppState state);

 protected:
  MainThreadExecutor& executor() { return *mExecutor; }

 private:
  std::shared_ptr<MainThreadExecutor> mExecutor;
  // Shared with queued notifications, which may run after an unsubscribe.
  struct Listeners;
  std::shared_ptr<Listeners> mListeners;
};

}  // namespace engine::services
