// ParticleSystem: camera-facing billboards with a lifetime, a velocity,
// gravity, a size and a colour over their life — flames, sparks, the
// level-end burst. Simulated on the CPU in scaled time by whichever renderer
// runs (GL or null), so it pauses with the game and behaves the same
// headless; drawn additively (its material may change that).
//
// Emission: `rate` per second while playing (looping, or for `duration`
// seconds), plus `burst` at each play(). Threading: main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine::render {

class ParticleSystem : public Renderer {
 public:
  ParticleSystem() : Renderer(RendererKind::Particles) {}
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0, lifetime = 1;
    float size = 0.1f;
  };

  // Emission
  float rate = 20;  // particles per second while playing
  int burst = 0;    // emitted at once by play()
  int maxParticles = 200;
  bool looping = true;
  float duration = 1;  // seconds of emission when not looping
  bool playOnAwake = true;
  // Each particle
  float lifetime = 1;  // seconds (each varies by +-lifetimeJitter x lifetime)
  float lifetimeJitter = 0.2f;
  float speed = 1;                          // m/s along the emission direction
  float speedJitter = 0.3f;                 // fraction of speed
  Vec3 direction{0, 1, 0};                  // local space
  float spread = 15;                        // cone half-angle, degrees
  float shapeRadius = 0.05f;                // particles start in a sphere of this radius
  float gravity = 0;                        // m/s^2 downward (negative rises: flames)
  float drag = 0;                           // fraction of velocity lost per second
  float startSize = 0.1f, endSize = 0.02f;  // metres
  Color startColor = Color::rgba(1, 0.7f, 0.3f, 1);
  Color endColor = Color::rgba(0.6f, 0.1f, 0.0f, 0);
  bool worldSpace = true;  // particles stay where they were emitted as the object moves

  void play();
  void stop();   // no new particles; the living ones finish
  void clear();  // all gone at once
  void emit(int count);
  bool isPlaying() const { return mPlaying; }
  bool isAlive() const { return mPlaying || !mParticles.empty(); }
  const std::vector<Particle>& particles() const { return mParticles; }
  // Colour of a particle at its age (straight alpha).
  Color colorAt(const Particle& p) const;
  float sizeAt(const Particle& p) const;

  // One step of `dt` scaled seconds (the renderer calls it each frame).
  void simulate(float dt);
  void advance(float dt) override { simulate(dt); }
  bool worldBounds(Bounds& out) const override;

  void awake() override;
  static void bind(ClassBuilder<ParticleSystem>& b);

 private:
  float random01();
  std::vector<Particle> mParticles;
  bool mPlaying = false;
  bool mPlayed = false;
  double mEmitClock = 0, mEmitted = 0;
  uint64_t mRandom = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine::render
