// The monkey: a soak test that plays the game with random but plausible
// input — taps on the buttons that are showing, taps anywhere, drags (the
// joystick, the look field), keys, a game pad, focus loss — for N minutes of
// game time, through whatever screens the game has: menus, the light shop,
// levels, pause, failure, the second chance. It goes only through the real
// inputs (the Input service), never by calling the game.
//
// It watches for a stuck state: a screen with no way out (no usable button
// and no level being played) for stuckSeconds ends the run with exit code 5
// and names the screen. A crash or a leak is the sanitizers' to report (run
// it in the asan preset). Quitting and outbound links are caught: a quit
// sends the player back to the menu as a fresh start; no link is opened.
//
// What it does is data: the actions table (monkey_actions.cpp) says which
// kinds of input it sends and how often; screens are named by the scene and
// the panels and screens showing, so a new screen is driven and reported
// without a change here.
//
// Threading: main thread, after each frame (its inputs land in the next one).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/input_event.hpp"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine
namespace engine::ui {
class Button;
}

namespace tools {

class Monkey {
 public:
  struct Config {
    double minutes = 2;  // of game time (real time with no time scale)
    uint64_t seed = 1;
    double stuckSeconds = 60;  // a screen with no way out for this long is a failure
  };
  explicit Monkey(Config config);

  // Looks at the frame that just ran and posts the next inputs.
  void afterFrame(engine::Runtime& rt);
  bool finished() const { return mFinished; }
  // 0 played through; 5 stuck.
  int exitCode() const { return mStuck ? 5 : 0; }
  // The run's figures, for the log.
  std::string report() const;
  bool stuck() const { return mStuck; }

  // What an action sees: the screen, its usable buttons, its size.
  struct Look {
    engine::Runtime* rt = nullptr;
    engine::Scene* scene = nullptr;
    std::vector<engine::ui::Button*> buttons;  // usable and on screen
    engine::Vec2 size{1280, 720};
    bool playing = false;  // a level runs (the player can move)
  };
  struct Action {
    const char* name;
    int weight;
    void (*run)(Monkey& m, const Look& look);
  };
  static const std::vector<Action>& actions();

  // For the actions: input `frames` frames from now, a random number, a point.
  void later(int frames, engine::ui::InputEvent e);
  int between(int lo, int hi);
  float uniform(float lo, float hi);
  engine::Vec2 anywhere(const Look& look);
  void rest(int frames) { mIdle = frames; }
  // Fingers, keys and pad buttons the monkey holds are its own ids.
  int64_t newFinger() { return mNextFinger++; }
  void countTapOn(const std::string& name) { ++mTapped[name]; }

 private:
  Look look(engine::Runtime& rt) const;
  std::string screenName(engine::Scene* scene) const;
  void watchForStuck(const Look& look, double dt, const std::string& screen);
  void release(engine::Runtime& rt);

  Config mConfig;
  std::mt19937_64 mRng;
  int64_t mFrame = 0;
  int64_t mNextFinger = 100;
  int mIdle = 0;
  double mTime = 0, mNoWayOut = 0, mLongestNoWayOut = 0;
  std::string mNoWayOutScreen, mStuckScreen, mLastScreen;
  bool mFinished = false, mStuck = false, mStarted = false;
  std::multimap<int64_t, engine::ui::InputEvent> mPending;  // by frame
  std::map<std::string, int> mActionsDone, mScreensSeen, mTapped;
  std::map<std::string, double> mScreenTime;
  int mSceneLoads = 0, mQuitsCaught = 0;
  std::string mSceneName;
  struct Catchers;
  std::shared_ptr<Catchers> mCatchers;
};

// Wraps the game's hooks: with --monkey MINUTES the monkey plays.
engine::GameHooks withMonkey(const engine::GameHooks& game);

}  // namespace tools
