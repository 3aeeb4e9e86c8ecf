/*
 * Plays the game at random for a set time and reports what it met. afterFrame() does the work of
 * each frame in a fixed order: catch quits, notice scene changes, look at the screen, check for a
 * dead end, post the events that are due, then perhaps pick one weighted action. Actions queue
 * input through later(), keyed by frame number. withMonkey() wraps the game's own hooks so that
 * the run starts, steps and ends along with the program.
 */
#include "tools/monkey/monkey.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/services/app_control.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/rect_transform.hpp"

namespace tools {

using namespace engine;

// The program's quit and its outbound links, caught for the run.
struct Monkey::Catchers {
  std::shared_ptr<services::RecordingAppControl> app =
      std::make_shared<services::RecordingAppControl>();
  std::shared_ptr<services::RecordingUrlOpener> links =
      std::make_shared<services::RecordingUrlOpener>(std::vector<std::string>{});
  // How many of the recorder's quits were already handled; a larger list in the recorder means a
  // new one.
  size_t quitsSeen = 0;
};

Monkey::Monkey(Config config)
    : mConfig(config), mRng(config.seed), mCatchers(std::make_shared<Catchers>()) {}

// Both ends are included, so an index range has to end at size - 1.
int Monkey::between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }
float Monkey::uniform(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(mRng);
}
Vec2 Monkey::anywhere(const Look& look) {
  return {uniform(2, look.size.x - 2), uniform(2, look.size.y - 2)};
}
// Due events are posted before an action runs, so one queued by an action in frame 10 with a delay
// of 0 or 1 goes out in frame 11.
void Monkey::later(int frames, ui::InputEvent e) {
  mPending.emplace(mFrame + std::max(frames, 0), e);
}

Monkey::Look Monkey::look(Runtime& rt) const {
  Look l;
  l.rt = &rt;
  l.scene = rt.world().activeScene();
  if (auto* input = rt.services().get<ui::Input>())
    l.size = {static_cast<float>(input->screen().width),
              static_cast<float>(input->screen().height)};
  const ui::Rect screen{{0, 0}, l.size};
  for (ui::Button* b : rt.world().findAll<ui::Button>()) {
    if (!b->isInteractable()) continue;
    auto* r = b->object().getComponent<ui::RectTransform>();
    // A button partly on the screen still counts; one wholly outside it is left out.
    if (!r || r->screenRect().intersect(screen).empty()) continue;
    l.buttons.push_back(b);
  }
  // A level being played: the player can move (not paused, not over).
  l.playing = rt.clock().timeScale() > 0 && l.scene && l.scene->buildIndex() > 0;
  return l;
}

// "menu", "game: PauseScreen": the scene and the panels and screens showing.
std::string Monkey::screenName(Scene* scene) const {
  if (!scene) return "no scene";
  std::vector<std::string> shown;
  std::vector<SceneObject*> stack;
  for (const auto& r : scene->roots()) stack.push_back(r.get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skipping an inactive object also skips its children, so activeSelf() is enough: the
    // ancestors of a visited object were active.
    if (!o->activeSelf()) continue;
    const std::string& n = o->name();
    // Named panels and screens ("PauseScreen"); a bare "Panel" is a part of one.
    if ((n.ends_with("Panel") && n.size() > 5) || (n.ends_with("Screen") && n.size() > 6))
      shown.push_back(n);
    for (const auto& c : o->children()) stack.push_back(c.get());
  }
  // Sorted and without duplicates, the same set of panels gives the same text whatever the walk
  // order, which matters because the text is a map key.
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  std::string out = scene->name();
  // Scene "game" with MapPanel and PauseScreen showing gives "game: MapPanel+PauseScreen".
  for (size_t i = 0; i < shown.size(); ++i) out += (i == 0 ? ": " : "+") + shown[i];
  return out;
}

void Monkey::watchForStuck(const Look& l, double dt, const std::string& screen) {
  // One usable button or a level in play resets the count, so only an unbroken stretch without
  // either can reach stuckSeconds.
  const bool wayOut = !l.buttons.empty() || l.playing;
  mNoWayOut = wayOut ? 0 : mNoWayOut + dt;
  if (mNoWayOut > mLongestNoWayOut) {
    mLongestNoWayOut = mNoWayOut;
    mNoWayOutScreen = screen;
  }
  if (mNoWayOut >= mConfig.stuckSeconds) {
    mStuck = true;
    mStuckScreen = screen;
    mFinished = true;
    errorf("Monkey: stuck for {:.0f} s on \"{}\": no usable button and no level in play", mNoWayOut,
           screen);
  }
}

void Monkey::release(Runtime& rt) {
  auto* input = rt.services().get<ui::Input>();
  if (!input) return;
  // Whatever is still held goes up, so the next scene starts with free hands.
  for (auto it = mPending.begin(); it != mPending.end();) {
    const ui::InputEvent& e = it->second;
    bool lifts = e.type == ui::InputEvent::Type::FingerUp ||
                 (e.type == ui::InputEvent::Type::Key && !e.down) ||
                 (e.type == ui::InputEvent::Type::GamepadButton && !e.down) ||
                 e.type == ui::InputEvent::Type::GamepadAxis;
    // Lifts are posted early, while presses and moves still waiting are dropped, so no old gesture
    // carries on in the next scene.
    if (lifts) input->post(e);
    it = mPending.erase(it);
  }
}

void Monkey::afterFrame(Runtime& rt) {
  if (mFinished) return;
  if (!mStarted) {
    // Done on the first frame, after the start hook, so the recorders are what later lookups of
    // these services find.
    rt.services().provide<services::AppControl>(mCatchers->app);
    rt.services().provide<services::UrlOpener>(mCatchers->links);
    mStarted = true;
  }
  ++mFrame;
  // Unscaled time keeps running when the game sets its time scale to 0, so a dead end on a pause
  // screen is still noticed.
  const double dt = rt.clock().unscaledDeltaTime();
  mTime += dt;
  auto* input = rt.services().get<ui::Input>();
  auto scenes = rt.services().get<scene::SceneManager>();
  if (!input || !scenes) {
    mFinished = true;
    return;
  }
  input->setTouchControls(ui::TouchControls::Always);
  // A quit from the game: back to the menu, as a player starting it again.
  if (mCatchers->app->quits().size() != mCatchers->quitsSeen) {
    // Several quits within one frame are taken together and count as one.
    mCatchers->quitsSeen = mCatchers->app->quits().size();
    ++mQuitsCaught;
    release(rt);
    // A load already under way is left to finish rather than started over.
    if (!scenes->loading()) scenes->loadSceneAsync(0);
  }
  Scene* scene = rt.world().activeScene();
  if (scene && scene->name() != mSceneName) {
    // Scenes are told apart by name only, so reloading the same scene is not counted and releases
    // nothing here.
    mSceneName = scene->name();
    ++mSceneLoads;
    release(rt);
  }
  const Look l = look(rt);
  const std::string screen = screenName(scene);
  mScreenTime[screen] += dt;
  if (screen != mLastScreen) {
    ++mScreensSeen[screen];
    mLastScreen = screen;
  }
  watchForStuck(l, dt, screen);
  if (mTime >= mConfig.minutes * 60) mFinished = true;
  if (mFinished) return;

  // Runs before the idle check, so held fingers and keys still lift on time during a pause between
  // actions.
  for (auto it = mPending.begin(); it != mPending.end() && it->first <= mFrame;) {
    input->post(it->second);
    it = mPending.erase(it);
  }
  if (mIdle > 0) {
    --mIdle;
    return;
  }
  const auto& table = actions();
  int total = 0;
  for (const Action& a : table) total += a.weight;
  // Weighted choice: with weights 5, 3 and 2, a pick of 6 drops to 1 after the first action and to
  // -2 after the second, which runs.
  int pick = between(0, total - 1);
  for (const Action& a : table) {
    if ((pick -= a.weight) >= 0) continue;
    a.run(*this, l);
    ++mActionsDone[a.name];
    break;
  }
}

std::string Monkey::report() const {
  std::string out = fmt::format(
      "Monkey: {:.1f} min of play in {} frames (seed {}); {} scene loads, {} quits caught, {} "
      "links caught; longest without a way out {:.1f} s{}{}",
      mTime / 60, mFrame, mConfig.seed, mSceneLoads, mQuitsCaught,
      mCatchers->links->requests().size(), mLongestNoWayOut,
      mNoWayOutScreen.empty() ? "" : " (on \"" + mNoWayOutScreen + "\")",
      mStuck ? "; STUCK on \"" + mStuckScreen + "\"" : "");
  out += "\n  actions:";
  for (const auto& [name, n] : mActionsDone) out += fmt::format(" {} {},", name, n);
  out += "\n  screens (visits, seconds):";
  // at() finds each name because afterFrame() adds to mScreenTime before it counts the visit.
  for (const auto& [name, n] : mScreensSeen)
    out += fmt::format("\n    {}: {}, {:.0f}", name, n, mScreenTime.at(name));
  std::vector<std::pair<int, std::string>> taps;
  for (const auto& [name, n] : mTapped) taps.emplace_back(n, name);
  // Sorting from the back puts the most tapped button first; equal counts come out in reverse name
  // order.
  std::sort(taps.rbegin(), taps.rend());
  out += "\n  buttons tapped:";
  for (const auto& [n, name] : taps) out += fmt::format(" {} {},", name, n);
  return out;
}

GameHooks withMonkey(const GameHooks& game) {
  // The three hooks share this one slot, which start fills only when minutes were asked for; while
  // it is empty they just pass through to the game's hooks.
  auto monkey = std::make_shared<std::unique_ptr<Monkey>>();
  GameHooks hooks = game;
  hooks.start = [game, monkey](Runtime& rt, const Options& opts) {
    if (opts.monkeyMinutes > 0)
      *monkey = std::make_unique<Monkey>(
          Monkey::Config{.minutes = opts.monkeyMinutes, .seed = opts.seed});
    return game.start ? game.start(rt, opts) : 0;
  };
  hooks.afterFrame = [game, monkey](Runtime& rt, const Options& opts) {
    if (game.afterFrame) game.afterFrame(rt, opts);
    if (Monkey* m = monkey->get()) {
      m->afterFrame(rt);
      // afterFrame() may be called again before the program ends, so the quit is requested only if
      // none is pending.
      if (m->finished() && !rt.quitRequested()) rt.requestQuit(m->exitCode());
    }
  };
  hooks.finish = [game, monkey](Runtime& rt, const Options& opts, int code) {
    if (game.finish) code = game.finish(rt, opts, code);
    if (Monkey* m = monkey->get()) {
      log(m->report());
      // The monkey's result replaces the game's code. A run that ends before the monkey has
      // finished returns 3, so an early exit does not pass for a full run.
      code = m->finished() ? m->exitCode() : 3;
    }
    return code;
  };
  return hooks;
}

}  // namespace tools
