// Random: a small seeded generator with the same sequence on every platform
// (the standard library's distributions are not portable), so a seeded
// headless run is the same run everywhere.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x9e3779b97f4a7c15ull) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t next();
  // [0, 1)
  double value();
  // [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // [a, b]
  float range(float a, float b);

 private:
  uint64_t mState[2];
};

}  // namespace engine
