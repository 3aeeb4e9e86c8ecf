#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.hpp"

using engine::Clock;

namespace {
int stepsIn(Clock& c, double frameDelta, int frames) {
  int steps = 0;
  for (int i = 0; i < frames; ++i) {
    c.beginFrame(frameDelta);
    while (c.takeFixedStep()) ++steps;
  }
  return steps;
}
}  // namespace

TEST(Clock, FixedStepsFollowScaledTime) {
  Clock c;
  EXPECT_EQ(stepsIn(c, 1.0 / 60, 60), 50);
  EXPECT_EQ(stepsIn(c, 1.0 / 50, 50), 50) << "one step per frame at 50 fps, no drift";
  c.setTimeScale(0.5f);
  EXPECT_EQ(stepsIn(c, 1.0 / 60, 60), 25);
  c.setTimeScale(0);
  EXPECT_EQ(stepsIn(c, 1.0 / 60, 60), 0);
}

// --time-scale: the level sets 1 when play begins and 0 to pause; the run's
// rate multiplies both, so the level plays faster and a pause stays a pause.
TEST(Clock, PlayRateMultipliesWhatTheGameSets) {
  Clock c;
  c.setPlayRate(2);
  c.setTimeScale(0);
  EXPECT_EQ(stepsIn(c, 1.0 / 60, 60), 0);
  c.setTimeScale(1);
  EXPECT_EQ(c.timeScale(), 1) << "the game reads back what it set";
  EXPECT_EQ(stepsIn(c, 1.0 / 60, 60), 100);
  EXPECT_FLOAT_EQ(c.deltaTime(), 2.0f / 60);
  EXPECT_FLOAT_EQ(c.unscaledDeltaTime(), 1.0f / 60) << "real time is real time";
  c.setPlayRate(-1);
  EXPECT_EQ(c.playRate(), 2);
}

TEST(Clock, LongHitchIsCappedNotReplayed) {
  Clock c;
  // A 5 s stall counts as 0.25 s: at most 12 steps, capped to 8 per frame.
  EXPECT_EQ(stepsIn(c, 5.0, 1), 8);
  EXPECT_EQ(c.unscaledDeltaTime(), static_cast<float>(Clock::kMaxFrameDelta));
}

TEST(Clock, RefusesBadValues) {
  Clock c;
  c.setTimeScale(-1);
  EXPECT_EQ(c.timeScale(), 1);
  c.setTimeScale(std::nanf(""));
  EXPECT_EQ(c.timeScale(), 1);
  c.beginFrame(std::nan(""));
  EXPECT_EQ(c.deltaTime(), 0);
  c.beginFrame(-3);
  EXPECT_EQ(c.time(), 0);
}

TEST(Clock, DeltaInsideAFixedStepIsTheStepLength) {
  Clock c;
  c.beginFrame(0.05);
  ASSERT_TRUE(c.takeFixedStep());
  EXPECT_FLOAT_EQ(c.deltaTime(), 0.02f);
  while (c.takeFixedStep()) {
  }
  EXPECT_FLOAT_EQ(c.deltaTime(), 0.05f);
  EXPECT_NEAR(c.fixedStepAlpha(), 0.5f, 1e-5f);
}
