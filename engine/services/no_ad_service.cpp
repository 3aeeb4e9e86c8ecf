/*
 * Answers ad requests with a refusal, so the game goes down its ordinary failure paths. No
 * callback is called from inside a request: the answer is posted to the main-thread executor and
 * comes when its queue next runs. Full-screen loads share one helper that passes a null ad with
 * the error, while a banner exists before its load is answered and so reports through its own
 * events.
 */
#include "engine/services/no_ad_service.hpp"

namespace engine::services {

namespace {

// A banner that never fills: its loads fail, it is never on screen.
class EmptyBanner : public Banner, public std::enable_shared_from_this<EmptyBanner> {
 public:
  EmptyBanner(std::shared_ptr<MainThreadExecutor> exec, BannerSize size, AdPosition position)
      : mExec(std::move(exec)), mSize(size), mPosition(position) {}

  void load(const AdRequest&) override {
    if (mDestroyed) return;
    // The task holds the banner weakly, so a banner released before the queue runs is freed and
    // gets no event. mDestroyed is tested again because destroy() may come between load() and the
    // answer. The handler is looked up at delivery, so one set after load() is still called.
    mExec->post([weak = weak_from_this()] {
      auto self = weak.lock();
      if (self && !self->mDestroyed && self->events.onLoadFailed)
        self->events.onLoadFailed(NoAdService::noFill());
    });
  }
  void show() override {}
  void hide() override {}
  void destroy() override { mDestroyed = true; }
  bool visible() const override { return false; }
  BannerSize size() const override { return mSize; }
  AdPosition position() const override { return mPosition; }

 private:
  std::shared_ptr<MainThreadExecutor> mExec;
  BannerSize mSize;
  AdPosition mPosition;
  bool mDestroyed = false;
};

template <class Ad>
void failLater(MainThreadExecutor& exec, AdLoadCallback<Ad> onLoaded) {
  // With nobody to tell, nothing is posted, and the task below can call cb without testing it.
  if (!onLoaded) return;
  exec.post([cb = std::move(onLoaded)] { cb(nullptr, NoAdService::noFill()); });
}

}  // namespace

NoAdService::NoAdService(std::shared_ptr<MainThreadExecutor> executor)
    : AdService(std::move(executor)) {}

void NoAdService::initialize(std::function<void(const InitStatus&)> onComplete) {
  if (!onComplete) return;
  executor().post([cb = std::move(onComplete)] {
    cb(InitStatus{"none", false, "no ad provider in this build: every load fails with no fill"});
  });
}

std::shared_ptr<Banner> NoAdService::createBanner(std::string, BannerSize size,
                                                  AdPosition position) {
  return std::make_shared<EmptyBanner>(mainThreadExecutor(), size, position);
}

void NoAdService::loadInterstitial(std::string, const AdRequest&,
                                   AdLoadCallback<InterstitialAd> onLoaded) {
  failLater(executor(), std::move(onLoaded));
}

void NoAdService::loadRewarded(std::string, const AdRequest&, AdLoadCallback<RewardedAd> onLoaded) {
  failLater(executor(), std::move(onLoaded));
}

void NoAdService::loadAppOpen(std::string, ScreenOrientation, const AdRequest&,
                              AdLoadCallback<AppOpenAd> onLoaded) {
  failLater(executor(), std::move(onLoaded));
}

void NoAdService::openInspector(std::function<void(std::optional<AdError>)> onDone) {
  if (!onDone) return;
  executor().post([cb = std::move(onDone)] {
    cb(AdError{AdError::kUnavailable, "there is no ad inspector: no ad provider in this build"});
  });
}

}  // namespace engine::services
