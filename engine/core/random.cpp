/*
 * Expands one seed into two state words and steps them, so equal seeds and call orders give equal
 * sequences.
 */
#include "engine/core/random.hpp"

namespace engine {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(uint64_t seed) {
  mState[0] = splitmix(seed);
  // seed has advanced, so the two words differ and are never both zero, a state next() could not
  // leave.
  mState[1] = splitmix(seed);
}

uint64_t Random::next() {  // xorshift128+
  uint64_t s1 = mState[0];
  const uint64_t s0 = mState[1];
  mState[0] = s0;
  s1 ^= s1 << 23;
  mState[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return mState[1] + s0;
}

double Random::value() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened since the difference can overflow an int; range(-2, 3) has span 5, and remainder 4
  // gives 2.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(next() % span));
}

float Random::range(float a, float b) { return a + static_cast<float>(value()) * (b - a); }

}  // namespace engine
