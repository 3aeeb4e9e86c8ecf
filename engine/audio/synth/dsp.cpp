/*
 * Does the set-up and the heavier per-sample work of the synthesiser's building blocks. Svf::set
 * computes coefficients only and leaves the filter's integrator states alone, so it may be called
 * again while sound runs through. Reverb's constructor sizes its delay lines once; process() then
 * sends a stereo sample through pre-delay, parallel combs and series all-passes and adds the
 * result to the dry input. Noise, filter and reverb carry state between calls, so samples must
 * come in order.
 */
#include "engine/audio/synth/dsp.hpp"

#include <algorithm>

namespace engine::audio::synth {

uint64_t mixSeed(uint64_t a, uint64_t b) {
  Rng r(a * 0x9e3779b97f4a7c15ull ^ (b + 0x632be59bd9b4e019ull));
  return r.next();
}

void Svf::set(FilterType type, float freq, float q, float gainDb, float rate) {
  mType = type;
  // tan() runs away at half the sample rate, so the frequency stops at 0.49 of it: 23520 Hz at
  // 48000.
  const float f = std::clamp(freq, 5.0f, 0.49f * rate);
  const float g = std::tan(static_cast<float>(kTwoPi / 2) * f / rate);
  float k = 1 / std::max(q, 0.05f);
  if (type == FilterType::Peak) {
    // The square root of the wanted gain (40, not 20, in the exponent). At the centre v1 is x / k,
    // so x + mPeak * v1 comes to x * a * a: +6 dB gives a = 1.41 and a gain of about 2.
    const float a = std::pow(10.0f, gainDb / 40);
    k = 1 / (std::max(q, 0.05f) * a);
    mPeak = k * (a * a - 1);
  }
  mK = k;
  mA1 = 1 / (1 + g * (g + k));
  mA2 = g * mA1;
  mA3 = g * mA2;
}

float ColouredNoise::next(Rng& rng) {
  const float white = rng.bipolar();
  switch (mColour) {
    case NoiseColour::White: return white;
    case NoiseColour::Pink: {
      // A sum of one-pole filters whose slopes add up to -3 dB per octave.
      mB[0] = 0.99886f * mB[0] + white * 0.0555179f;
      mB[1] = 0.99332f * mB[1] + white * 0.0750759f;
      mB[2] = 0.96900f * mB[2] + white * 0.1538520f;
      mB[3] = 0.86650f * mB[3] + white * 0.3104856f;
      mB[4] = 0.55000f * mB[4] + white * 0.5329522f;
      mB[5] = -0.7616f * mB[5] - white * 0.0168980f;
      // mB[6] still holds the previous sample's share here; it is renewed only after the sum.
      const float pink = mB[0] + mB[1] + mB[2] + mB[3] + mB[4] + mB[5] + mB[6] + white * 0.5362f;
      mB[6] = white * 0.115926f;
      return pink * 0.2f;
    }
    case NoiseColour::Brown: mBrown = (mBrown + 0.02f * white) / 1.02f; return mBrown * 3.5f;
  }
  return white;
}

const Formant* vowelFormants(const std::string& vowel) {
  static const Formant kA[kFormants] = {
      {650, 80, 0}, {1080, 90, -6}, {2650, 120, -7}, {2900, 130, -8}, {3250, 140, -22}};
  static const Formant kE[kFormants] = {
      {400, 70, 0}, {1700, 80, -14}, {2600, 100, -12}, {3200, 120, -14}, {3580, 120, -20}};
  static const Formant kI[kFormants] = {
      {290, 40, 0}, {1870, 90, -15}, {2800, 100, -18}, {3250, 120, -20}, {3540, 120, -30}};
  static const Formant kO[kFormants] = {
      {400, 40, 0}, {800, 80, -10}, {2600, 100, -12}, {2800, 120, -12}, {3000, 120, -26}};
  static const Formant kU[kFormants] = {
      {350, 40, 0}, {600, 60, -20}, {2700, 100, -17}, {2900, 120, -14}, {3300, 120, -26}};
  if (vowel == "a") return kA;
  if (vowel == "e") return kE;
  if (vowel == "i") return kI;
  if (vowel == "o") return kO;
  if (vowel == "u") return kU;
  return nullptr;
}

float Reverb::Comb::run(float x, float feedback, float damp) {
  const float y = buf[pos];
  // The low-passed copy, not y, feeds back, so high frequencies die away faster than low ones.
  store = y * (1 - damp) + store * damp;
  buf[pos] = x + store * feedback;
  if (++pos == buf.size()) pos = 0;
  return y;
}

float Reverb::Allpass::run(float x) {
  const float b = buf[pos];
  buf[pos] = x + b * 0.5f;
  if (++pos == buf.size()) pos = 0;
  return b - x;
}

Reverb::Reverb(const ReverbSettings& s, int rate)
    : mFeedback(0.7f + 0.28f * s.room), mDamp(0.05f + 0.9f * s.damping), mWet(s.mix) {
  // Delay lengths (samples at 44.1 kHz) with no common factors, so the echoes
  // never line up into a pitch; the right channel a little longer.
  static const int kCombs[] = {1103, 1171, 1259, 1327, 1409, 1481, 1553, 1621};
  static const int kAllpasses[] = {547, 439, 337, 227};
  const double scale = rate / 44100.0;
  for (int ch = 0; ch < 2; ++ch) {
    const int spread = ch * 27;
    // The extra sample keeps each buffer non-empty, which run() needs. At 48000 Hz the length 1103
    // becomes 1201 on the left and, with the spread, 1230 on the right.
    for (int len : kCombs)
      mCombs[ch].push_back(
          {std::vector<float>(static_cast<size_t>((len + spread) * scale) + 1, 0.0f)});
    for (int len : kAllpasses)
      mAllpasses[ch].push_back(
          {std::vector<float>(static_cast<size_t>((len + spread) * scale) + 1, 0.0f)});
    mPre[ch].assign(static_cast<size_t>(s.predelay * rate) + 1, 0.0f);
  }
}

void Reverb::process(float inL, float inR, float& outL, float& outR) {
  const float in[2] = {inL, inR};
  float out[2];
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<float>& pre = mPre[ch];
    const float delayed = pre[mPrePos];
    pre[mPrePos] = in[ch];
    const float x = delayed * 0.015f;
    float acc = 0;
    for (Comb& c : mCombs[ch]) acc += c.run(x, mFeedback, mDamp);
    for (Allpass& a : mAllpasses[ch]) acc = a.run(acc);
    out[ch] = acc;
  }
  // Both pre-delay buffers have the same size, so one position serves them and moves on only after
  // both channels.
  if (++mPrePos == mPre[0].size()) mPrePos = 0;
  outL = inL + mWet * 3 * out[0];
  outR = inR + mWet * 3 * out[1];
}

}  // namespace engine::audio::synth
