// The clock of a running game: scaled and unscaled frame time, the time scale
// (0 pauses the game) and the fixed physics step with its accumulator.
//
// One per runtime; the platform loop feeds it one real delta per frame. Headless
// runs feed a fixed delta, so that the same inputs give the same run.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  static constexpr double kDefaultFixedDelta = 0.02;
  static constexpr double kMaxFrameDelta = 0.25;  // a long hitch never turns into a burst of steps
  static constexpr int kMaxStepsPerFrame = 8;

  // Frame values. Inside a fixed step, deltaTime() is the step length.
  float deltaTime() const { return static_cast<float>(mInFixedStep ? mFixedDelta : mDelta); }
  float unscaledDeltaTime() const { return static_cast<float>(mUnscaledDelta); }
  // This frame's real delta at full precision, as the frame was given it
  // (after the cap): what a recording keeps, so a replay runs the same frame.
  double realDelta() const { return mUnscaledDelta; }
  double time() const { return mTime; }          // scaled seconds since start
  double realTime() const { return mRealTime; }  // unscaled seconds since start
  uint64_t frameCount() const { return mFrame; }

  // The scale the game asked for: 0 paused, 1 playing. Negative or
  // non-finite values are refused (kept as they were).
  float timeScale() const { return mTimeScale; }
  void setTimeScale(float scale);
  // The run's own speed (--time-scale): every scale the game sets is
  // multiplied by it, so a level that sets 1 when play begins plays at this
  // speed, and a pause is still a pause. 1 unless a developer asks.
  float playRate() const { return mPlayRate; }
  void setPlayRate(float rate);

  double fixedDeltaTime() const { return mFixedDelta; }
  void setFixedDeltaTime(double seconds);
  bool inFixedStep() const { return mInFixedStep; }
  // How far the frame is between the last fixed step and the next (0..1), for
  // interpolating rendered transforms of moving bodies.
  float fixedStepAlpha() const { return static_cast<float>(mAccumulator / mFixedDelta); }

  // Runtime side ------------------------------------------------------------
  // Starts a frame that took `realDelta` seconds of wall time.
  void beginFrame(double realDelta);
  // True while the accumulator holds a whole step; call until false.
  bool takeFixedStep();

 private:
  float mTimeScale = 1;
  float mPlayRate = 1;
  double mDelta = 0, mUnscaledDelta = 0;
  double mTime = 0, mRealTime = 0;
  double mFixedDelta = kDefaultFixedDelta;
  double mAccumulator = 0;
  int mStepsThisFrame = 0;
  bool mInFixedStep = false;
  uint64_t mFrame = 0;
};

}  // namespace engine
