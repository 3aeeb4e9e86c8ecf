#include <gtest/gtest.h>

#include "engine/render/null_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;
using testsupport::TestRuntime;

namespace {

ParticleSystem& flame(TestRuntime& t) {
  auto& ps = t.create("flame").addComponent<ParticleSystem>();
  ps.rate = 30;
  ps.lifetime = 10;
  ps.lifetimeJitter = 0;
  ps.speed = 1;
  ps.speedJitter = 0;
  ps.spread = 0;
  ps.shapeRadius = 0;
  ps.direction = {0, 1, 0};
  return ps;
}

}  // namespace

TEST(ParticleSystem, EmitsAtItsRateAndMovesInScaledTime) {
  TestRuntime t;
  t.rt.addModule(NullRenderer::install(t.rt));
  ParticleSystem& ps = flame(t);
  t.step(60);  // 1 s at 30 per second
  EXPECT_EQ(ps.particles().size(), 30u);
  // The oldest has flown for about a second straight up at 1 m/s.
  EXPECT_NEAR(ps.particles().front().position.y, 1.0f, 0.05f);
  t.clock().setTimeScale(0);
  const Vec3 before = ps.particles().front().position;
  t.step(30);
  EXPECT_EQ(ps.particles().front().position, before) << "paused with the game";
  EXPECT_EQ(ps.particles().size(), 30u);
}

TEST(ParticleSystem, ABurstThatStopsDiesOutAndColourFollowsAge) {
  TestRuntime t;
  t.rt.addModule(NullRenderer::install(t.rt));
  ParticleSystem& ps = flame(t);
  ps.rate = 0;
  ps.lifetime = 0.5f;
  ps.burst = 12;
  ps.looping = false;
  ps.duration = 0.1f;
  ps.startColor = Color::rgba(1, 1, 1, 1);
  ps.endColor = Color::rgba(1, 0, 0, 0);
  ps.play();
  ASSERT_EQ(ps.particles().size(), 12u);
  t.step(15);  // 0.25 s: half way through their life
  EXPECT_NEAR(ps.colorAt(ps.particles()[0]).g, 0.5f, 0.02f);
  t.step(30);
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.isAlive());
}

TEST(ParticleSystem, GravityPullsDownAndNeverExceedsTheCap) {
  TestRuntime t;
  t.rt.addModule(NullRenderer::install(t.rt));
  ParticleSystem& ps = flame(t);
  ps.speed = 0;
  ps.gravity = 9.81f;
  ps.maxParticles = 5;
  t.step(60);
  EXPECT_EQ(ps.particles().size(), 5u);
  // The first, falling from rest for ~1 s: y = -g t^2 / 2, about -4.9 (stepwise Euler: a little
  // more).
  EXPECT_NEAR(ps.particles().front().position.y, -4.9f, 0.3f);
}
