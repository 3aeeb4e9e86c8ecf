// Building blocks of the synthesiser: a seeded random source, band-limited
// oscillators, a state-variable filter, coloured noise and a stereo
// reverberator. Plain values, no allocation in the per-sample paths.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/synth/sound_description.hpp"

namespace engine::audio::synth {

inline constexpr double kTwoPi = 6.283185307179586;

// SplitMix64: small, fast, the same sequence everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : mState(seed) {}
  uint64_t next() {
    uint64_t z = (mState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
  float bipolar() { return uniform() * 2 - 1; }                                        // [-1, 1)

 private:
  uint64_t mState;
};

uint64_t mixSeed(uint64_t a, uint64_t b);

// The polynomial band-limited step, for a discontinuity at phase 0 of a
// phase t in [0, 1) advancing dt per sample.
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Topology-preserving state-variable filter (trapezoidal integration): stable
// under fast sweeps, one set of states for every response.
class Svf {
 public:
  void set(FilterType type, float freq, float q, float gainDb, float rate);
  float process(float x) {
    const float v3 = x - mIc2;
    const float v1 = mA1 * mIc1 + mA2 * v3;
    const float v2 = mIc2 + mA2 * mIc1 + mA3 * v3;
    mIc1 = 2 * v1 - mIc1;
    mIc2 = 2 * v2 - mIc2;
    switch (mType) {
      case FilterType::Lowpass: return v2;
      case FilterType::Highpass: return x - mK * v1 - v2;
      case FilterType::Bandpass: return mK * v1;  // unity gain at the centre
      case FilterType::Notch: return x - mK * v1;
      case FilterType::Peak: return x + mPeak * v1;
    }
    return v2;
  }
  void reset() { mIc1 = mIc2 = 0; }

 private:
  FilterType mType = FilterType::Lowpass;
  float mA1 = 0, mA2 = 0, mA3 = 0, mK = 1, mPeak = 0;
  float mIc1 = 0, mIc2 = 0;
};

class ColouredNoise {
 public:
  explicit ColouredNoise(NoiseColour c) : mColour(c) {}
  float next(Rng& rng);

 private:
  NoiseColour mColour;
  float mB[7] = {};
  float mBrown = 0;
};

// Formants of the five vowels (a, e, i, o, u) of an adult voice: frequency,
// bandwidth (Hz) and level (dB) of five formants.
struct Formant {
  float freq, bandwidth, gainDb;
};
const Formant* vowelFormants(const std::string& vowel);  // 5 entries; null when unknown
inline constexpr int kFormants = 5;

// A stereo reverberator: parallel damped combs into series all-passes per
// channel, with slightly different lengths left and right for width.
class Reverb {
 public:
  Reverb(const ReverbSettings& settings, int rate);
  void process(float inL, float inR, float& outL, float& outR);

 private:
  struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    float run(float x, float feedback, float damp);
  };
  struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float run(float x);
  };
  std::vector<Comb> mCombs[2];
  std::vector<Allpass> mAllpasses[2];
  std::vector<float> mPre[2];
  size_t mPrePos = 0;
  float mFeedback, mDamp, mWet;
};

}  // namespace engine::audio::synth
