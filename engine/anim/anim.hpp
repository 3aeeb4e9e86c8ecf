// The animation module in one include: clips, controllers, the Animator
// component and the per-scene AnimatorSystem that advances animators in step 5
// of the frame. File formats: docs/animation-format.md.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/anim/animator_system.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
