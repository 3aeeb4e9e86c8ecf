/*
 * Builds scripted roads through the house ads as lists of steps and runs them a frame at a time. A
 * step is a predicate that is polled until it returns true, so taps and waits have the same shape;
 * the builder functions string them together and kRoads maps a road's name to its builder.
 * afterFrame starts a step's clock, polls it, and then moves on, ends the run, or stops it through
 * fail once the step's time is used up. What must outlive one poll, such as a tap's position or
 * the starting balances, sits behind shared pointers captured by the step lambdas.
 */
#include "tools/autoplay/ad_drill.hpp"

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_service.hpp"
#include "engine/services/reachability.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/menu.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;
using Step = AdDrill::Step;
using AdFormat = services::AdFormat;
using Ads = game::GoogleAdMobControllerM;

namespace {

constexpr int kFinger = 41;

// Null when there is no ad service or it is not the house one. The first step of an ad sequence
// tests for that; the steps after it rely on the answer and use the pointer directly.
ads::HouseAdScreens* screens(Runtime& rt) {
  auto* house = dynamic_cast<ads::HouseAdService*>(rt.services().get<services::AdService>());
  return house ? &house->screens() : nullptr;
}

Ads* controller() { return Ads::Instance.get(); }

// False while the controller does not exist yet, so a step can poll it from the first frame on.
bool ready(AdFormat f) { return controller() && controller()->state(f) == Ads::AdState::Loaded; }

int32_t stored(Runtime& rt, std::string_view key) {
  return rt.services().require<store::SettingsStore>().getInt(key);
}

bool shown(const SceneObject* o) { return o && o->activeInHierarchy(); }

// The usable button in the scenes bound to `method` (with `arg`, when given).
ui::Button* boundButton(Runtime& rt, std::string_view method, std::optional<int> arg = {}) {
  for (ui::Button* b : rt.world().findAll<ui::Button>()) {
    // Hidden and disabled buttons are passed over, so a method bound in several places resolves to
    // the one a player could press now.
    if (!shown(&b->object()) || !b->isInteractable()) continue;
    for (const MethodBinding& m : b->onClick) {
      int64_t i = 0;
      // An argument that does not convert to an integer is no match: testing toInt's result keeps
      // the initial 0 from passing for a wanted 0, as in rewardAd with 0.
      if (m.method == method && (!arg || (m.argument.toInt(i) && i == *arg))) return b;
    }
  }
  return nullptr;
}

// A finger down on what `find` gives, once it has been on screen for a few
// frames (laid out where a player sees it), and up again a frame later.
Step tap(const std::string& what, const std::function<ui::Button*(Runtime&)>& find) {
  struct Tap {
    std::optional<Vec2> at;
    int seen = 0;
  };
  // Held by pointer because the step's std::function gets copied, for instance out of an
  // initializer list; every copy then counts the same frames and knows the same press.
  auto t = std::make_shared<Tap>();
  return {"tap " + what, [find, t](Runtime& rt) {
            ui::Input& input = rt.services().require<ui::Input>();
            // The poll after the press: the finger goes up where it went down, even if the button
            // has moved or vanished since, and the step is done.
            if (t->at) {
              input.post(ui::InputEvent::fingerUp(kFinger, *t->at));
              return true;
            }
            ui::Button* b = find(rt);
            auto* r = b ? b->object().getComponent<ui::RectTransform>() : nullptr;
            // Counts frames in a row: a missing button or an empty rectangle sets it back to 0.
            // Found in frames 1, 2 and 3, the button is pressed in frame 3 and released in frame
            // 4.
            t->seen = r && !r->screenRect().empty() ? t->seen + 1 : 0;
            if (t->seen < 3) return false;
            t->at = r->screenRect().center();
            input.post(ui::InputEvent::fingerDown(kFinger, *t->at));
            return false;
          }};
}

Step tapBound(const std::string& what, const std::string& method, std::optional<int> arg = {}) {
  return tap(what, [method, arg](Runtime& rt) { return boundButton(rt, method, arg); });
}

Step when(std::string what, std::function<bool(Runtime&)> done, double seconds = 30) {
  return {std::move(what), std::move(done), seconds};
}

// Marks the step as the one to photograph. afterFrame acts on the mark only when --screenshot was
// given; otherwise the step passes like the others and the road goes on.
Step moment(Step s) {
  s.moment = true;
  return s;
}

// A first run asks about personalised ads: the drill says no.
Step consent() {
  return {"answer the consent question if it is asked", [](Runtime& rt) {
            Ads* c = controller();
            // With no controller the step keeps waiting; with one whose panel is not showing it is
            // done at once, as nothing is being asked.
            if (!c || !shown(c->consentPanel.get())) return c != nullptr;
            // The press does not finish the step: a later poll has to find the panel gone, and
            // until then the button is pressed again.
            if (ui::Button* no = boundButton(rt, "ConsentNotPersonalised")) no->press();
            return false;
          }};
}

void add(std::vector<Step>& to, std::vector<Step> more) {
  for (Step& s : more) to.push_back(std::move(s));
}

// A rewarded ad from its start to its close, watched to the end.
std::vector<Step> watchRewarded(bool picture) {
  Step half = when("half of it played", [](Runtime& rt) {
    auto* s = screens(rt);
    return s && s->remaining() <= 7.5;
  });
  // Only a road's chosen ad passes true here. With --screenshot the run ends at this point, before
  // the ad closes and pays.
  half.moment = picture;
  // The third step waits for the countdown and the close button together, so the tap that follows
  // has something to find. The limit on the ad's going away is 5 s instead of the usual 30.
  return {
      when("the rewarded ad plays",
           [](Runtime& rt) {
             auto* s = screens(rt);
             return s && s->fullScreen() && s->fullScreenFormat() == AdFormat::Rewarded;
           }),
      half,
      when("it played to its end",
           [](Runtime& rt) { return screens(rt)->remaining() <= 0 && screens(rt)->closeButton(); }),
      tap("its close button", [](Runtime& rt) { return screens(rt)->closeButton(); }),
      when(
          "it has gone", [](Runtime& rt) { return !screens(rt)->fullScreen(); }, 5),
  };
}

// The format is checked too, so a rewarded or app-open ad on the screen does not pass for the
// interstitial.
Step interstitialComes() {
  return when("the interstitial comes", [](Runtime& rt) {
    auto* s = screens(rt);
    return s && s->fullScreen() && s->fullScreenFormat() == AdFormat::Interstitial;
  });
}

// Goes after interstitialComes, which has made sure that the house screens exist. The first wait
// gives the close button up to 10 s to turn up.
std::vector<Step> closeInterstitial() {
  return {when(
              "it can be closed", [](Runtime& rt) { return screens(rt)->closeButton(); }, 10),
          tap("its close button", [](Runtime& rt) { return screens(rt)->closeButton(); }),
          when(
              "it has gone", [](Runtime& rt) { return !screens(rt)->fullScreen(); }, 5)};
}

// Starts from the menu and needs an interstitial already loaded, since its third step waits for
// the one that START brings. That is why callers wait for ready(AdFormat::Interstitial) before
// adding these steps.
std::vector<Step> intoTheLevel() {
  // START shows an interstitial before the level loads.
  std::vector<Step> s = {tapBound("Play", "newGameButton"), tapBound("Start", "StartGame"),
                         interstitialComes()};
  add(s, closeInterstitial());
  add(s, {
             when("the level is loaded",
                  [](Runtime& rt) {
                    Scene* s = rt.world().activeScene();
                    return s && s->buildIndex() == 1 && s->find<game::gameplay>();
                  }),
             tapBound("the objective panel's Play", "startGame"),
             when("two seconds of play",
                  [start = std::make_shared<double>(-1)](Runtime& rt) {
                    // A negative start means not polled yet. The two seconds are real time from
                    // the first poll, and the game clock must also be running at the end: first
                    // polled at 10.0, the step is done at 12.0 or later with a time scale above 0.
                    if (*start < 0) *start = rt.clock().realTime();
                    return rt.clock().timeScale() > 0 && rt.clock().realTime() - *start >= 2;
                  }),
         });
  return s;
}

std::vector<Step> menuRewards(bool) {
  // Gems first, diamonds second, as they stood before the first reward; the later steps compare
  // against them.
  auto start = std::make_shared<std::pair<int32_t, int32_t>>();
  std::vector<Step> s = {consent(),
                         when("a rewarded ad is ready in the menu", [start](Runtime& rt) {
                           *start = {stored(rt, "gems"), stored(rt, "diamonds")};
                           // The balances are stored again on each poll, so what stays in start is
                           // from the very frame in which the ad was ready, before an offer is
                           // tapped.
                           return ready(AdFormat::Rewarded);
                         })};
  // The offers are on the shop's Free tab (the gems' "+" opens it).
  s.push_back(tapBound("the gems' +", "shopButtons", 2));
  s.push_back(tapBound("the 50 gems offer", "rewardAd", 0));
  add(s, watchRewarded(true));
  // The amount must match exactly: from 120 gems only 170 passes, so a reward paid twice runs into
  // the time limit. The wait also covers the next rewarded ad, which the following offer needs.
  s.push_back(when("50 gems paid", [start](Runtime& rt) {
    return stored(rt, "gems") == start->first + 50 && ready(AdFormat::Rewarded);
  }));
  s.push_back(tapBound("the 50 diamonds offer", "rewardAd", 1));
  add(s, watchRewarded(false));
  s.push_back(when("50 diamonds paid", [start](Runtime& rt) {
    return stored(rt, "diamonds") == start->second + 50 && ready(AdFormat::Rewarded);
  }));
  // Found through the menu's field instead of a binding. While the menu or its button is null the
  // tap just keeps waiting.
  s.push_back(tap("the shop's Lights tab", [](Runtime& rt) {
    auto* menu = rt.world().find<game::Menu>();
    return menu ? menu->gemsButton.get() : nullptr;
  }));
  s.push_back(tapBound("the candle's try offer", "rewardAd", 3));
  add(s, watchRewarded(false));
  // Both balances must still be what the first two offers left, so this ad may lend the candle but
  // pay no gems or diamonds.
  s.push_back(when("the candle is lent for this visit", [start](Runtime& rt) {
    return stored(rt, "tempCandle") == 1 && stored(rt, "gems") == start->first + 50 &&
           stored(rt, "diamonds") == start->second + 50;
  }));
  return s;
}

std::vector<Step> secondChance(bool) {
  std::vector<Step> s = {consent(), when("ads are ready in the menu", [](Runtime&) {
                           return ready(AdFormat::Rewarded) && ready(AdFormat::Interstitial);
                         })};
  add(s, intoTheLevel());
  // The flag is set by hand, so the road does not depend on where the clown is. Until the player
  // object is found the step tries again.
  s.push_back(when("the clown catches the player", [](Runtime& rt) {
    auto* player = rt.world().activeScene()->find<game::c>();
    if (player) player->failed = true;
    return player != nullptr;
  }));
  s.push_back(when("the failure screen", [](Runtime& rt) {
    auto* level = rt.world().activeScene()->find<game::gameplay>();
    return level && shown(level->failedScreen.get());
  }));
  // The interstitial has to be closed before the second chance can be tapped.
  s.push_back(interstitialComes());
  add(s, closeInterstitial());
  s.push_back(tapBound("the second chance for an ad", "rewardAd", 0));
  add(s, watchRewarded(true));
  // Hiding the failure screen is not enough: the player must be enabled and no longer failed, and
  // the clock back at full speed, all within 5 s.
  s.push_back(when(
      "play goes on",
      [](Runtime& rt) {
        auto* level = rt.world().activeScene()->find<game::gameplay>();
        auto* player = rt.world().activeScene()->find<game::c>();
        return level && player && !shown(level->failedScreen.get()) && !player->failed &&
               player->enabled() && rt.clock().timeScale() == 1;
      },
      5));
  return s;
}

std::vector<Step> pause(bool interstitialPicture) {
  std::vector<Step> s = {consent(), when("an interstitial is ready",
                                         [](Runtime&) { return ready(AdFormat::Interstitial); })};
  add(s, intoTheLevel());
  s.push_back(tapBound("pause", "Pausebutton"));
  s.push_back(interstitialComes());
  // The "interstitial" road ends here with the ad still open, at 2.5 s or less on its countdown;
  // the "pause" road closes it and goes on to the rectangle.
  if (interstitialPicture) {
    s.push_back(moment(when("it waits to be closed",
                            [](Runtime& rt) { return screens(rt)->remaining() <= 2.5; })));
    return s;
  }
  add(s, closeInterstitial());
  s.push_back(moment(when("the rectangle on the pause screen", [](Runtime& rt) {
    auto* level = rt.world().activeScene()->find<game::gameplay>();
    return level && shown(level->PauseScreen.get()) &&
           screens(rt)->bannerOnScreen(AdFormat::MediumRectangle);
  })));
  s.push_back(tapBound("resume", "Resumebutton"));
  s.push_back(when("the rectangle has gone", [](Runtime& rt) {
    return !screens(rt)->bannerOnScreen(AdFormat::MediumRectangle);
  }));
  return s;
}

std::vector<Step> banner(bool) {
  return {consent(), moment(when("the banner in the menu", [](Runtime& rt) {
            return screens(rt) && screens(rt)->bannerOnScreen(AdFormat::Banner);
          }))};
}

std::vector<Step> appOpen(bool) {
  return {consent(),
          when("an app-open ad is ready", [](Runtime&) { return ready(AdFormat::AppOpen); }),
          when("the game goes to the background and comes back",
               [](Runtime& rt) {
                 // Both notices go out in one poll and in this order, so the service sees a
                 // complete trip to the background and back.
                 auto* ads = rt.services().get<services::AdService>();
                 ads->notifyAppState(services::AppState::Background);
                 ads->notifyAppState(services::AppState::Foreground);
                 return true;
               }),
          moment(when("the app-open ad",
                      [](Runtime& rt) {
                        auto* s = screens(rt);
                        return s && s->fullScreen() && s->fullScreenFormat() == AdFormat::AppOpen;
                      })),
          tap("continue to the game", [](Runtime& rt) { return screens(rt)->closeButton(); }),
          when(
              "it has gone", [](Runtime& rt) { return !screens(rt)->fullScreen(); }, 5)};
}

// The builders share one signature so that they fit in one table; pause is the only one that reads
// its argument, and it is listed twice, once for each value.
struct Road {
  std::string_view name;
  std::vector<Step> (*make)(bool);
  bool arg;
};
constexpr Road kRoads[] = {{"menu-rewards", menuRewards, false},
                           {"second-chance", secondChance, false},
                           {"pause", pause, false},
                           {"interstitial", pause, true},
                           {"banner", banner, false},
                           {"app-open", appOpen, false}};

}  // namespace

const std::vector<std::string_view>& AdDrill::names() {
  // Built on the first call and kept, so the returned reference stays valid for the rest of the
  // program.
  static const std::vector<std::string_view> n = [] {
    std::vector<std::string_view> v;
    for (const Road& r : kRoads) v.push_back(r.name);
    return v;
  }();
  return n;
}

std::unique_ptr<AdDrill> AdDrill::make(std::string_view name) {
  // The constructor is private, which std::make_unique cannot reach; hence the plain new, owned at
  // once by the unique_ptr.
  for (const Road& r : kRoads)
    if (r.name == name) return std::unique_ptr<AdDrill>(new AdDrill(r.make(r.arg)));
  std::string all;
  for (std::string_view n : names()) all += (all.empty() ? "" : ", ") + std::string(n);
  errorf("--ad-drill {}: expected one of {}", name, all);
  return nullptr;
}

void AdDrill::fail(Runtime& rt, const std::string& why) {
  errorf("Ad drill: stopped at \"{}\": {}", mSteps[mAt].what, why);
  // The flags come before requestQuit because exitCode reads mFailed: asked earlier it would give
  // 0.
  mFailed = mDone = true;
  rt.requestQuit(exitCode());
}

void AdDrill::afterFrame(Runtime& rt, const Options& opts) {
  if (mDone) return;
  if (mQuitIn >= 0) {
    // Starting from 1, the first frame after the request only counts down and the second one
    // quits, which leaves a whole frame for the picture to be drawn and written.
    if (mQuitIn-- == 0) {
      mDone = true;
      rt.requestQuit(0);
    }
    return;
  }
  // True whenever a new step is about to start, not just at the beginning of the road.
  if (mStepStarted < 0) {
    // The game's screens ask for ads only with a network route; the house
    // ads need none, and a test machine may have none.
    auto* net = rt.services().get<services::NetworkReachability>();
    if (net && net->reachability() == services::Reachability::NotReachable) {
      log("Ad drill: no network route here: the drill plays as if online");
      rt.services().provide<services::NetworkReachability>(
          std::make_shared<services::FixedReachability>());
    }
  }
  Step& step = mSteps[mAt];
  if (mStepStarted < 0) mStepStarted = rt.clock().realTime();
  // The step is polled before its time is checked, so one that succeeds on a late frame still
  // counts as done.
  if (!step.done(rt)) {
    if (rt.clock().realTime() - mStepStarted > step.seconds)
      fail(rt, fmt::format("not done within {:.0f} s", step.seconds));
    return;
  }
  logf("Ad drill: {}", step.what);
  // Marks the next step as not started: its clock begins in the next frame.
  mStepStarted = -1;
  if (step.moment && !opts.screenshot.empty()) {
    if (auto* r = rt.services().get<render::RenderService>()) r->requestScreenshot(opts.screenshot);
    mQuitIn = 1;  // the picture is written after the next frame is drawn
    return;
  }
  // At most one step ends per frame, so a tap posted by one step reaches the game before the next
  // step looks at it.
  if (++mAt == mSteps.size()) {
    log("Ad drill: done");
    mDone = true;
    rt.requestQuit(0);
  }
}

}  // namespace tools
