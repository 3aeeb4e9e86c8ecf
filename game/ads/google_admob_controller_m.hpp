// GoogleAdMobControllerM: the one ad controller of the game. It lives on an
// object of the menu scene, survives every later load, and is the only code
// that talks to the ad service. It initialises the service, loads the five
// kinds of ads (standard banner, medium rectangle, interstitial, rewarded,
// app open), shows and hides them on request, reloads full-screen ads after
// they close, retries failed banners, shows an app-open ad on the return to
// the foreground, raises its four notification lists, and hands the reward
// of a rewarded ad to the screen that asked (SceneLoadewr.Instance in the
// menu, the scene's gameplay in the level).
//
// The screens rely on the request surface only (ShowBanner, ShowRectBanner,
// HideRectBanner, ShowInterstitialAd, ShowRewardedAd): each returns at once
// and no caller learns whether an ad was shown. A rewarded request with no
// ad ready tells the player so (the scene's NoAdAvail where it has one,
// else the controller's own "No video available right now") and starts a load.
//
// The player comes first: the consent question at the first run decides
// whether requests are personalised (ads.ask_consent); an interstitial or an
// app-open ad asked for while the player is in control of the level waits
// until the player is not (ads.hold_while_playing); a level under a
// full-screen ad stands still until the ad closes.
//
// Threading: main thread. The service may answer on its own thread; every
// answer is brought onto the main thread before it touches anything here.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/core/task.hpp"
#include "engine/services/ads.hpp"
#include "engine/services/local_clock.hpp"

namespace engine::ui {
class Text;
}

namespace game {

class GoogleAdMobControllerM : public engine::Behaviour {
 public:
  using AdFormat = engine::services::AdFormat;
  using AdPosition = engine::services::AdPosition;

  // One identifier set (the release set or the test set of the settings file).
  struct AdsIds {
    std::string AppId;           // stored, not used here
    std::string BannerId;        // both banners
    std::string InterstitialId;  //
    std::string RewardedId;      //
    std::string AppOpenId;       //
  };

  // What a full-screen kind is doing (the inspector and tests read it).
  enum class AdState { NothingLoaded, Loading, Loaded, Showing };

  // ---- Settings: read from the settings file when the controller wakes ----
  AdsIds AndroidIds;                                        // ads.release.*
  AdsIds currentIds;                                        // chosen when initialisation completes
  AdPosition BannerAdPosition = AdPosition::Bottom;         // ads.banner_position
  AdPosition RecBannerAdPosition = AdPosition::BottomLeft;  // ads.rec_banner_position
  bool TestAds = true;                                      // ads.test_ads
  bool ShowBannerFromGameLaunching = false;                 // ads.show_banner_from_game_launching
  bool IsAppOpenAd = true;                                  // ads.is_app_open_ad
  int32_t RamRangeToRestrictAds = 1024;                     // ads.ram_range_to_restrict_ads (MB)
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};

  // ---- The ads it owns ------------------------------------------------------
  engine::services::LocalClock::TimePoint appOpenExpireTime{};
  std::shared_ptr<engine::services::AppOpenAd> appOpenAd;
  std::shared_ptr<engine::services::Banner> bannerView, recBannerView;
  std::shared_ptr<engine::services::InterstitialAd> interstitialAd;
  std::shared_ptr<engine::services::RewardedAd> rewardedAd;

  // ---- Scene data -----------------------------------------------------------
  // Notification lists the scene may fill: methods called by name.
  std::vector<engine::MethodBinding> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent,
      OnAdClosedEvent;
  // The controller's own panels (children of its object): the consent
  // question and the "No video available right now" line.
  engine::Ref<engine::SceneObject> consentPanel, noVideoPanel;
  engine::Ref<engine::ui::Text> noVideoText;

  // The live controller; a second one (a later menu visit) removes itself.
  static engine::Ref<GoogleAdMobControllerM> Instance;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // ---- The request surface of the screens -----------------------------------
  void ShowBanner();
  void ShowRectBanner();
  void HideRectBanner();
  void ShowInterstitialAd();
  void ShowRewardedAd();

  // ---- The rest of the controller's operations ------------------------------
  void HideBanner();
  void DestroyBannerAd();
  void RequestBannerAd();
  void RequestRectBannerAd();
  void RequestAndLoadInterstitialAd();
  void DestroyInterstitialAd();
  void RequestAndLoadRewardedAd();
  bool IsAppOpenAdAvailable() const;
  void OnAppStateChanged(engine::services::AppState state);
  void RequestAndLoadAppOpenAd();
  void ShowAppOpenAd();
  void DestroyAppOpenAd();
  void OpenAdInspector();
  void GrantRewards();

  // The consent question's answers (its buttons).
  void ConsentPersonalised();
  void ConsentNotPersonalised();
  void HideNoVideo();

  // ---- Read by the inspector and tests --------------------------------------
  AdState state(AdFormat format) const;
  bool initialised() const { return mInitialised; }
  // Seconds until a failed banner of that format is asked for again (0: none due).
  double bannerRetryIn(AdFormat format) const;
  bool holding(AdFormat format) const;
  // An interstitial, rewarded or app-open ad covers the screen now (a
  // screen's own countdown waits while it does).
  bool fullScreenAdShowing() const { return mOnScreen[0] || mOnScreen[1] || mOnScreen[2]; }
  bool personalised() const;

  // Settings store key of the consent answer: 0 not asked, 1 personalised, 2 not.
  static constexpr std::string_view kConsentKey = "adConsent";

  static void bind(engine::ClassBuilder<GoogleAdMobControllerM>& b);

 private:
  struct BannerSlot {
    bool loaded = false, failed = false;
    int failures = 0;
    double retryAt = -1;  // real time of the next attempt; -1 none
  };

  // Start-up and settings.
  void readSettings();
  void HandleInitCompleteAction(const engine::services::InitStatus& status);
  engine::services::AdService* service() const;
  engine::services::AdRequest CreateAdRequest() const;
  void PrintStatus(std::string_view message) const;
  bool unitMissing(AdFormat format, const std::string& unit);
  // Runs `fn` on the main thread: at once when called there, else at the next frame.
  std::function<void(engine::Task)> mainThread() const;
  // The answer to a full-screen load of `format`, on the main thread: the
  // load's message, then (with an ad) `keep` takes it and its events are set.
  template <class Ad>
  engine::services::AdLoadCallback<Ad> loadAnswer(AdFormat format,
                                                  void (*keep)(GoogleAdMobControllerM&,
                                                               std::shared_ptr<Ad>));

  // The event table.
  static std::string loadMessage(AdFormat format, bool gotAd,
                                 const std::optional<engine::services::AdError>& error);
  static std::string paidMessage(AdFormat format, const engine::services::AdValue& value);
  void attachEvents(engine::services::AdEvents& events, AdFormat format,
                    const std::weak_ptr<void>& which);
  bool isCurrent(AdFormat format, const std::shared_ptr<void>& ad) const;
  void raise(const std::vector<engine::MethodBinding>& list, const char* name);
  void onFullScreenOpened(AdFormat format);
  void onFullScreenClosed(AdFormat format);
  void onFullScreenFailedToShow(AdFormat format);

  // Banners.
  std::shared_ptr<engine::services::Banner> makeBanner(AdFormat format);
  BannerSlot& slot(AdFormat format) { return mBanners[format == AdFormat::Banner ? 0 : 1]; }
  const BannerSlot& slot(AdFormat format) const {
    return mBanners[format == AdFormat::Banner ? 0 : 1];
  }
  void bannerLoaded(AdFormat format);
  void bannerFailed(AdFormat format);
  void retryBanners();

  // Full-screen ads and the player.
  static size_t fullScreenIndex(AdFormat format);
  bool memoryRestricted() const;
  bool playerInControl() const;
  bool blockedForPlayer(AdFormat format);
  void showHeld();
  void holdLevelWhileAdShows();
  void releaseLevel();
  void tellNoVideo();
  void rewardEarned(const engine::services::Reward& reward, uint64_t show);

  // Consent.
  void askConsentIfNeeded();
  void answerConsent(bool personalised);

  std::thread::id mMainThread;
  bool mInitialised = false, mProviderReady = false;
  // Wishes made before initialisation, carried out once it completes.
  bool mWantBanner = false, mWantRect = false;
  std::array<BannerSlot, 2> mBanners;
  // Per full-screen kind (interstitial, rewarded, app open).
  std::array<bool, 3> mLoading{}, mHeld{};
  std::array<std::shared_ptr<engine::services::FullScreenAd>, 3> mOnScreen;
  std::array<bool, 3> mUnitWarned{}, mBannerUnitWarned{};
  // The rewarded show in progress: its number and who asked for it.
  uint64_t mShowCount = 0, mRewardShow = 0;
  bool mRewardPaid = false;
  engine::Ref<engine::Behaviour> mRewardFor;
  bool mRewardHadReceiver = false;
  // The level stood still for an ad: the time scale to give back.
  bool mLevelHeld = false;
  float mHeldTimeScale = 1;
  double mNoVideoUntil = -1;
  int mAppStateSubscription = 0;
};

template <class Ad>
engine::services::AdLoadCallback<Ad> GoogleAdMobControllerM::loadAnswer(
    AdFormat format, void (*keep)(GoogleAdMobControllerM&, std::shared_ptr<Ad>)) {
  engine::Ref<GoogleAdMobControllerM> self(*this);
  auto post = mainThread();
  return [self, post, format, keep](std::shared_ptr<Ad> ad,
                                    const std::optional<engine::services::AdError>& e) {
    post([self, format, keep, ad, e] {
      if (!self) return;
      GoogleAdMobControllerM& c = *self;
      c.mLoading[c.fullScreenIndex(format)] = false;
      c.PrintStatus(loadMessage(format, ad != nullptr, e));
      if (e || !ad) return;
      keep(c, ad);
      c.attachEvents(ad->events, format, ad);
    });
  };
}

}  // namespace game
