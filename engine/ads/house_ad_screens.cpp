// HouseAdScreens: the frame's work, the loads, and the full-screen ads.
#include "engine/ads/house_ad_screens.hpp"

#include <cmath>

#include "engine/ads/house_ad_style.hpp"
#include "engine/core/log.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builder.hpp"

namespace engine::ads {

using namespace services;
using style::setActive;
using ui::Image;
using ui::Text;
using ui::UiBuilder;

HouseAdScreens::HouseAdScreens(Runtime& rt, std::shared_ptr<HouseCore> core)
    : mRt(rt), mCore(std::move(core)) {}

HouseAdScreens::~HouseAdScreens() = default;

// The steps run in this order each frame: due loads are answered first, then the full-screen ad
// and the banners advance by the same time step, and the inspector reports the result. The wait
// for the thread stands last so that it covers what all of these steps raised.
void HouseAdScreens::input(Runtime& rt) {
  answerLoads(rt.clock().realTime());
  // Unscaled time keeps the countdowns running while the game has its time scale at zero; the load
  // times use the real clock for the same effect.
  const float dt = rt.clock().unscaledDeltaTime();
  play(dt);
  syncBanners(dt);
  refreshInspector();
  // Headless runs: what the thread raises reaches the game at a fixed frame.
  if (mCore->settings.waitForProvider && mCore->thread) mCore->thread->waitIdle();
}

void HouseAdScreens::afterLoadTime(std::function<void()> answer) {
  // With the clock at 10.0 s and a load time of 0.4 s the answer is due at 10.4 s and runs in the
  // first frame at or after that. Even with a load time of zero it never runs inside this call,
  // only from answerLoads.
  mLoads.push_back({mRt.clock().realTime() + mCore->settings.loadSeconds, std::move(answer)});
}

void HouseAdScreens::answerLoads(double now) {
  // An answer may ask for more loads: take the due ones out first.
  std::vector<Load> due;
  // Due entries are moved out in the order they were asked for. Running them inside this loop
  // would let a new afterLoadTime call grow mLoads and invalidate the iterator.
  for (auto it = mLoads.begin(); it != mLoads.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = mLoads.erase(it);
    } else {
      ++it;
    }
  }
  // A load asked for by one of these answers is already in mLoads but not in this list, so it
  // waits for a later frame even when its load time is zero.
  for (Load& l : due) l.answer();
}

// Built on first use and again if the object has gone, so callers ask for it each time instead of
// keeping the reference. Sizes and positions in these screens are in units of the 1920 by 1080
// reference resolution.
SceneObject& HouseAdScreens::canvas() {
  if (SceneObject* c = mCanvas.get()) return *c;
  Scene& scene = mRt.world().persistentScene();
  SceneObject& root = scene.createObject("HouseAds");
  auto& c = root.addComponent<ui::Canvas>();
  c.referenceResolution = {1920, 1080};
  c.matchWidthOrHeight = 0.5f;
  c.sortOrder = style::kSortOrder;
  UiBuilder u(scene);
  SceneObject& safe = u.fill(root, "Safe");
  safe.addComponent<ui::SafeArea>();
  // In drawing order: banners, then a full-screen ad over them, then the inspector.
  for (const char* layer : {"Banners", "FullScreen", "Inspector"}) u.fill(safe, layer);
  mCanvas = Ref<SceneObject>(root);
  return root;
}

// The name must be one of the three layers made in canvas(), because the result of the search is
// dereferenced without a test.
SceneObject& HouseAdScreens::layer(const char* name) {
  return *canvas().findChild(std::string("Safe/") + name);
}

// ---- Full-screen ads -----------------------------------------------------------

bool HouseAdScreens::present(std::shared_ptr<HouseFullScreen> ad) {
  // One full-screen ad at a time: a second one is refused before anything of it is built or told,
  // and the playing one goes on.
  if (mPlaying) return false;
  mPlaying = std::make_unique<Playing>();
  mPlaying->ad = std::move(ad);
  const AdFormat f = mPlaying->ad->kind();
  // What the length means depends on the kind: the time to watch for a rewarded ad, the wait
  // before closing for an interstitial, and zero for an app-open ad, which can be left at once.
  mPlaying->length = f == AdFormat::Rewarded       ? mCore->settings.rewardedSeconds
                     : f == AdFormat::Interstitial ? mCore->settings.closeAfterSeconds
                                                   : 0;
  // The screen must exist before play() runs, since play() ends an ad that has no screen. The
  // opened event goes out before play(0) because a rewarded ad of zero length earns its reward in
  // that very call. The zero step also fills in the texts and the close button's state before the
  // first draw.
  buildFullScreen(*mPlaying);
  mPlaying->ad->opened();
  play(0);
  return true;
}

// Advances the ad by dt and writes its state into the widgets. It is the one place where time
// passes for an ad, and where a reward is given.
void HouseAdScreens::play(float dt) {
  if (!mPlaying) return;
  Playing& p = *mPlaying;
  if (p.ad->destroyed() || !p.screen) {
    // Taken away by its owner (or its canvas went): nothing more to tell.
    endFullScreen(false);
    // endFullScreen has destroyed the Playing that p refers to, so nothing below may run.
    return;
  }
  const AdFormat f = p.ad->kind();
  // Time stands still while the leave question is open, so a reward cannot be earned behind it,
  // and stops for good once the reward is earned.
  if (!p.confirming && !p.earned) p.elapsed += dt;
  const double left = std::max(0.0, p.length - p.elapsed);
  if (f == AdFormat::Interstitial) {
    const bool waiting = left > 0;
    setActive(p.wait, waiting);
    if (p.close) p.close->object().setActive(!waiting);
    // With a length of 5 s and 2.3 s elapsed, left is 2.7: the ring is filled to 0.54 and the text
    // rounds up to 3. The small lower bound avoids dividing by zero when the wait is set to 0.
    if (p.waitRing) p.waitRing->fillAmount = static_cast<float>(left / std::max(p.length, 1e-6));
    if (p.waitText) p.waitText->text = std::to_string(static_cast<int>(std::ceil(left)));
  } else if (f == AdFormat::Rewarded) {
    if (!p.earned && left <= 0) {
      // Set before the call, so the reward is told once per ad, however many frames it stays open
      // afterwards.
      p.earned = true;
      p.ad->earned();
    }
    if (p.progress)
      p.progress->fillAmount =
          p.length > 0 ? static_cast<float>(std::min(1.0, p.elapsed / p.length)) : 1.0f;
    if (p.countdown)
      p.countdown->text =
          p.earned ? "Reward earned: close the ad to collect it"
                   : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
  }
  // The picture breathes while the ad plays.
  if (SceneObject* art = p.art.get())
    if (auto* r = art->getComponent<ui::RectTransform>())
      r->scale = Vec2(1.0f + 0.035f * std::sin(static_cast<float>(p.elapsed) * 3.9f));
}

// Shared by the close button and the app-open ad's "Continue". Only an unearned rewarded ad is
// held back; every other case ends at once.
void HouseAdScreens::closePressed() {
  if (!mPlaying) return;
  Playing& p = *mPlaying;
  if (p.ad->kind() == AdFormat::Rewarded && !p.earned) {
    // Leaving early costs the reward: the player is asked first.
    p.confirming = true;
    setActive(p.confirm, true);
    return;
  }
  endFullScreen(true);
}

void HouseAdScreens::endFullScreen(bool tellTheGame) {
  if (!mPlaying) return;
  // mPlaying is emptied before the game hears of the close, so code reacting to closed() finds the
  // place free for a new present(). The local pointer keeps the ad alive until that call returns.
  std::unique_ptr<Playing> p = std::move(mPlaying);
  if (SceneObject* s = p->screen.get()) mRt.world().destroy(*s);
  // Closing says nothing about the reward: a rewarded ad left early sends closed() without an
  // earlier earned().
  if (tellTheGame) p->ad->closed();
}

SceneObject* HouseAdScreens::fullScreen() const {
  return mPlaying ? mPlaying->screen.get() : nullptr;
}

AdFormat HouseAdScreens::fullScreenFormat() const {
  // Banner is never a full-screen kind, so here it stands for "nothing playing".
  return mPlaying ? mPlaying->ad->kind() : AdFormat::Banner;
}

double HouseAdScreens::remaining() const {
  return mPlaying ? std::max(0.0, mPlaying->length - mPlaying->elapsed) : 0;
}

// While an interstitial waits, its close button is inactive and null comes back. While the
// question is open the answer is its "Leave" button, because the close button would only ask
// again.
ui::Button* HouseAdScreens::closeButton() const {
  if (!mPlaying) return nullptr;
  if (mPlaying->confirming) return mPlaying->leave.get();
  ui::Button* b = mPlaying->close.get();
  return b && b->object().activeInHierarchy() ? b : nullptr;
}

void HouseAdScreens::openLink(const HouseAdCard& card) {
  // The game's own cards have no link and end here; without a UrlOpener service the tap opens
  // nothing.
  if (!card.app()) return;
  if (auto* opener = mRt.services().get<UrlOpener>()) opener->open(card.link);
}

// The screen of a full-screen ad: a dim backdrop that takes every touch, the
// card in the middle, and what its kind needs around it.
void HouseAdScreens::buildFullScreen(Playing& p) {
  Scene& scene = mRt.world().persistentScene();
  UiBuilder u(scene);
  SceneObject& safe = layer("FullScreen");
  const AdFormat f = p.ad->kind();
  const HouseAdCard& card = p.ad->card();
  const char* name = f == AdFormat::Interstitial ? "Interstitial"
                     : f == AdFormat::Rewarded   ? "Rewarded"
                                                 : "AppOpen";
  SceneObject& screen = u.fill(safe, name);
  u.image(screen, "", style::kBackdrop).raycastTarget = true;
  p.screen = Ref<SceneObject>(screen);
  const bool appOpen = f == AdFormat::AppOpen;
  if (appOpen) {
    u.text(u.node(screen, "Welcome", {0.5f, 1}, {0, -70}, {1400, 130}), "Welcome back", 84,
           Text::Alignment::MiddleCenter, style::kAmber);
  }
  const Vec2 size = appOpen ? Vec2(1060, 520) : Vec2(1240, 720);
  SceneObject& c = u.node(screen, "Card", {0.5f, 0.5f}, {0, appOpen ? 0.0f : 10.0f}, size);
  style::buildCard(u, c, card, mCore->personalised, appOpen ? 340.0f : 420.0f);
  // Found by the name that style::art gives it; play() changes its scale as the ad runs.
  if (SceneObject* art = c.findChild("Art")) p.art = Ref<SceneObject>(*art);
  if (card.app()) {
    ui::Button& go =
        u.button(c, "Action", {1, 0}, {-40, 40}, {380, 110}, card.action, style::kGo, 44);
    // The listener goes through mPlaying instead of capturing p or the card, as those references
    // would dangle once the ad has ended. The ad stays on screen after the tap.
    go.addListener([this] {
      if (!mPlaying) return;
      openLink(mPlaying->ad->card());
      mPlaying->ad->clicked();
    });
  }
  if (appOpen) {
    ui::Button& cont = u.button(screen, "Continue", {0.5f, 0}, {0, 70}, {640, 130},
                                "Continue to the game", style::kButton, 48);
    cont.addListener([this] { closePressed(); });
    // "Continue" is stored as the close button, so closeButton() offers it from the start. The
    // return skips the corner button and the countdown parts.
    p.close = Ref<ui::Button>(cont);
    return;
  }
  ui::Button& close =
      u.button(c, "Close", {1, 1}, {-24, -24}, {110, 110}, "", style::kButton, 40, "close");
  close.addListener([this] { closePressed(); });
  p.close = Ref<ui::Button>(close);
  if (f == AdFormat::Interstitial) {
    // Before the close button: a ring that empties, with the seconds left.
    SceneObject& wait = u.node(c, "Wait", {1, 1}, {-24, -24}, {110, 110});
    u.image(wait, "circle", style::kShade);
    auto& ring = u.image(u.fill(wait, "Ring", 6), "circle", style::kAmber, Image::Type::Filled);
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillOrigin = 2;
    u.image(u.fill(wait, "Hole", 16), "circle", style::kCard);
    p.waitRing = Ref<Image>(ring);
    p.waitText = Ref<Text>(u.text(u.fill(wait, "Seconds"), "", 44));
    p.wait = Ref<SceneObject>(wait);
    // The ring and the close button share the same corner and size, and play() shows one or the
    // other: the ring while time is left, then the button.
    close.object().setActive(false);
  } else {
    buildRewardParts(p, u, c);
  }
}

void HouseAdScreens::buildRewardParts(Playing& p, UiBuilder& u, SceneObject& card) {
  // The bar leaves room for an app's button. On the 1240 wide card it is 740 wide and ends at 780,
  // while the 380 wide button begins at 820; without a button it is 1160 wide, with 40 units free
  // on both sides.
  SceneObject& bar = u.node(
      card, "Progress", {0, 0}, {40, 44},
      {card.getComponent<ui::RectTransform>()->sizeDelta.x - (p.ad->card().app() ? 500.0f : 80.0f),
       26});
  u.image(bar, "panel", style::kShade, Image::Type::Sliced).pixelsPerUnitMultiplier = 0.4f;
  auto& fill = u.image(u.fill(bar, "Fill", 4), "white", style::kAmber, Image::Type::Filled);
  fill.fillMethod = Image::FillMethod::Horizontal;
  fill.fillAmount = 0;
  p.progress = Ref<Image>(fill);
  p.countdown = Ref<Text>(u.text(u.node(card, "Countdown", {0, 0}, {40, 84}, {760, 60}), "", 36,
                                 Text::Alignment::MiddleLeft, style::kPale));
  // Asked when the player leaves before the end.
  SceneObject& ask = u.fill(card, "Leave", 0);
  u.image(ask, "panel", style::kCardSolid, Image::Type::Sliced);
  u.text(u.node(ask, "Question", {0.5f, 0.5f}, {0, 110}, {1000, 200}),
         "Leave now? The reward comes only at the end.", 50, Text::Alignment::MiddleCenter,
         style::kPale);
  ui::Button& keep = u.button(ask, "KeepWatching", {0.5f, 0.5f}, {-230, -120}, {400, 120},
                              "Keep watching", style::kGo, 42);
  ui::Button& leave =
      u.button(ask, "Leave", {0.5f, 0.5f}, {230, -120}, {400, 120}, "Leave", style::kStop, 42);
  keep.addListener([this] {
    if (!mPlaying) return;
    // Clearing the flag lets the clock in play() run on from where the question stopped it.
    mPlaying->confirming = false;
    setActive(mPlaying->confirm, false);
  });
  leave.addListener([this] { endFullScreen(true); });
  p.leave = Ref<ui::Button>(leave);
  p.confirm = Ref<SceneObject>(ask);
  // The question is built last, so it is drawn over the rest of the card, and stays hidden until
  // closePressed() shows it.
  ask.setActive(false);
}

}  // namespace engine::ads
