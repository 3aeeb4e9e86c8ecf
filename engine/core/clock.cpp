/*
 * Caps and scales each frame's real delta, then hands the scaled time out as fixed steps:
 * beginFrame() once, then takeFixedStep() until it returns false.
 */
#include "engine/core/clock.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Clock::setTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) return;
  mTimeScale = scale;
}

void Clock::setPlayRate(float rate) {
  if (!std::isfinite(rate) || rate < 0) return;
  mPlayRate = rate;
}

void Clock::setFixedDeltaTime(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) mFixedDelta = seconds;
}

void Clock::beginFrame(double realDelta) {
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  realDelta = std::min(realDelta, kMaxFrameDelta);
  ++mFrame;
  mUnscaledDelta = realDelta;
  mDelta = realDelta * mTimeScale * mPlayRate;
  mRealTime += realDelta;
  mTime += mDelta;
  mAccumulator += mDelta;
  mStepsThisFrame = 0;
  mInFixedStep = false;
}

bool Clock::takeFixedStep() {
  // A hair of tolerance keeps 50 steps in exactly one second of 1/50 frames.
  if (mAccumulator + 1e-9 < mFixedDelta || mStepsThisFrame >= kMaxStepsPerFrame) {
    // At the step limit whole steps still owed are dropped: a 0.25 s frame with 0.02 s steps runs
    // 8, and of the 0.09 left about 0.01 stays.
    if (mStepsThisFrame >= kMaxStepsPerFrame) mAccumulator = std::fmod(mAccumulator, mFixedDelta);
    mInFixedStep = false;
    return false;
  }
  // The tolerance can admit a step slightly early, which would leave a tiny negative remainder.
  mAccumulator = std::max(0.0, mAccumulator - mFixedDelta);
  ++mStepsThisFrame;
  mInFixedStep = true;
  return true;
}

}  // namespace engine
