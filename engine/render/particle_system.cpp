/*
 * Emits, moves and retires particles on the CPU. play() resets the emission clock and fires the
 * burst; each simulate() then ages and moves the living, removes the expired and emits what the
 * rate owes. New particles join after the move, so they first move in the next step. Positions are
 * kept in world space or in the object's space according to worldSpace, and emit and worldBounds
 * must agree on which.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene_object.hpp"

namespace engine::render {

float ParticleSystem::random01() {
  // xorshift64*: the particles' own stream, so effects never shift the game's random numbers.
  mRandom ^= mRandom >> 12;
  mRandom ^= mRandom << 25;
  mRandom ^= mRandom >> 27;
  // The top 24 of the 64 bits are kept and divided by 2^24, which a float holds exactly, so the
  // result is at least 0 and always below 1.
  return static_cast<float>((mRandom * 2685821657736338717ull) >> 40) / 16777216.0f;
}

void ParticleSystem::awake() {
  // Mixing in the object's path gives systems at different paths different streams.
  mRandom ^= std::hash<std::string>{}(object().path()) | 1;
  if (playOnAwake) play();
}

void ParticleSystem::play() {
  mPlaying = true;
  mPlayed = true;
  // Clock and count restart together, because simulate() emits their difference. The burst is not
  // added to the count, so it comes on top of the rate.
  mEmitClock = 0;
  mEmitted = 0;
  if (burst > 0) emit(burst);
}

void ParticleSystem::stop() { mPlaying = false; }

void ParticleSystem::clear() { mParticles.clear(); }

void ParticleSystem::emit(int count) {
  const Mat4& m = transform().localToWorld();
  // The zero w leaves the object's translation out of the direction; normalising removes its
  // scale.
  const Vec3 dir = glm::normalize(worldSpace ? Vec3(m * Vec4(direction, 0)) : direction);
  const Vec3 origin = worldSpace ? transform().position() : Vec3(0);
  // Two axes across the direction, for the cone.
  const Vec3 side = std::abs(dir.y) < 0.9f ? glm::normalize(glm::cross(dir, kUp))
                                           : glm::normalize(glm::cross(dir, kRight));
  const Vec3 up = glm::cross(side, dir);
  // The tangent grows without bound towards 90 degrees, so the half-angle stops at 89.
  const float cone = std::tan(std::clamp(spread, 0.0f, 89.0f) * kDegToRad);
  // Particles beyond maxParticles are dropped, not queued.
  for (int i = 0; i < count && static_cast<int>(mParticles.size()) < maxParticles; ++i) {
    Particle p;
    // A point in the unit ball (rejection sampling, bounded tries).
    Vec3 offset{0};
    // About half the tries land in the ball. If all eight miss, the last point is used anyway, so
    // a rare particle starts a little outside shapeRadius.
    for (int k = 0; k < 8; ++k) {
      offset = Vec3(random01(), random01(), random01()) * 2.0f - 1.0f;
      if (glm::dot(offset, offset) <= 1) break;
    }
    p.position = origin + offset * shapeRadius;
    // The square root spreads directions evenly over the cone's disc; without it they would crowd
    // round the axis.
    const float a = random01() * 2 * kPi, r = std::sqrt(random01()) * cone;
    const Vec3 d = glm::normalize(dir + (side * std::cos(a) + up * std::sin(a)) * r);
    p.velocity = d * speed * (1 + (random01() * 2 - 1) * speedJitter);
    // The floor keeps lifetime above zero, since colorAt and sizeAt divide by it.
    p.lifetime = std::max(0.01f, lifetime * (1 + (random01() * 2 - 1) * lifetimeJitter));
    p.size = startSize;
    mParticles.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  // Drag 2 over a 0.1 s step keeps 0.8 of the velocity. The floor at 0 stops a long step from
  // reversing it.
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : mParticles) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(mParticles, [](const Particle& p) { return p.age >= p.lifetime; });
  // Placed after the movement, so that particles still alive when emission stops finish their
  // lives.
  if (!mPlaying) return;
  mEmitClock += dt;
  if (!looping && mEmitClock >= duration) {
    mPlaying = false;
    return;
  }
  // Whole particles owed by the rate since play(); fractions carry over.
  // (A hair of slack so 60 frames of 1/60 s owe the whole second's worth.)
  const double owed = mEmitClock * rate - mEmitted + 1e-6;
  // At rate 20 and 60 frames a second, a third of a particle is owed each frame, so one appears
  // every third frame.
  const int n = static_cast<int>(owed);
  if (n > 0) {
    emit(n);
    // The full n is counted even when the cap dropped some; otherwise the shortfall would burst
    // out once room appeared.
    mEmitted += n;
  }
}

Color ParticleSystem::colorAt(const Particle& p) const {
  return lerp(startColor, endColor, clamp01(p.age / p.lifetime));
}

float ParticleSystem::sizeAt(const Particle& p) const {
  // From 0.1 to 0.02, a particle half way through its life measures 0.06.
  return startSize + (endSize - startSize) * clamp01(p.age / p.lifetime);
}

bool ParticleSystem::worldBounds(Bounds& out) const {
  if (mParticles.empty()) return false;
  const Mat4& m = transform().localToWorld();
  auto world = [&](const Vec3& p) { return worldSpace ? p : Vec3(m * Vec4(p, 1)); };
  out = {world(mParticles[0].position), world(mParticles[0].position)};
  float biggest = 0;
  for (const Particle& p : mParticles) {
    out.encapsulate(world(p.position));
    biggest = std::max(biggest, std::max(startSize, endSize));
  }
  // Padding by the larger of the two sizes covers a particle at any age, whether it grows or
  // shrinks.
  out.min -= Vec3(biggest);
  out.max += Vec3(biggest);
  return true;
}

void ParticleSystem::bind(ClassBuilder<ParticleSystem>& b) {
  b.base<Renderer>()
      .field("rate", &ParticleSystem::rate)
      .field("burst", &ParticleSystem::burst)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("looping", &ParticleSystem::looping)
      .field("duration", &ParticleSystem::duration)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("lifetimeJitter", &ParticleSystem::lifetimeJitter)
      .field("speed", &ParticleSystem::speed)
      .field("speedJitter", &ParticleSystem::speedJitter)
      .field("direction", &ParticleSystem::direction)
      .field("spread", &ParticleSystem::spread)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("gravity", &ParticleSystem::gravity)
      .field("drag", &ParticleSystem::drag)
      .field("startSize", &ParticleSystem::startSize)
      .field("endSize", &ParticleSystem::endSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("worldSpace", &ParticleSystem::worldSpace);
  b.method("play", &ParticleSystem::play)
      .method("stop", &ParticleSystem::stop)
      .method("clear", &ParticleSystem::clear)
      .method("emit", &ParticleSystem::emit);
}
GH_REGISTER_COMPONENT(ParticleSystem);

}  // namespace engine::render
