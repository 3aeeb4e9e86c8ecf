// Animator: controller, parameters, states by name, lifecycle, registration.
// The state machine is in animator_step.cpp, the pose in animator_pose.cpp.
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/animator_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine::anim {

namespace {
// currentStateName() returns a reference, so its fallback must outlive the call.
const std::string kNoState;
}

Animator::Animator() = default;

Animator::~Animator() {
  // onDisable normally took it off; this covers an animator never made live again.
  if (mSystem) mSystem->remove(*this);
}

// The key, not the text, decides what counts as a repeat. Keys starting with "path:" are forgotten
// by rebind(); the others last as long as the animator.
void Animator::warnOnce(const std::string& key, const std::string& line) const {
  if (!mWarned.insert(key).second) return;
  warnf("Animator on {}: {}", object().path(), line);
}

// Parameters, layers and bindings are matched to the controller's lists by index, so all are
// rebuilt together, and before restart() walks the layers. A null controller leaves them empty.
void Animator::setController(AssetRef<AnimatorController> controller) {
  mController = std::move(controller);
  mParams.clear();
  mLayers.clear();
  mBindings.clear();
  if (mController) {
    for (const Parameter& p : mController->parameters) mParams.push_back(p.initial);
    mLayers.resize(mController->layers.size());
    for (size_t i = 0; i < mLayers.size(); ++i)
      mLayers[i].weight = i == 0 ? 1.0f : static_cast<float>(mController->layers[i].weight);
    // New bindings start unbound; each is looked up when the pose first needs its target.
    mBindings.resize(mController->channels.size());
  }
  resizePose();
  restart();
}

// Parameters and layer weights are left as they are.
void Animator::restart() {
  if (!mController) return;
  for (size_t i = 0; i < mLayers.size(); ++i) {
    LayerState& l = mLayers[i];
    l.cur = Playing{mController->layers[i].defaultState, 0, true};
    l.prev = Playing{};
    l.fadeElapsed = l.fadeDuration = 0;
  }
  mStepped = false;
}

void Animator::setSpeed(float speed) {
  // NaN compares false with 0, so the finite test is what catches it. Zero is accepted.
  if (!std::isfinite(speed) || speed < 0) {
    warnf("Animator on {}: speed {} refused (expected 0 or more); kept {}", object().path(), speed,
          mSpeed);
    return;
  }
  mSpeed = speed;
}

// ---------------------------------------------------------------------------
// Parameters

int Animator::parameterFor(std::string_view name, ParamType type, const char* what) const {
  // Returns an index into mParams, or -1 once the problem has been logged, so callers must test it
  // before indexing.
  if (!mController) {
    warnOnce(std::string("nocontroller:") + what,
             fmt::format("{}(\"{}\") without a controller", what, name));
    return -1;
  }
  int p = mController->findParameter(name);
  if (p < 0) {
    warnOnce("param:" + std::string(name),
             fmt::format("{} has no parameter \"{}\"", mController->path(), name));
    return -1;
  }
  ParamType actual = mController->parameters[p].type;
  // Reading a trigger with getBool() is the one mismatch allowed; setBool() on a trigger is
  // refused.
  const bool fits = actual == type || (type == ParamType::Bool && actual == ParamType::Trigger &&
                                       std::string_view(what) == "getBool");
  if (!fits) {
    warnOnce("type:" + std::string(name) + what,
             fmt::format("{}(\"{}\"): the parameter is a {}", what, name, paramTypeName(actual)));
    return -1;
  }
  return p;
}

void Animator::setBool(std::string_view name, bool value) {
  if (int p = parameterFor(name, ParamType::Bool, "setBool"); p >= 0) mParams[p] = value ? 1 : 0;
}

void Animator::setFloat(std::string_view name, float value) {
  int p = parameterFor(name, ParamType::Float, "setFloat");
  if (p < 0) return;
  // A refused value leaves the parameter at its previous one.
  if (!std::isfinite(value)) {
    warnOnce("nonfinite:" + std::string(name),
             fmt::format("setFloat(\"{}\", {}) refused: not a finite number", name, value));
    return;
  }
  mParams[p] = value;
}

void Animator::setInteger(std::string_view name, int value) {
  if (int p = parameterFor(name, ParamType::Int, "setInteger"); p >= 0) mParams[p] = value;
}

void Animator::setTrigger(std::string_view name) {
  // A trigger is a flag, not a count: setting it twice before a transition uses it is the same as
  // setting it once.
  if (int p = parameterFor(name, ParamType::Trigger, "setTrigger"); p >= 0) mParams[p] = 1;
}

void Animator::resetTrigger(std::string_view name) {
  if (int p = parameterFor(name, ParamType::Trigger, "resetTrigger"); p >= 0) mParams[p] = 0;
}

bool Animator::getBool(std::string_view name) const {
  int p = parameterFor(name, ParamType::Bool, "getBool");
  return p >= 0 && mParams[p] != 0;
}

float Animator::getFloat(std::string_view name) const {
  int p = parameterFor(name, ParamType::Float, "getFloat");
  return p >= 0 ? static_cast<float>(mParams[p]) : 0.0f;
}

int Animator::getInteger(std::string_view name) const {
  int p = parameterFor(name, ParamType::Int, "getInteger");
  return p >= 0 ? static_cast<int>(mParams[p]) : 0;
}

// Logs nothing and ignores the type, so it suits probing for optional parameters.
bool Animator::hasParameter(std::string_view name) const {
  return mController && mController->findParameter(name) >= 0;
}

// ---------------------------------------------------------------------------
// States by name

void Animator::play(std::string_view state, int layer, double normalizedTime) {
  // A fade of 0 switches at once, and crossFade() does the checks and logging for both calls.
  crossFade(state, 0, layer);
  // True only if the switch was accepted, so a refused name leaves the current state's time alone.
  // A start time of 2.25 is kept whole, while negative and non-finite ones become 0.
  if (layer >= 0 && layer < layerCount() && isInState(layer, state))
    mLayers[layer].cur.time = std::isfinite(normalizedTime) ? std::max(0.0, normalizedTime) : 0;
}

void Animator::crossFade(std::string_view state, double seconds, int layer) {
  if (!mController) {
    warnOnce("nocontroller:play", fmt::format("play(\"{}\") without a controller", state));
    return;
  }
  if (layer < 0 || layer >= layerCount()) {
    warnOnce(fmt::format("layer:{}", layer),
             fmt::format("{} has no layer {}", mController->path(), layer));
    return;
  }
  const Layer& l = mController->layers[layer];
  int s = l.findState(state);
  if (s < 0) {
    warnOnce("state:" + std::string(state), fmt::format("{} has no state \"{}\" in layer \"{}\"",
                                                        mController->path(), state, l.name));
    return;
  }
  LayerState& ls = mLayers[layer];
  if (std::isfinite(seconds) && seconds > 0) {
    // Only one outgoing state is kept. If A is fading into B when C is asked for, B becomes the
    // outgoing state and A drops out at once.
    ls.prev = ls.cur;
    ls.fadeElapsed = 0;
    ls.fadeDuration = seconds;
  } else {
    // evaluatePose() divides by fadeDuration whenever prev holds a state, so prev must be emptied
    // whenever the duration is 0. Negative and non-finite times end up here too.
    ls.prev = Playing{};
    ls.fadeElapsed = ls.fadeDuration = 0;
  }
  // Asking for the state already playing starts it again from 0.
  ls.cur = Playing{s, 0, true};
}

const std::string& Animator::currentStateName(int layer) const {
  if (!mController || layer < 0 || layer >= layerCount()) return kNoState;
  return mController->layers[layer].states[mLayers[layer].cur.state].name;
}

bool Animator::isInState(int layer, std::string_view name) const {
  // The range is checked here as well because currentStateName() answers a bad layer with an empty
  // name, which would otherwise match an empty `name`.
  return mController && layer >= 0 && layer < layerCount() && currentStateName(layer) == name;
}

double Animator::normalizedTime(int layer) const {
  return layer >= 0 && layer < layerCount() ? mLayers[layer].cur.time : 0.0;
}

bool Animator::isInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && mLayers[layer].prev.state >= 0;
}

float Animator::layerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? mLayers[layer].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
  // Layer 0 is refused because evaluatePose() always gives it full weight. NaN must be stopped
  // here, as the clamp below would let it through.
  if (layer <= 0 || layer >= layerCount() || !std::isfinite(weight)) {
    warnOnce(fmt::format("weight:{}", layer),
             fmt::format("setLayerWeight({}, {}) refused: layers 1 to {} take a weight", layer,
                         weight, layerCount() - 1));
    return;
  }
  // A weight of 1.5 is stored as 1 and -0.2 as 0; at 0 evaluatePose() skips the layer.
  mLayers[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Lifecycle

void Animator::onEnable() {
  scene().system<AnimatorSystem>().add(*this);
  if (mRestartOnEnable) restart();
  mRestartOnEnable = false;
  // Objects may have been moved or replaced while this was disabled, so targets are looked up
  // afresh and missing paths may be logged again.
  rebind();
}

void Animator::onDisable() {
  if (mSystem) mSystem->remove(*this);
  // An animator disabled before its first step does not restart, so a state chosen with play()
  // beforehand is still current when it is enabled again.
  mRestartOnEnable = !keepStateOnDisable && mStepped;
}

void Animator::bind(ClassBuilder<Animator>& b) {
  // The numbers must match the order of UpdateMode's values.
  registerEnum<UpdateMode>("UpdateMode", {{"scaled", 0}, {"unscaled", 1}});
  // Controller and speed go through their setters, so a value set by name gets the same checks and
  // resets as one set from code.
  b.property("controller", &Animator::controller, &Animator::setController)
      .property("speed", &Animator::speed, &Animator::setSpeed)
      .field("updateMode", &Animator::updateMode)
      .field("keepStateOnDisable", &Animator::keepStateOnDisable);
  // The wrappers take just a name, so a play() called this way uses layer 0 and starts at time 0.
  b.method("play", &Animator::playByName)
      .method("setTrigger", &Animator::setTriggerByName)
      .method("resetTrigger", &Animator::resetTriggerByName);
}
GH_REGISTER_COMPONENT(Animator);

}  // namespace engine::anim
