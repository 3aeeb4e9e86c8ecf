/*
 * Plays an ad provider whose answers are decided by a test. Requests are recorded as Calls, and
 * loads wait in a queue per format until the test fills, fails or empties them, unless auto-fill
 * is on. The service, its banners and its full-screen ads share one State, so an ad can outlive
 * the service. Answers and events leave through State::deliver(), by the executor or a provider
 * thread, and not from inside the request. The service reaches ads through weak pointers, so their
 * lifetime stays with whoever loaded or created them.
 */
#include "engine/services/scripted_ad_service.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>

#include "engine/services/provider_thread.hpp"

namespace engine::services {

namespace {
AdError notReady() { return {AdError::kNotReady, "the ad is not ready to be shown"}; }
}  // namespace

// Declared ahead because State keeps weak pointers to both, while their own definitions need State
// complete.
class ScriptedBanner;
class ScriptedFullScreen;

// Loads waiting for an answer hold the state weakly: a load never answered
// must not keep the state (and itself) alive in a cycle.
struct ScriptedAdService::State {
  std::shared_ptr<MainThreadExecutor> exec;
  std::vector<Call> calls;
  // Held from initialize() until completeInitialization() sends it; empty when nothing waits.
  std::function<void(const InitStatus&)> init;
  // Loads waiting for the test's answer, oldest first, per format.
  std::map<AdFormat, std::deque<std::function<void(std::optional<AdError>)>>> pending;
  // A format not set yet reads as false through operator[], so by default loads wait for the test
  // and ads can be shown.
  std::map<AdFormat, bool> autoFill, notShowable;
  // At most one failure per format, removed by the show that uses it.
  std::map<AdFormat, AdError> nextShowFails;
  std::optional<AdError> inspector;
  // The latest banner of each size. Creating another replaces the entry, and the test's calls then
  // reach the new one.
  std::map<BannerSize, std::weak_ptr<ScriptedBanner>> banners;
  // The ad last shown per format, until close() removes it.
  std::map<AdFormat, std::weak_ptr<ScriptedFullScreen>> screen;
  // Set while answers come off the main thread (the service owns the thread).
  ProviderThread* thread = nullptr;

  void record(Call c) { calls.push_back(std::move(c)); }
  // Answers and events go out as the test chose: through the executor, or
  // from the provider's own thread.
  void deliver(std::function<void()> fn) {
    if (thread)
      thread->post(std::move(fn));
    else
      exec->post(std::move(fn));
  }
  // An auto-filled load skips the queue, so pendingLoads() does not count it, but it still goes
  // through deliver() like an answer given by hand.
  void answerLater(AdFormat f, std::function<void(std::optional<AdError>)> answer) {
    if (autoFill[f])
      deliver([answer = std::move(answer)] { answer(std::nullopt); });
    else
      pending[f].push_back(std::move(answer));
  }
};

namespace {

// Queues an event of an ad; it is dropped if the ad is destroyed (or gone) by then.
template <class Ad, class Fn>
void raise(const std::shared_ptr<ScriptedAdService::State>& st, const std::shared_ptr<Ad>& ad,
           Fn fn) {
  // The locked pointer also keeps the ad alive while fn runs, even if the handler lets go of the
  // last other reference.
  st->deliver([weak = std::weak_ptr<Ad>(ad), fn = std::move(fn)] {
    if (auto a = weak.lock(); a && !a->destroyed()) fn(*a);
  });
}

}  // namespace

class ScriptedBanner : public Banner, public std::enable_shared_from_this<ScriptedBanner> {
 public:
  ScriptedBanner(std::shared_ptr<ScriptedAdService::State> st, BannerSize size, AdPosition pos)
      : mState(std::move(st)), mSize(size), mPosition(pos) {}

  void load(const AdRequest& request) override {
    if (mDestroyed) return;
    AdFormat f = formatOf(mSize);
    ScriptedAdService::Call c{ScriptedAdService::Op::Load, f, mUnit, request.keywords};
    c.personalised = request.personalised;
    mState->record(std::move(c));
    // The banner owns State and State holds this answer, so a strong pointer here would close a
    // cycle for as long as the load waits.
    mState->answerLater(f, [weak = weak_from_this()](std::optional<AdError> error) {
      auto self = weak.lock();
      if (!self || self->mDestroyed) return;
      if (error) {
        if (self->events.onLoadFailed) self->events.onLoadFailed(*error);
      } else {
        // Set before the event, so a handler that asks bannerLoaded() gets true. A later failed
        // load leaves it set.
        self->mLoaded = true;
        if (self->events.onLoaded) self->events.onLoaded();
      }
    });
  }
  // Does not need a filled banner: visible() follows show(), hide() and destroy(), not the loads.
  void show() override {
    if (mDestroyed) return;
    mState->record({ScriptedAdService::Op::Show, formatOf(mSize)});
    mVisible = true;
  }
  void hide() override {
    if (mDestroyed) return;
    mState->record({ScriptedAdService::Op::Hide, formatOf(mSize)});
    mVisible = false;
  }
  // Recorded once per banner; afterwards load(), show() and hide() return before they record
  // anything.
  void destroy() override {
    if (mDestroyed) return;
    mState->record({ScriptedAdService::Op::Destroy, formatOf(mSize)});
    mDestroyed = true;
    mVisible = false;
  }
  bool visible() const override { return mVisible; }
  BannerSize size() const override { return mSize; }
  AdPosition position() const override { return mPosition; }

  bool destroyed() const { return mDestroyed; }
  bool loaded() const { return mLoaded && !mDestroyed; }
  // Filled in by createBanner() after construction; load() puts it in its record.
  std::string mUnit;

 private:
  std::shared_ptr<ScriptedAdService::State> mState;
  BannerSize mSize;
  AdPosition mPosition;
  bool mVisible = false;
  std::atomic<bool> mLoaded = false, mDestroyed = false;  // read on the provider's thread
};

// What the three full-screen kinds share: loaded until shown, then used.
class ScriptedFullScreen : public std::enable_shared_from_this<ScriptedFullScreen> {
 public:
  ScriptedFullScreen(std::shared_ptr<ScriptedAdService::State> st, AdFormat f, FullScreenAd& ad)
      : mState(std::move(st)), mFormat(f), mAd(ad) {}
  virtual ~ScriptedFullScreen() = default;

  // A show that fails leaves mShown false, so the same ad can be tried again; one that opened
  // cannot be shown twice.
  bool canShowNow() const { return !mShown && !mDestroyed && !mState->notShowable[mFormat]; }
  void destroyNow() {
    if (mDestroyed) return;
    mState->record({ScriptedAdService::Op::Destroy, mFormat});
    mDestroyed = true;
  }
  // show(): opened, or failed to show.
  void showNow(std::function<void(const Reward&)> onReward) {
    // Recorded before the checks, so count(Op::Show) includes shows that fail and shows of a
    // destroyed ad. A destroyed banner, by contrast, records nothing.
    mState->record({ScriptedAdService::Op::Show, mFormat});
    if (mDestroyed) return;
    // Needs the ad to be owned by a shared_ptr, as make_shared in loadFullScreen() arranges.
    auto self = shared_from_this();
    auto failure = mState->nextShowFails.find(mFormat);
    if (!canShowNow() || failure != mState->nextShowFails.end()) {
      // A failure set by failNextShow() wins over "not ready". It is copied before the erase,
      // which invalidates the iterator, and is used up here: the next show() of a showable ad
      // opens.
      AdError e = failure != mState->nextShowFails.end() ? failure->second : notReady();
      if (failure != mState->nextShowFails.end()) mState->nextShowFails.erase(failure);
      raise(mState, self, [e](ScriptedFullScreen& a) {
        if (a.mAd.events.onFailedToShow) a.mAd.events.onFailedToShow(e);
      });
      return;
    }
    // Set at once rather than on delivery of onOpened, so a second show() straight after this one
    // fails. The screen entry is made at once too, so the test may call grantReward() or close()
    // immediately; their events queue behind onOpened.
    mShown = true;
    mOnReward = std::move(onReward);
    mState->screen[mFormat] = self;
    raise(mState, self, [](ScriptedFullScreen& a) {
      if (a.mAd.events.onOpened) a.mAd.events.onOpened();
    });
  }
  bool destroyed() const { return mDestroyed; }
  FullScreenAd& ad() { return mAd; }
  std::function<void(const Reward&)>& onReward() { return mOnReward; }

 private:
  std::shared_ptr<ScriptedAdService::State> mState;
  AdFormat mFormat;
  // The same object seen as an ad: ScriptedAd passes *this, so the reference lives as long as its
  // holder and the events are reached without a cast.
  FullScreenAd& mAd;
  bool mShown = false;
  std::atomic<bool> mDestroyed = false;  // read on the provider's thread
  std::function<void(const Reward&)> mOnReward;
};

namespace {

template <class Base>
class ScriptedAd : public Base, public ScriptedFullScreen {
 public:
  // Base is listed first among the bases, so the ad part is already constructed when *this is
  // handed on.
  ScriptedAd(std::shared_ptr<ScriptedAdService::State> st, AdFormat f)
      : ScriptedFullScreen(std::move(st), f, *this), mFormat(f) {}
  AdFormat format() const override { return mFormat; }
  bool canShow() const override { return canShowNow(); }
  void destroy() override { destroyNow(); }

 private:
  AdFormat mFormat;
};

class ScriptedInterstitial : public ScriptedAd<InterstitialAd> {
 public:
  using ScriptedAd::ScriptedAd;
  // This kind has no reward, so an empty callback is stored.
  void show() override { showNow(nullptr); }
};
class ScriptedRewarded : public ScriptedAd<RewardedAd> {
 public:
  using ScriptedAd::ScriptedAd;
  void show(std::function<void(const Reward&)> onReward) override { showNow(std::move(onReward)); }
};
class ScriptedAppOpen : public ScriptedAd<AppOpenAd> {
 public:
  using ScriptedAd::ScriptedAd;
  void show() override { showNow(nullptr); }
};

}  // namespace

ScriptedAdService::ScriptedAdService(std::shared_ptr<MainThreadExecutor> executor)
    : AdService(executor), mState(std::make_shared<State>()) {
  // The base was given its copy in the initialiser list, which runs before this move.
  mState->exec = std::move(executor);
}

// The body runs before the members are destroyed, so State has let go of the thread before mThread
// goes.
ScriptedAdService::~ScriptedAdService() {
  // Ads may outlive the service: from now on they answer through the executor.
  mState->thread = nullptr;
}

void ScriptedAdService::answerOffMainThread(bool on) {
  // A repeated call changes nothing; without this test a second true would replace a thread that
  // State still points to.
  if (on == static_cast<bool>(mThread)) return;
  if (on) {
    mThread = std::make_unique<ProviderThread>("scripted-ads");
    mState->thread = mThread.get();
  } else {
    // Cleared before the reset, so no later deliver() finds the old thread. reset() then runs what
    // was already posted and joins, so those answers are not lost.
    mState->thread = nullptr;
    mThread.reset();
  }
}

// Does nothing without a provider thread: answers posted to the executor still wait for its
// runPending().
void ScriptedAdService::waitForProvider() {
  if (mThread) mThread->waitIdle();
}

void ScriptedAdService::initialize(std::function<void(const InitStatus&)> onComplete) {
  // The callback is kept, not answered, until completeInitialization(). A second call before that
  // replaces the first callback.
  mState->record({Op::Initialize});
  mState->init = std::move(onComplete);
}

std::shared_ptr<Banner> ScriptedAdService::createBanner(std::string unitId, BannerSize size,
                                                        AdPosition position) {
  mState->record({Op::CreateBanner, formatOf(size), unitId, {}, position});
  auto b = std::make_shared<ScriptedBanner>(mState, size, position);
  b->mUnit = std::move(unitId);
  mState->banners[size] = b;
  return b;
}

namespace {
// The answer meaning "neither an ad nor an error" (answerEmpty).
constexpr int kEmptyAnswer = -1;

// A full-screen load waits for the test's answer, then makes the ad.
template <class Made, class Ad>
void loadFullScreen(const std::shared_ptr<ScriptedAdService::State>& state,
                    ScriptedAdService::Call call, AdLoadCallback<Ad> onLoaded) {
  // Copied out first, because call is moved into the record on the next line.
  AdFormat f = call.format;
  state->record(std::move(call));
  state->answerLater(f, [weak = std::weak_ptr<ScriptedAdService::State>(state), f,
                         cb = std::move(onLoaded)](std::optional<AdError> error) {
    auto st = weak.lock();
    // State is gone once the service and the ads sharing it are; an answer delivered after that is
    // dropped.
    if (!cb || !st) return;
    // kEmptyAnswer is an internal marker. It must be tested before the general error case, or the
    // game would receive an error with code -1 instead of a null ad and no error.
    if (error && error->code == kEmptyAnswer) return cb(nullptr, std::nullopt);
    if (error) return cb(nullptr, error);
    // The new ad gets a strong pointer to State, which lets it be shown and destroyed after the
    // service has gone.
    cb(std::make_shared<Made>(st, f), std::nullopt);
  });
}
}  // namespace

void ScriptedAdService::loadInterstitial(std::string unitId, const AdRequest& request,
                                         AdLoadCallback<InterstitialAd> onLoaded) {
  Call c{Op::Load, AdFormat::Interstitial, std::move(unitId), request.keywords};
  c.personalised = request.personalised;
  loadFullScreen<ScriptedInterstitial>(mState, std::move(c), std::move(onLoaded));
}

void ScriptedAdService::loadRewarded(std::string unitId, const AdRequest& request,
                                     AdLoadCallback<RewardedAd> onLoaded) {
  Call c{Op::Load, AdFormat::Rewarded, std::move(unitId), request.keywords};
  c.personalised = request.personalised;
  loadFullScreen<ScriptedRewarded>(mState, std::move(c), std::move(onLoaded));
}

void ScriptedAdService::loadAppOpen(std::string unitId, ScreenOrientation orientation,
                                    const AdRequest& request, AdLoadCallback<AppOpenAd> onLoaded) {
  Call c{Op::Load, AdFormat::AppOpen, std::move(unitId), request.keywords};
  c.orientation = orientation;
  c.personalised = request.personalised;
  loadFullScreen<ScriptedAppOpen>(mState, std::move(c), std::move(onLoaded));
}

void ScriptedAdService::openInspector(std::function<void(std::optional<AdError>)> onDone) {
  mState->record({Op::OpenInspector});
  // The result is copied now, so a later setInspectorResult() does not change an answer already on
  // its way.
  if (onDone) mState->deliver([cb = std::move(onDone), e = mState->inspector] { cb(e); });
}

// Refers to the live record: later requests add to it and clearCalls() empties it, so copy it to
// compare before and after.
const std::vector<ScriptedAdService::Call>& ScriptedAdService::calls() const {
  return mState->calls;
}

size_t ScriptedAdService::count(Op op, AdFormat format) const {
  return static_cast<size_t>(
      std::count_if(mState->calls.begin(), mState->calls.end(),
                    [&](const Call& c) { return c.op == op && c.format == format; }));
}

size_t ScriptedAdService::count(Op op) const {
  return static_cast<size_t>(std::count_if(mState->calls.begin(), mState->calls.end(),
                                           [&](const Call& c) { return c.op == op; }));
}

void ScriptedAdService::clearCalls() { mState->calls.clear(); }

bool ScriptedAdService::initializationPending() const { return static_cast<bool>(mState->init); }

void ScriptedAdService::completeInitialization(const InitStatus& status) {
  if (!mState->init) return;
  mState->deliver([cb = std::move(mState->init), status] { cb(status); });
  // A moved-from std::function has an unspecified value; the assignment makes
  // initializationPending() false for certain.
  mState->init = nullptr;
}

size_t ScriptedAdService::pendingLoads(AdFormat format) const {
  auto it = mState->pending.find(format);
  return it == mState->pending.end() ? 0 : it->second.size();
}

bool ScriptedAdService::fill(AdFormat format) {
  auto& q = mState->pending[format];
  if (q.empty()) return false;
  // The oldest load is answered. It leaves the queue now although its callback comes later: with
  // two waiting, pendingLoads() is 1 as soon as this returns.
  mState->deliver([answer = std::move(q.front())] { answer(std::nullopt); });
  q.pop_front();
  return true;
}

bool ScriptedAdService::fail(AdFormat format, const AdError& error) {
  auto& q = mState->pending[format];
  if (q.empty()) return false;
  mState->deliver([answer = std::move(q.front()), error] { answer(error); });
  q.pop_front();
  return true;
}

bool ScriptedAdService::answerEmpty(AdFormat format) {
  auto& q = mState->pending[format];
  // Banners are refused because their answer knows just loaded or failed; the marker would reach
  // onLoadFailed as an error.
  if (q.empty() || format == AdFormat::Banner || format == AdFormat::MediumRectangle) return false;
  mState->deliver([answer = std::move(q.front())] { answer(AdError{kEmptyAnswer, ""}); });
  q.pop_front();
  return true;
}

void ScriptedAdService::setAutoFill(AdFormat format, bool on) {
  // The flag is set before the queue is emptied, so a load made from now on is answered without
  // joining it. Switching on thus also answers the loads already waiting, oldest first.
  mState->autoFill[format] = on;
  if (on)
    while (fill(format)) {
    }
}

void ScriptedAdService::setShowable(AdFormat format, bool showable) {
  mState->notShowable[format] = !showable;
}

void ScriptedAdService::failNextShow(AdFormat format, AdError error) {
  // A second call before the next show replaces the first error.
  mState->nextShowFails[format] = std::move(error);
}

void ScriptedAdService::setInspectorResult(std::optional<AdError> error) {
  mState->inspector = std::move(error);
}

// True from a successful show(), even before onOpened is delivered, until close(), destroy() or
// the release of the ad.
bool ScriptedAdService::onScreen(AdFormat format) const {
  auto it = mState->screen.find(format);
  if (it == mState->screen.end()) return false;
  auto ad = it->second.lock();
  return ad && !ad->destroyed();
}

// Must come before close(), which removes the screen entry this looks up. The callback is kept, so
// each call sends another reward.
bool ScriptedAdService::grantReward(const Reward& reward) {
  auto ad = mState->screen[AdFormat::Rewarded].lock();
  if (!ad || ad->destroyed()) return false;
  raise(mState, ad, [reward](ScriptedFullScreen& a) {
    if (a.onReward()) a.onReward()(reward);
  });
  return true;
}

namespace {
// The events table of the ad `format` names: the banner of that size, or
// the full-screen ad on screen.
template <class Fn>
bool raiseOn(const std::shared_ptr<ScriptedAdService::State>& st, AdFormat format, Fn fn) {
  if (format == AdFormat::Banner || format == AdFormat::MediumRectangle) {
    BannerSize size =
        format == AdFormat::Banner ? BannerSize::Standard : BannerSize::MediumRectangle;
    auto b = st->banners[size].lock();
    if (!b || b->destroyed()) return false;
    raise(st, b, [fn](ScriptedBanner& a) { fn(a.events); });
    // True means the event was queued; a destroy() before delivery still drops it.
    return true;
  }
  auto ad = st->screen[format].lock();
  if (!ad || ad->destroyed()) return false;
  raise(st, ad, [fn](ScriptedFullScreen& a) { fn(a.ad().events); });
  return true;
}
}  // namespace

bool ScriptedAdService::close(AdFormat format) {
  // For a banner this raises the event and nothing else: it stays visible and in the table.
  if (format == AdFormat::Banner || format == AdFormat::MediumRectangle)
    return raiseOn(mState, format, [](AdEvents& e) {
      if (e.onClosed) e.onClosed();
    });
  auto ad = mState->screen[format].lock();
  if (!ad || ad->destroyed()) return false;
  // Removed before the event is delivered, so onScreen() is false at once. The ad stays marked as
  // shown and cannot be opened again.
  mState->screen.erase(format);
  raise(mState, ad, [](ScriptedFullScreen& a) {
    if (a.ad().events.onClosed) a.ad().events.onClosed();
  });
  return true;
}

bool ScriptedAdService::openBanner(AdFormat format) {
  // Full-screen ads raise onOpened from their own show(), so they are refused here.
  if (format != AdFormat::Banner && format != AdFormat::MediumRectangle) return false;
  return raiseOn(mState, format, [](AdEvents& e) {
    if (e.onOpened) e.onOpened();
  });
}

// A banner needs to exist, not to be visible or loaded; a full-screen ad must be on screen.
bool ScriptedAdService::impression(AdFormat format) {
  return raiseOn(mState, format, [](AdEvents& e) {
    if (e.onImpression) e.onImpression();
  });
}

bool ScriptedAdService::click(AdFormat format) {
  return raiseOn(mState, format, [](AdEvents& e) {
    if (e.onClick) e.onClick();
  });
}

bool ScriptedAdService::paid(AdFormat format, const AdValue& value) {
  return raiseOn(mState, format, [value](AdEvents& e) {
    if (e.onPaid) e.onPaid(value);
  });
}

// False too when no banner of this size was created or the latest one has been released.
bool ScriptedAdService::bannerVisible(BannerSize size) const {
  auto b = mState->banners[size].lock();
  return b && b->visible();
}

// Independent of visibility: a filled banner counts while hidden, and stops counting once
// destroyed.
bool ScriptedAdService::bannerLoaded(BannerSize size) const {
  auto b = mState->banners[size].lock();
  return b && b->loaded();
}

}  // namespace engine::services
