// Animator: the state machine. One step of a layer moves its current state's
// normalised time forward; it stops at each point where something happens —
// an exit-time transition becomes possible, a cross-fade ends — takes what is
// due there and goes on with the rest of the frame's time, so a long frame
// plays out exactly as several short ones would. Events crossed on the way
// are queued in order and fired after the pose is written.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/anim/animator.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::anim {

namespace {

// Transitions one layer may take in one step: enough for any sane chain, and
// a stop for two states whose conditions send each other back and forth.
constexpr int kMaxTransitionsPerStep = 8;
// Loops of one state whose events one step fires (a 10 ms clip in a 0.25 s
// frame is 25); beyond, the oldest loops' events are skipped.
constexpr double kMaxLoopsPerStep = 256;
// Normalised-time slack when testing an exit point just reached: k + e - k
// may fall an ulp short of e.
constexpr double kExitSlack = 1e-9;

// The earliest normalised time from `n` on at which an exit time `e` lets a
// transition fire; `n` itself when it already may.
double nextExitOpen(double n, double e, bool loop) {
  if (!loop || e >= 1) return n >= e - kExitSlack ? n : e;
  const double whole = std::floor(n);
  if (n - whole >= e - kExitSlack) return n;
  return whole + e;
}

}  // namespace

double Animator::stateRate(const State& s) const {
  double rate = s.speed / s.length;
  if (s.speedParameter >= 0) {
    double m = mParams[s.speedParameter];
    if (m < 0) {
      warnOnce("negspeed:" + s.name,
               fmt::format("state \"{}\": speed parameter \"{}\" is {}; it plays at 0 (a clip "
                           "does not play backwards)",
                           s.name, mController->parameters[s.speedParameter].name, m));
      m = 0;
    }
    rate *= m;
  }
  return rate;
}

bool Animator::conditionsHold(const Transition& t) const {
  for (const Condition& c : t.conditions) {
    const double v = mParams[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEquals: ok = v != c.threshold; break;
      case ConditionMode::True:
      case ConditionMode::Trigger: ok = v != 0; break;
      case ConditionMode::False: ok = v == 0; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::exitOpen(const Transition& t, const State& from, double time) const {
  return !t.hasExitTime || nextExitOpen(time, t.exitTime, from.loop) == time;
}

const Transition* Animator::readyTransition(int layer) const {
  const Layer& l = mController->layers[layer];
  const LayerState& ls = mLayers[layer];
  const State& cur = l.states[ls.cur.state];
  for (const Transition& t : l.anyState) {
    if (t.to == ls.cur.state && !t.canTransitionToSelf) continue;
    if (exitOpen(t, cur, ls.cur.time) && conditionsHold(t)) return &t;
  }
  // While cross-fading, only an any-state transition interrupts.
  if (ls.prev.state >= 0) return nullptr;
  for (const Transition& t : cur.transitions)
    if (exitOpen(t, cur, ls.cur.time) && conditionsHold(t)) return &t;
  return nullptr;
}

void Animator::take(int layer, const Transition& t) {
  for (const Condition& c : t.conditions)
    if (c.mode == ConditionMode::Trigger) mParams[c.parameter] = 0;
  LayerState& ls = mLayers[layer];
  if (t.duration > 0) {
    ls.prev = ls.cur;
    ls.fadeElapsed = 0;
    ls.fadeDuration = t.duration;
  } else {
    ls.left.push_back(ls.cur);
    ls.prev = Playing{};
    ls.fadeElapsed = ls.fadeDuration = 0;
  }
  ls.cur = Playing{t.to, t.offset, true};
}

void Animator::collectEvents(int layer, const Playing& p, double from, double to) {
  const State& s = mController->layers[layer].states[p.state];
  if (s.events.empty() || to < from) return;
  // An event at t fires when the time passes over it: from < t <= to, and
  // t == from too on a state's first step (events at its very start).
  auto crossed = [&](double t) { return (t > from || (p.fresh && t == from)) && t <= to; };
  if (!s.loop) {
    for (const AnimEvent& e : s.events)
      if (crossed(e.at)) mPending.push_back({&e, layer, p.state});
    return;
  }
  double first = std::floor(from), last = std::floor(to);
  if (last - first > kMaxLoopsPerStep) {
    warnOnce("loops:" + s.name,
             fmt::format("state \"{}\" looped {:g} times in one step; only the events of the last "
                         "{:g} loops fire",
                         s.name, last - first, kMaxLoopsPerStep));
    first = last - kMaxLoopsPerStep;
  }
  for (double k = first; k <= last; ++k)
    for (const AnimEvent& e : s.events)
      if (crossed(k + e.at)) mPending.push_back({&e, layer, p.state});
}

void Animator::stepLayer(int layer, double dt) {
  const Layer& l = mController->layers[layer];
  LayerState& ls = mLayers[layer];
  double remaining = dt;
  int taken = 0;
  // Each pass ends at a point where something happens; the bound is a backstop.
  for (int pass = 0; pass < 4 * kMaxTransitionsPerStep + 4; ++pass) {
    if (taken < kMaxTransitionsPerStep) {
      if (const Transition* t = readyTransition(layer)) {
        take(layer, *t);
        if (++taken == kMaxTransitionsPerStep && readyTransition(layer))
          warnOnce("chain:" + l.name,
                   fmt::format("layer \"{}\" took {} transitions in one step and wants more (do "
                               "two states send each other back and forth?); the rest wait",
                               l.name, kMaxTransitionsPerStep));
        continue;
      }
    }
    if (remaining <= 0) return;

    const State& cur = l.states[ls.cur.state];
    const double rate = stateRate(cur);
    double h = remaining;
    bool fadeEnds = false, atExit = false;
    double exitAt = 0;
    if (ls.prev.state >= 0 && ls.fadeDuration - ls.fadeElapsed <= h) {
      h = std::max(0.0, ls.fadeDuration - ls.fadeElapsed);
      fadeEnds = true;
    }
    if (taken < kMaxTransitionsPerStep && rate > 0) {
      // The first exit point ahead whose transition's conditions hold now
      // (parameters do not change within a step).
      auto consider = [&](const Transition& t) {
        if (!t.hasExitTime || !conditionsHold(t)) return;
        const double open = nextExitOpen(ls.cur.time, t.exitTime, cur.loop);
        if (open <= ls.cur.time) return;
        const double wait = (open - ls.cur.time) / rate;
        if (wait < h) {
          h = wait;
          atExit = true;
          fadeEnds = false;
          exitAt = open;
        }
      };
      for (const Transition& t : l.anyState)
        if (t.to != ls.cur.state || t.canTransitionToSelf) consider(t);
      if (ls.prev.state < 0)
        for (const Transition& t : cur.transitions) consider(t);
    }

    const double from = ls.cur.time;
    const double to = atExit ? exitAt : from + rate * h;
    collectEvents(layer, ls.cur, from, to);
    ls.cur.time = to;
    ls.cur.fresh = false;
    if (ls.prev.state >= 0) {
      ls.prev.time += stateRate(l.states[ls.prev.state]) * h;
      ls.fadeElapsed += h;
      if (fadeEnds || ls.fadeElapsed >= ls.fadeDuration) {
        ls.prev = Playing{};
        ls.fadeElapsed = ls.fadeDuration = 0;
      }
    }
    remaining -= h;
    if (!atExit && !fadeEnds) remaining = 0;  // the whole rest was played
  }
}

void Animator::fireEvents() {
  if (mPending.empty() || mInEvents) return;
  // The events point into the controller: keep it alive even if a handler swaps it.
  const AssetRef<AnimatorController> keep = mController;
  mInEvents = true;
  mFiring.swap(mPending);
  for (const Pending& p : mFiring) {
    if (!isActiveAndEnabled()) break;  // a handler turned the animator off
    const AnimEvent& e = *p.event;
    Component* target = nullptr;
    for (auto& c : object().components())
      if (!c->destroyPending() && c->type().findMethod(e.method)) {
        target = c.get();
        break;
      }
    const std::string& stateName = keep->layers[p.layer].states[p.state].name;
    if (!target) {
      warnOnce("event:" + e.method,
               fmt::format("no component has the method \"{}\" (event at {:g} of state \"{}\")",
                           e.method, e.at, stateName));
      continue;
    }
    // An event without an argument gives 0 or "" to a method that takes one.
    Value arg = e.arg;
    if (arg.empty()) {
      const MethodInfo* m = target->type().findMethod(e.method);
      if (m->arg == ArgKind::Int) arg = int64_t{0};
      if (m->arg == ArgKind::String) arg = std::string();
    }
    std::string err = Registry::callMethod(*target, e.method, arg);
    if (!err.empty())
      warnOnce("eventcall:" + e.method,
               fmt::format("event at {:g} of state \"{}\": {}", e.at, stateName, err));
  }
  mFiring.clear();
  mInEvents = false;
}

void Animator::advance(float dt) {
  if (!mController || !isActiveAndEnabled() || !(dt > 0) || !std::isfinite(dt)) return;
  const double step = static_cast<double>(dt) * mSpeed;
  if (step <= 0) return;
  for (int i = 0; i < layerCount(); ++i) stepLayer(i, step);
  mStepped = true;
  evaluatePose();
  fireEvents();
}

}  // namespace engine::anim
