// GoogleAdMobControllerM: the single instance, start-up, the settings, the
// hand-over to the main thread and the registration.
#include "game/ads/google_admob_controller_m.hpp"

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/text.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

// Set in awake() by the controller that stays and reset in onDestroy() by that same object, so a
// duplicate's teardown leaves it alone.
Ref<GoogleAdMobControllerM> GoogleAdMobControllerM::Instance;

// Must run on the main thread: the thread id recorded here is what mainThread() later compares
// against. A duplicate returns before it records anything or reads settings.
void GoogleAdMobControllerM::awake() {
  if (Instance && Instance.get() != this) {
    // A later visit of the menu brings its own copy; the first one stays.
    destroy(object());
    return;
  }
  Instance = Ref<GoogleAdMobControllerM>(*this);
  mMainThread = std::this_thread::get_id();
  if (!object().parent()) ctx().world.keepAcrossLoads(object());
  readSettings();
}

// A bad memory size or position is warned about and replaced by a default, so start-up goes on.
// Only the release ids are copied here; the choice between the two sets waits for
// HandleInitCompleteAction().
void GoogleAdMobControllerM::readSettings() {
  const Config& cfg = config(ctx());
  AdUnitIds release = adUnitIds(cfg, AdIdSet::Release);
  AndroidIds = {release.appId, release.banner, release.interstitial, release.rewarded,
                release.appOpen};
  TestAds = cfg.getBool("ads.test_ads", true);
  ShowBannerFromGameLaunching = cfg.getBool("ads.show_banner_from_game_launching", false);
  IsAppOpenAd = cfg.getBool("ads.is_app_open_ad", true);
  int64_t ram = cfg.getInt("ads.ram_range_to_restrict_ads", 1024);
  // Checked while still 64 bits wide: cast unchecked, 4294967296 would turn into 0. Both 0 and
  // 2147483647 pass; -1 becomes 1024.
  if (ram < 0 || ram > INT32_MAX) {
    warnf("ads.ram_range_to_restrict_ads = {} is not a memory size in MB: 1024 is used", ram);
    ram = 1024;
  }
  RamRangeToRestrictAds = static_cast<int32_t>(ram);
  auto position = [&](const char* key, AdPosition fallback) {
    // The fallback is handed over as text, so an absent key goes through the same parse as one
    // that is set.
    std::string text = cfg.getString(key, std::string(toString(fallback)));
    std::optional<AdPosition> p = parseAdPosition(text);
    if (!p)
      warnf(
          "{} = \"{}\" is not a screen position (top, bottom, top_left, top_right, "
          "bottom_left, bottom_right, center): {} is used",
          key, text, toString(fallback));
    return p.value_or(fallback);
  };
  BannerAdPosition = position("ads.banner_position", AdPosition::Bottom);
  RecBannerAdPosition = position("ads.rec_banner_position", AdPosition::BottomLeft);
}

void GoogleAdMobControllerM::start() {
  if (Instance.get() != this) return;
  askConsentIfNeeded();
  AdService* ads = service();
  if (!ads) return;
  // The callbacks hold a Ref and test it only after the hop to the main thread, because the
  // controller may be destroyed before the answer comes. `post` is made beforehand, so the
  // service's thread reads no member of the controller.
  Ref<GoogleAdMobControllerM> self(*this);
  auto post = mainThread();
  ads->initialize([self, post](const InitStatus& status) {
    post([self, status] {
      if (self) self->HandleInitCompleteAction(status);
    });
  });
  // The returned number is kept for onDestroy(), which takes 0 to mean that nothing was
  // subscribed.
  if (IsAppOpenAd)
    mAppStateSubscription = ads->subscribeAppState([self, post](AppState state) {
      post([self, state] {
        if (self) self->OnAppStateChanged(state);
      });
    });
}

void GoogleAdMobControllerM::HandleInitCompleteAction(const InitStatus& status) {
  if (TestAds) {
    AdUnitIds test = adUnitIds(config(ctx()), AdIdSet::Test);
    currentIds = {test.appId, test.banner, test.interstitial, test.rewarded, test.appOpen};
  } else {
    currentIds = AndroidIds;
  }
  // This records that the service answered, not that it is usable: status.ready is kept apart, and
  // the requests below go out either way. The ids are already chosen by then.
  mInitialised = true;
  mProviderReady = status.ready;
  PrintStatus("Ads initialised: " + status.provider + " (" + status.description + ")");
  Ref<GoogleAdMobControllerM> self(*this);
  service()->runOnMainThread([self] {
    if (!self) return;
    // Both banners are requested before the remembered wishes are replayed at the end, so the show
    // calls come after the requests they depend on.
    self->RequestBannerAd();
    self->RequestRectBannerAd();
    self->RequestAndLoadInterstitialAd();
    self->RequestAndLoadRewardedAd();
    if (self->IsAppOpenAd) self->RequestAndLoadAppOpenAd();
    // What the screens asked for before the service was ready.
    if (self->mWantBanner) self->ShowBanner();
    if (self->mWantRect) self->ShowRectBanner();
  });
}

void GoogleAdMobControllerM::update() {
  // A developer's key: the ad service's inspector.
  if (auto* input = ctx().services.get<ui::Input>(); input && input->keyDown(ui::Key::F9))
    OpenAdInspector();
  retryBanners();
  showHeld();
  // Tested after showHeld(), so an ad that takes its slot during that call is noticed in the same
  // frame.
  if (mOnScreen[0] || mOnScreen[1] || mOnScreen[2]) holdLevelWhileAdShows();
  // A negative value means no hiding is due. With 12.0, the panel goes in the first frame whose
  // real time is 12.0 or more, even in a paused game.
  if (mNoVideoUntil >= 0 && time().realTime() >= mNoVideoUntil) HideNoVideo();
}

// Only the live instance cleans up. App-state calls are cut off first, then the ads go, and
// Instance is cleared last so that code called in between can still find the controller.
void GoogleAdMobControllerM::onDestroy() {
  if (Instance.get() != this) return;
  if (AdService* ads = service(); ads && mAppStateSubscription)
    ads->unsubscribeAppState(mAppStateSubscription);
  DestroyBannerAd();
  if (recBannerView) recBannerView->destroy();
  recBannerView.reset();
  DestroyInterstitialAd();
  DestroyAppOpenAd();
  if (rewardedAd) rewardedAd->destroy();
  rewardedAd.reset();
  // These slots hold their own shared pointers, so an ad on screen is ended even if the members
  // above no longer refer to it.
  for (auto& ad : mOnScreen)
    if (ad) ad->destroy();
  releaseLevel();
  Instance.reset();
}

AdService* GoogleAdMobControllerM::service() const { return ctx().services.get<AdService>(); }

AdRequest GoogleAdMobControllerM::CreateAdRequest() const {
  return {{config(ctx()).getString("ads.keyword", "game")}, personalised()};
}

void GoogleAdMobControllerM::PrintStatus(std::string_view message) const {
  if (config(ctx()).getBool("ads.is_print", false)) log(message);
}

// The returned function copies the executor and the thread id instead of `this`, so it can outlive
// the controller. Called on the main thread, it runs the task before returning, possibly ahead of
// tasks queued earlier from elsewhere.
std::function<void(Task)> GoogleAdMobControllerM::mainThread() const {
  AdService* ads = service();
  std::shared_ptr<MainThreadExecutor> exec = ads ? ads->mainThreadExecutor() : nullptr;
  std::thread::id main = mMainThread;
  return [exec, main](Task fn) {
    if (std::this_thread::get_id() == main || !exec)
      fn();
    else
      exec->post(std::move(fn));
  };
}

// True tells the caller there is no unit to ask for. The warning comes once per format, however
// often the request is repeated.
bool GoogleAdMobControllerM::unitMissing(AdFormat format, const std::string& unit) {
  if (!unit.empty()) return false;
  // A reference, so that setting it below marks the chosen slot: a medium rectangle uses
  // mBannerUnitWarned[1], a rewarded ad mUnitWarned[1].
  bool& warned = format == AdFormat::Banner || format == AdFormat::MediumRectangle
                     ? mBannerUnitWarned[format == AdFormat::Banner ? 0 : 1]
                     : mUnitWarned[format == AdFormat::Interstitial ? 0
                                   : format == AdFormat::Rewarded   ? 1
                                                                    : 2];
  if (!warned) {
    const char* set = TestAds ? "ads.test" : "ads.release";
    // Both banner formats end at "banner" because they share one id: a medium rectangle in the
    // test set is reported as ads.test.banner.
    const char* key = format == AdFormat::Interstitial ? "interstitial"
                      : format == AdFormat::Rewarded   ? "rewarded"
                      : format == AdFormat::AppOpen    ? "app_open"
                                                       : "banner";
    warnf("No {} ad unit is set in the settings file ({}.{}): no {} ads are asked for", key, set,
          key, toString(format));
    warned = true;
  }
  return true;
}

// Calls the bindings in list order. A failure comes back as text and is logged, and the loop
// continues, so one broken binding does not silence the rest.
void GoogleAdMobControllerM::raise(const std::vector<MethodBinding>& list, const char* name) {
  for (const MethodBinding& b : list) {
    std::string problem = b.invoke();
    if (!problem.empty()) warnf("{}: {} of {}: {}", object().path(), name, b.method, problem);
  }
}

void GoogleAdMobControllerM::HideNoVideo() {
  // Clears the deadline too; otherwise update() would call this again every frame once it had
  // passed.
  mNoVideoUntil = -1;
  setActive(noVideoPanel, false);
}

// Scene data reaches these members by the quoted names, so changing a string breaks the scenes
// that use it, while a C++ member can be renamed freely. The Request calls and GrantRewards() are
// not listed and cannot be bound this way.
void GoogleAdMobControllerM::bind(ClassBuilder<GoogleAdMobControllerM>& b) {
  b.field("OnAdLoadedEvent", &GoogleAdMobControllerM::OnAdLoadedEvent)
      .field("OnAdFailedToLoadEvent", &GoogleAdMobControllerM::OnAdFailedToLoadEvent)
      .field("OnAdOpeningEvent", &GoogleAdMobControllerM::OnAdOpeningEvent)
      .field("OnAdClosedEvent", &GoogleAdMobControllerM::OnAdClosedEvent)
      .field("consentPanel", &GoogleAdMobControllerM::consentPanel)
      .field("noVideoPanel", &GoogleAdMobControllerM::noVideoPanel)
      .field("noVideoText", &GoogleAdMobControllerM::noVideoText)
      .method("ShowBanner", &GoogleAdMobControllerM::ShowBanner)
      .method("HideBanner", &GoogleAdMobControllerM::HideBanner)
      .method("DestroyBannerAd", &GoogleAdMobControllerM::DestroyBannerAd)
      .method("ShowRectBanner", &GoogleAdMobControllerM::ShowRectBanner)
      .method("HideRectBanner", &GoogleAdMobControllerM::HideRectBanner)
      .method("ShowInterstitialAd", &GoogleAdMobControllerM::ShowInterstitialAd)
      .method("DestroyInterstitialAd", &GoogleAdMobControllerM::DestroyInterstitialAd)
      .method("ShowRewardedAd", &GoogleAdMobControllerM::ShowRewardedAd)
      .method("ShowAppOpenAd", &GoogleAdMobControllerM::ShowAppOpenAd)
      .method("DestroyAppOpenAd", &GoogleAdMobControllerM::DestroyAppOpenAd)
      .method("OpenAdInspector", &GoogleAdMobControllerM::OpenAdInspector)
      .method("ConsentPersonalised", &GoogleAdMobControllerM::ConsentPersonalised)
      .method("ConsentNotPersonalised", &GoogleAdMobControllerM::ConsentNotPersonalised)
      .method("HideNoVideo", &GoogleAdMobControllerM::HideNoVideo);
}
GH_REGISTER_COMPONENT(GoogleAdMobControllerM);

}  // namespace game
