// Animator controllers: the state machines animators run. A controller has
// named parameters (bool, float, int, trigger) and layers; each layer has
// named states that play a clip at a speed, transitions between them with
// conditions on the parameters, an exit time and a cross-fade, "any state"
// transitions, and events at normalised times. Layers above the first blend
// over the ones below by their weight (override). The JSON form is described
// in docs/animation-format.md.
//
// Ownership: an asset ("animator") cached by the AssetLibrary and shared by
// every Animator that runs it; it holds its clips. Per-animator playback state
// (parameter values, current states) lives in the Animator.
// Threading: immutable once loaded; loading may run on a loader thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/core/asset.hpp"

namespace engine::anim {

enum class ParamType : uint8_t { Bool, Float, Int, Trigger };
std::string_view paramTypeName(ParamType t);

struct Parameter {
  std::string name;
  ParamType type = ParamType::Float;
  double initial = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode : uint8_t { Greater, Less, Equals, NotEquals, True, False, Trigger };

struct Condition {
  int parameter = -1;  // index into AnimatorController::parameters
  ConditionMode mode = ConditionMode::True;
  double threshold = 0;  // Greater, Less, Equals, NotEquals
};

struct Transition {
  int to = -1;  // state index in the same layer
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  // Normalised time of the source state from which the transition may fire.
  // Below 1 on a looping state: from that point of every loop.
  double exitTime = 1;
  double duration = 0;  // cross-fade, seconds
  double offset = 0;    // normalised time the destination starts at
  // Any-state transitions only: may restart the state it leads to.
  bool canTransitionToSelf = false;
};

struct State {
  std::string name;
  AssetRef<AnimClip> clip;  // may be empty: the state animates nothing
  double speed = 1;
  int speedParameter = -1;        // a float parameter multiplying the speed, or -1
  bool loop = false;              // from the clip unless the state says otherwise
  double length = 1;              // seconds of one pass (the clip's, or 1 without one)
  std::vector<AnimEvent> events;  // the state's and its clip's, by normalised time
  std::vector<Transition> transitions;
  std::vector<int> curveChannels;  // channel of each curve of the clip
};

struct Layer {
  std::string name;
  double weight = 1;  // initial weight; layer 0 always plays at 1
  int defaultState = 0;
  std::vector<State> states;
  std::vector<Transition> anyState;  // checked before the current state's own

  int findState(std::string_view name) const;
};

// One animated property across all clips of a controller: what animators bind.
struct Channel {
  Target target;  // Quaternion targets are stored as Rotation
  int dims = 1;   // 4 for rotations (a quaternion)
  bool discrete = false;
};

class AnimatorController : public Asset {
 public:
  static constexpr std::string_view kKind = "animator";
  std::string_view assetKind() const override { return kKind; }

  std::vector<Parameter> parameters;
  std::vector<Layer> layers;  // at least one
  std::vector<Channel> channels;

  int findParameter(std::string_view name) const;
  int findLayer(std::string_view name) const;
};

struct ControllerRead {
  std::shared_ptr<AnimatorController> controller;
  std::string error;  // "file: /path: what was expected"
};

// Reads a controller from JSON text; `file` names it in errors. Clips named by
// path ("anim/door_open.anim.json", relative to the asset root like every
// path in the project's files) come through `assets`, so clips put there in
// code can be named too.
ControllerRead parseController(AssetLibrary& assets, std::string_view json, std::string_view file);
// Reads the controller file `name` under the library's asset folder (the
// "animator" loader).
ControllerRead readControllerAsset(AssetLibrary& assets, std::string_view name);

}  // namespace engine::anim
