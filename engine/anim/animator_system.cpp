#include "engine/anim/animator_system.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"

namespace engine::anim {

AnimatorSystem::~AnimatorSystem() {
  // The scene's own animators left during its teardown; any still listed was
  // moved to another scene and has not been stepped there yet.
  for (Animator* a : mAnimators) {
    if (!a) continue;
    a->mSystem = nullptr;
    if (&a->scene() != &scene()) a->scene().system<AnimatorSystem>().add(*a);
  }
}

void AnimatorSystem::add(Animator& a) {
  if (a.mSystem == this) return;
  if (a.mSystem) a.mSystem->remove(a);
  a.mSystem = this;
  mAnimators.push_back(&a);
}

void AnimatorSystem::remove(Animator& a) {
  if (a.mSystem != this) return;
  a.mSystem = nullptr;
  auto it = std::find(mAnimators.begin(), mAnimators.end(), &a);
  if (it == mAnimators.end()) return;
  if (mStepping) {
    *it = nullptr;  // an event or a write disabled it mid-step
    mHoles = true;
  } else {
    mAnimators.erase(it);
  }
}

size_t AnimatorSystem::size() const {
  return static_cast<size_t>(
      std::count_if(mAnimators.begin(), mAnimators.end(), [](Animator* a) { return a; }));
}

void AnimatorSystem::lateStep(float dt, float unscaledDt) {
  mStepping = true;
  const uint64_t frame = scene().ctx().clock.frameCount();
  // By index: an event may enable another animator, which joins the end.
  for (size_t i = 0; i < mAnimators.size(); ++i) {
    Animator* a = mAnimators[i];
    // Once per frame, even if an event disabled and re-enabled it.
    if (!a || a->mSystemFrame == frame) continue;
    a->mSystemFrame = frame;
    a->advance(a->updateMode == UpdateMode::Unscaled ? unscaledDt : dt);
    a = mAnimators[i];
    if (a && &a->scene() != &scene()) {
      // Kept across loads: it belongs to its new scene's list from now on.
      mAnimators[i] = nullptr;
      mHoles = true;
      a->mSystem = nullptr;
      a->scene().system<AnimatorSystem>().add(*a);
    }
  }
  mStepping = false;
  if (mHoles) {
    mAnimators.erase(std::remove(mAnimators.begin(), mAnimators.end(), nullptr), mAnimators.end());
    mHoles = false;
  }
}

}  // namespace engine::anim
