// AnimatorSystem: the per-scene list of live animators, advanced in step 5 of
// the frame (after lateUpdate) — scaled animators by the scaled frame time,
// unscaled ones by the real frame time. Animators join it in onEnable and
// leave in onDisable; an animator whose object moved to another scene (kept
// across loads) follows it to that scene's system.
//
// Ownership: the Scene owns its systems (scene.system<AnimatorSystem>());
// the system only points at animators, which leave it before they die.
// Threading: main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/scene.hpp"

namespace engine::anim {

class Animator;

class AnimatorSystem : public SceneSystem {
 public:
  explicit AnimatorSystem(Scene& scene) : SceneSystem(scene) {}
  ~AnimatorSystem() override;

  // Step 5 runs the animators before the nav agents (order 100) and the rest.
  int order() const override { return 0; }
  void lateStep(float dt, float unscaledDt) override;

  void add(Animator& animator);
  void remove(Animator& animator);
  size_t size() const;  // animators listed now

 private:
  std::vector<Animator*> mAnimators;  // null where one left during a step
  bool mStepping = false;
  bool mHoles = false;
};

}  // namespace engine::anim
