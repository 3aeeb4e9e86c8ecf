// Animator: the component that runs an animator controller on its object —
// the player's hands, the clown's body parts, doors and gates, UI panels.
//
//   auto& anim = hands.addComponent<anim::Animator>();
//   auto& assets = ctx().services.require<AssetLibrary>();
//   anim.setController(assets.get<anim::AnimatorController>("anim/hands.animator.json"));
//   anim.setTrigger("pickup");                      // from a behaviour's update()
//   if (anim.isInState(0, "pick")) { ... }          // layer 0's current state
//
// Each frame, in step 5 after lateUpdate(), the scene's AnimatorSystem
// advances every active and enabled animator by the scaled frame time (or the
// unscaled one, for UI that animates while the game is paused), takes the
// transitions whose conditions hold, writes the blended pose to the objects
// and fields its clips name, then fires the events crossed this frame: once per
// loop, in order, even when a long frame spans several loops. An event calls a
// registered method by name on the first component of this object that has it.
//
// A disabled animator writes nothing, so its objects hold their pose. Enabled
// again, it starts over from its default states (the fall of a capture plays
// again) unless keepStateOnDisable is set; parameters keep their values.
//
// Bad input at run time (an unknown parameter or state, an animated path that
// no longer resolves, an event method no component has) is skipped with one
// log line per animator and cause, never one per frame.
//
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/controller.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"

namespace engine::anim {

class AnimatorSystem;

enum class UpdateMode : uint8_t {
  Scaled,    // scaled frame time: stands still while the game is paused
  Unscaled,  // real frame time: menus and panels that animate during a pause
};

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  // The controller; setting one starts every layer in its default state with
  // every parameter at its default. Parameters may be set at once, before the
  // animator's first frame.
  const AssetRef<AnimatorController>& controller() const { return mController; }
  void setController(AssetRef<AnimatorController> controller);

  // Playback rate for every layer (1 = as authored). Negative or non-finite
  // values are refused with a log line.
  float speed() const { return mSpeed; }
  void setSpeed(float speed);
  UpdateMode updateMode = UpdateMode::Scaled;
  bool keepStateOnDisable = false;

  // Parameters, by name. A name the controller lacks or of another type is
  // refused with one log line; getters then return false / 0.
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  // A trigger stays set until a transition that tests it fires, or resetTrigger().
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getBool(std::string_view name) const;  // bools and triggers
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // States. play() switches at once; crossFade() blends over `seconds`.
  // The pose follows at the next step. Unknown names are refused with a log line.
  void play(std::string_view state, int layer = 0, double normalizedTime = 0);
  void crossFade(std::string_view state, double seconds, int layer = 0);
  // The state the layer is in (the destination while cross-fading); "" without a controller.
  const std::string& currentStateName(int layer = 0) const;
  bool isInState(int layer, std::string_view name) const;
  // Time in the current state in passes of its clip: 0.5 halfway through the
  // first pass, 2.25 a quarter into the third loop. Past 1 a clamped state holds its end.
  double normalizedTime(int layer = 0) const;
  bool isInTransition(int layer = 0) const;
  int layerCount() const { return static_cast<int>(mLayers.size()); }
  float layerWeight(int layer) const;
  void setLayerWeight(int layer, float weight);  // 0..1; layer 0 stays at 1

  // Advances by `dt` seconds of this animator's time, writes the pose and
  // fires the events crossed. The AnimatorSystem calls it each frame; tools
  // and tests may call it directly. Does nothing when disabled or dt <= 0.
  void advance(float dt);
  // Looks the animated objects and components up again (after the hierarchy
  // under the animator changed); paths that failed before are retried.
  void rebind();

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<Animator>& b);

 private:
  friend class AnimatorSystem;

  struct Playing {
    int state = -1;
    double time = 0;    // normalised, grows past 1 with each loop
    bool fresh = true;  // not advanced yet: events at its start time fire too
  };
  struct LayerState {
    Playing cur;
    Playing prev;  // the state faded out of; state -1 when not cross-fading
    double fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
    // States left this step without a fade, at the time they were left: their
    // last pose is written under the new state's (a clip that ends shows its end).
    std::vector<Playing> left;
  };
  enum class BindStatus : uint8_t { Unbound, Bound, Missing };
  struct Binding {
    ObjectHandle object;
    ObjectHandle component;
    BindStatus status = BindStatus::Unbound;
  };
  struct Pending {
    const AnimEvent* event;
    int layer, state;
  };

  // Registered wrappers (buttons, events and scheduled calls bind these by name).
  void playByName(const std::string& state) { play(state); }
  void setTriggerByName(const std::string& name) { setTrigger(name); }
  void resetTriggerByName(const std::string& name) { resetTrigger(name); }

  // Parameters (animator.cpp)
  int parameterFor(std::string_view name, ParamType type, const char* what) const;
  void restart();
  void warnOnce(const std::string& key, const std::string& line) const;

  // State machine (animator_step.cpp)
  void stepLayer(int layer, double dt);
  double stateRate(const State& s) const;  // normalised time per second
  bool conditionsHold(const Transition& t) const;
  bool exitOpen(const Transition& t, const State& from, double time) const;
  const Transition* readyTransition(int layer) const;
  void take(int layer, const Transition& t);
  void collectEvents(int layer, const Playing& p, double from, double to);
  void fireEvents();

  // Pose (animator_pose.cpp)
  void resizePose();
  void evaluatePose();
  void addState(const Playing& p, int layer, float weight);
  void combineLayer(float layerWeight);
  bool resolve(int channel);
  SceneObject* boundObject(int channel);
  Component* boundComponent(int channel);
  void writeChannel(int channel, const float* value);

  AssetRef<AnimatorController> mController;
  float mSpeed = 1;
  std::vector<double> mParams;
  std::vector<LayerState> mLayers;
  std::vector<Binding> mBindings;
  // Pose scratch, per channel: one layer's blend, and the result over layers.
  std::vector<float> mLayerValue, mLayerWeight, mLayerBest, mResult;
  std::vector<float> mRest;  // each channel's value when it was bound (under partial layers)
  std::vector<uint8_t> mResultSet;
  std::vector<int> mTouched;
  std::vector<Pending> mPending, mFiring;
  mutable std::unordered_set<std::string> mWarned;
  AnimatorSystem* mSystem = nullptr;
  uint64_t mSystemFrame = 0;  // the frame the system last advanced it
  bool mStepped = false;      // has advanced since it was last (re)started
  bool mRestartOnEnable = false;
  bool mInEvents = false;  // firing events (a handler may advance it again)
};

}  // namespace engine::anim
