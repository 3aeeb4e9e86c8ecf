// Inside the house-ad service: what its ads, its screens and the service
// share (HouseCore), and the ad objects it hands out. The ads' state is
// changed on the main thread only; their events go out on the service's
// thread, which reads nothing here but the events and the destroyed flag.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/house_ad_catalog.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/core/task.hpp"
#include "engine/services/provider_thread.hpp"

namespace engine::ads {

// What the inspector shows of one format.
struct HouseFormatStats {
  std::string unit;  // the last unit asked for
  int requests = 0, fills = 0, failures = 0, shows = 0;
  std::string last;  // the last thing that happened, in words
};

size_t formatIndex(services::AdFormat f);

struct HouseCore {
  HouseCore(Runtime& runtime, HouseAdSettings s) : rt(runtime), settings(std::move(s)) {
    failLoads = settings.failLoads;
  }

  Runtime& rt;
  HouseAdSettings settings;
  HouseAdCatalog catalog;
  bool initialised = false;
  bool failLoads = false;
  bool personalised = false;  // what the last request asked
  // Null once the service has gone: its ads then say nothing more.
  services::ProviderThread* thread = nullptr;
  HouseAdScreens* screens = nullptr;
  std::array<size_t, 5> next{};  // the next card, per format
  std::array<HouseFormatStats, 5> stats;

  // Runs `fn` on the service's thread.
  void raise(Task fn) {
    if (thread) thread->post(std::move(fn));
  }
  // Why a load fails now, if it does.
  std::optional<services::AdError> loadError() const;
  // The next card for `format` (formats take turns through the cards).
  const HouseAdCard& pick(services::AdFormat format);
  void noteRequest(services::AdFormat format, const std::string& unit,
                   const services::AdRequest& request);
};

class HouseBanner : public services::Banner, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(std::shared_ptr<HouseCore> core, std::string unit, services::BannerSize size,
              services::AdPosition position);

  void load(const services::AdRequest& request) override;
  void show() override { mVisible = !mDestroyed; }
  void hide() override { mVisible = false; }
  void destroy() override;
  bool visible() const override { return mVisible; }
  services::BannerSize size() const override { return mSize; }
  services::AdPosition position() const override { return mPosition; }

  services::AdFormat format() const { return services::formatOf(mSize); }
  bool destroyed() const { return mDestroyed; }
  bool loaded() const { return mCard && !mDestroyed; }
  const HouseAdCard* card() const { return mCard; }
  // The screens: a new card (rotation), a card seen, a tap.
  void setCard(const HouseAdCard& card) { mCard = &card; }
  void impression();
  void clicked();

 private:
  template <class Fn>
  void raise(Fn fn);

  std::shared_ptr<HouseCore> mCore;
  std::string mUnit;
  services::BannerSize mSize;
  services::AdPosition mPosition;
  // One of the catalog's cards (the core, and so the catalog, outlives the
  // banner; the catalog does not change once read).
  const HouseAdCard* mCard = nullptr;
  bool mVisible = false;
  std::atomic<bool> mDestroyed = false;
};

// What the three full-screen kinds share: loaded, shown once, then spent.
class HouseFullScreen : public std::enable_shared_from_this<HouseFullScreen> {
 public:
  HouseFullScreen(std::shared_ptr<HouseCore> core, services::AdFormat format, HouseAdCard card,
                  services::FullScreenAd& face);
  virtual ~HouseFullScreen() = default;

  services::AdFormat kind() const { return mFormat; }
  const HouseAdCard& card() const { return mCard; }
  bool destroyed() const { return mDestroyed; }
  bool canShowNow() const { return !mShown && !mDestroyed; }
  void showNow(std::function<void(const services::Reward&)> onReward);
  void destroyNow() { mDestroyed = true; }

  // The screens report what the player did.
  void opened();
  void clicked();
  void earned();
  void closed();

 private:
  template <class Fn>
  void raise(Fn fn);

  std::shared_ptr<HouseCore> mCore;
  services::AdFormat mFormat;
  HouseAdCard mCard;
  services::FullScreenAd& mFace;
  bool mShown = false, mEarned = false;
  std::atomic<bool> mDestroyed = false;
  std::function<void(const services::Reward&)> mOnReward;
};

template <class Base>
class HouseAdOf : public Base, public HouseFullScreen {
 public:
  HouseAdOf(std::shared_ptr<HouseCore> core, services::AdFormat f, HouseAdCard card)
      : HouseFullScreen(std::move(core), f, std::move(card), *this) {}
  services::AdFormat format() const override { return kind(); }
  bool canShow() const override { return canShowNow(); }
  void destroy() override { destroyNow(); }
};

class HouseInterstitial : public HouseAdOf<services::InterstitialAd> {
 public:
  using HouseAdOf::HouseAdOf;
  void show() override { showNow(nullptr); }
};
class HouseRewarded : public HouseAdOf<services::RewardedAd> {
 public:
  using HouseAdOf::HouseAdOf;
  void show(std::function<void(const services::Reward&)> onReward) override {
    showNow(std::move(onReward));
  }
};
class HouseAppOpen : public HouseAdOf<services::AppOpenAd> {
 public:
  using HouseAdOf::HouseAdOf;
  void show() override { showNow(nullptr); }
};

}  // namespace engine::ads
