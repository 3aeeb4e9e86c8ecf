// The renderer. Each layer is played as a set of instances (its notes times
// its repeats); an instance makes its source signal (oscillator, noise,
// glottal pulses, impulses or struck modes), shapes it (vowel formants,
// resonators, drive, filters), applies its envelope and gain, and is added to
// the mix at its start. The mix is then folded into a loop (what rings past
// the end comes back at the start), reverberated and normalised.
#include "engine/audio/synth/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/synth/dsp.hpp"

namespace engine::audio::synth {

namespace {

constexpr float kFadeIn = 0.002f, kFadeOut = 0.005f;  // seconds: no clicks at the edges

struct Instance {
  float start = 0;  // seconds into the sound
  float held = 0;   // seconds the instance is held (before its release)
  float freq = 0;   // base frequency (0: the layer's pitch)
  float pitchScale = 1;
  float gain = 1;
  uint64_t seed = 0;
  bool loopBed = false;  // spans the whole loop: crossfaded into itself
};

float releaseOf(const Layer& l) {
  if (l.envelope.adsr) return l.envelope.release;
  return 0;
}

// The level of the envelope at t seconds of an instance held for `held`.
float envelopeAt(const Envelope& e, float t, float held) {
  if (!e.adsr && !e.points.empty())
    return t > e.points.points.back().first ? 0 : e.points.at(t, false);
  if (!e.adsr) {
    // No envelope given: short fades so the edges do not click.
    const float in = std::min(1.0f, t / kFadeIn);
    const float out = std::clamp((held - t) / kFadeOut, 0.0f, 1.0f);
    return std::min(in, out);
  }
  auto level = [&](float x) {
    if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0f;
    x -= e.attack;
    if (x < e.hold) return 1.0f;
    x -= e.hold;
    // A cubic fall: fast at first like a struck or plucked thing, landing
    // softly on the sustain level (a straight line ends with an audible corner).
    if (x < e.decay) {
      const float r = 1 - x / e.decay;
      return e.sustain + (1 - e.sustain) * r * r * r;
    }
    return e.sustain;
  };
  if (t < held) return level(t);
  if (e.release <= 0) return 0;
  const float r = (t - held) / e.release;
  return r >= 1 ? 0 : level(held) * (1 - r) * (1 - r) * (1 - r);
}

float instanceLength(const Layer& l, const Instance& in) {
  float len = in.held + releaseOf(l);
  if (!l.envelope.adsr && !l.envelope.points.empty())
    len = std::min(len, l.envelope.points.points.back().first);
  return len;
}

// Smooth random wander in [-1, 1] at about `rate` changes per second.
class Drift {
 public:
  Drift(Rng& rng, float rate) : mRate(rate) {
    mA = rng.bipolar();
    mB = rng.bipolar();
  }
  float at(float t, Rng& rng) {
    if (mRate <= 0) return 0;
    const float pos = t * mRate;
    while (pos >= mIndex + 1) {
      mA = mB;
      mB = rng.bipolar();
      ++mIndex;
    }
    const float f = pos - static_cast<float>(mIndex);
    const float s = f * f * (3 - 2 * f);
    return mA + (mB - mA) * s;
  }

 private:
  float mRate, mA, mB;
  int64_t mIndex = 0;
};

class InstanceRenderer {
 public:
  InstanceRenderer(const Layer& l, const Instance& in, int rate)
      : mL(l),
        mIn(in),
        mRate(static_cast<float>(rate)),
        mRng(in.seed),
        mNoise(l.noise),
        mBreath(NoiseColour::White),
        mDrift(mRng, l.driftRate) {
    const int voices = l.wave == Wave::Noise || l.wave == Wave::Impulses || l.wave == Wave::Modal
                           ? 1
                           : std::max(1, l.unison);
    for (int v = 0; v < voices; ++v) {
      const float spread = voices > 1 ? (static_cast<float>(v) / (voices - 1) - 0.5f) * 2 : 0.0f;
      mVoices.push_back({voices > 1 ? mRng.uniform() : 0.0f,
                         std::pow(2.0f, (l.detuneCents + spread * l.unisonCents) / 1200.0f)});
    }
    for (size_t k = 0; k < l.modes.size(); ++k) {
      const double phase = kTwoPi * mRng.uniform() * 0.25;  // a struck bar rings from near zero
      mModeState.push_back({std::cos(phase), std::sin(phase)});
    }
    mModeRot.resize(l.modes.size());
    mModeGain.resize(l.modes.size());
    mNextImpulse = 0;
    for (size_t i = 0; i < l.filters.size(); ++i) mFilters.emplace_back();
    updateFilters(0);
    for (const Resonance& r : l.resonators) {
      Svf f;
      f.set(FilterType::Bandpass, r.freq * l.formantShift, r.freq / r.bandwidth, 0, mRate);
      mResonators.push_back(f);
      mResonatorGains.push_back(std::pow(10.0f, r.gainDb / 20));
    }
  }

  void render(std::vector<float>& out) {
    const float len = instanceLength(mL, mIn);
    const auto n = static_cast<size_t>(std::ceil(len * mRate));
    out.assign(n, 0.0f);
    const float drive = mL.drive > 0 ? 1 + mL.drive : 0;
    const float driveNorm = drive > 0 ? 1 / std::tanh(drive) : 1;
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / mRate;
      if ((i & 31) == 0) {
        updateFilters(t);
        updateVowels(t);
      }
      float x = source(t);
      if (!mL.vowels.empty()) {
        float y = 0;
        for (int k = 0; k < kFormants; ++k) y += mFormants[k].process(x) * mFormantGains[k];
        x = y;
      }
      if (!mResonators.empty()) {
        float y = 0;
        for (size_t k = 0; k < mResonators.size(); ++k)
          y += mResonators[k].process(x) * mResonatorGains[k];
        x = y;
      }
      // Drive before the filters, as into a speaker: the filters tame what it adds.
      if (drive > 0) x = std::tanh(drive * x) * driveNorm;
      for (Svf& f : mFilters) x = f.process(x);
      float amp = envelopeAt(mL.envelope, t, mIn.held) * mIn.gain * mL.gain;
      if (mL.tremoloRate > 0)
        amp *= 1 - mL.tremoloDepth * 0.5f *
                       (1 - std::cos(static_cast<float>(kTwoPi) * mL.tremoloRate * t));
      if (mIn.loopBed) amp *= bedFade(t);
      out[i] = std::isfinite(x) ? x * amp : 0.0f;
    }
  }

  // Loop beds fade in over the crossfade and out over the same time past the
  // loop's end, which folds onto the fade-in: equal power across the seam.
  float bedXfade = 0, bedLoop = 0;
  float bedFade(float t) const {
    if (bedXfade <= 0) return 1;
    if (t < bedXfade) return std::sin(static_cast<float>(kTwoPi / 4) * t / bedXfade);
    if (t > bedLoop)
      return std::cos(static_cast<float>(kTwoPi / 4) * std::min(1.0f, (t - bedLoop) / bedXfade));
    return 1;
  }

 private:
  struct Osc {
    float phase;
    float ratio;
  };

  float baseFreq(float t) {
    float f = mIn.freq > 0 ? mIn.freq : (!mL.pitch.empty() ? mL.pitch.at(t, true) : mL.freq);
    f *= mIn.pitchScale;
    float semis = 0;
    if (mL.vibratoRate > 0)
      semis += mL.vibratoDepth * std::sin(static_cast<float>(kTwoPi) * mL.vibratoRate * t);
    if (mL.driftRate > 0) semis += mL.driftDepth * mDrift.at(t, mRng);
    return semis != 0 ? f * std::pow(2.0f, semis / 12) : f;
  }

  float oscillator(Osc& o, float f) {
    const float dt = std::min(f / mRate, 0.49f);
    const float p = o.phase;
    float y = 0;
    switch (mL.wave) {
      case Wave::Sine: y = std::sin(static_cast<float>(kTwoPi) * p); break;
      case Wave::Triangle: y = 1 - 4 * std::abs(p - 0.5f); break;
      case Wave::Saw: y = 2 * p - 1 - polyBlep(p, dt); break;
      case Wave::Square:
      case Wave::Pulse: {
        const float w = mL.wave == Wave::Square ? 0.5f : mL.width;
        y = (p < w ? 1.0f : -1.0f) + polyBlep(p, dt) - polyBlep(std::fmod(p + 1 - w, 1.0f), dt);
        y -= 2 * w - 1;  // no offset
        break;
      }
      default: break;
    }
    o.phase += dt;
    if (o.phase >= 1) o.phase -= 1;
    return y;
  }

  // The derivative of a Rosenberg glottal pulse: opening over 40 % of the
  // period, closing over 16 %, closed for the rest. The abrupt closure is
  // band-limited like a saw's edge.
  float glottal(Osc& o, float f) {
    constexpr float kOpen = 0.4f, kClose = 0.16f;
    const float dt = std::min(f * mPeriodJitter / mRate, 0.49f);
    const float p = o.phase;
    constexpr float kPeak = static_cast<float>(kTwoPi / 4) / kClose;
    float y;
    if (p < kOpen) {
      y = 0.5f * static_cast<float>(kTwoPi / 2) / kOpen *
          std::sin(static_cast<float>(kTwoPi / 2) * p / kOpen);
    } else if (p < kOpen + kClose) {
      y = -kPeak * std::sin(static_cast<float>(kTwoPi / 4) * (p - kOpen) / kClose);
    } else {
      y = 0;
    }
    // The jump from -peak back to 0 at the closure.
    float tc = p - (kOpen + kClose);
    if (tc < 0) tc += 1;
    y += kPeak * polyBlep(tc, dt);
    y /= kPeak;
    o.phase += dt;
    if (o.phase >= 1) {
      o.phase -= 1;
      mPeriodJitter = 1 + mL.jitter * mRng.bipolar();
      mPeriodShimmer = 1 - mL.shimmer * mRng.uniform();
    }
    const float breath =
        mL.breath > 0 ? mBreath.next(mRng) * mL.breath * (p < kOpen + kClose ? 1.0f : 0.4f) : 0;
    return y * mPeriodShimmer * (1 - 0.5f * mL.breath) + breath;
  }

  float impulses(float t) {
    while (t >= mNextImpulse) {
      const float r = std::max(0.1f, mL.rate.at(t, false));
      mNextImpulse += (1 + mL.rateJitter * mRng.bipolar()) / r;
      mGrainAmp = 0.5f + 0.5f * mRng.uniform();
      mGrainStart = t;
      if (mL.grain <= 0) return mGrainAmp * (mRng.uniform() < 0.5f ? -1.0f : 1.0f);
    }
    if (mL.grain <= 0) return 0;
    const float age = t - mGrainStart;
    return mGrainAmp * std::exp(-age / mL.grain) * mNoise.next(mRng);
  }

  // Each mode is a damped phasor turned a little every sample: one complex
  // multiply instead of a sine and an exponential. The turn follows the pitch
  // every 32 samples.
  float modal(float t) {
    if ((mModalTick++ & 31) == 0) {
      const double f0 = baseFreq(t);
      for (size_t k = 0; k < mL.modes.size(); ++k) {
        const Mode& m = mL.modes[k];
        const double f = m.ratio * f0;
        const double decay = std::exp(-6.907755 / (m.decay * mRate));  // -60 dB over `decay` s
        const double w = f < 0.45 * mRate ? kTwoPi * f / mRate : 0.0;
        mModeRot[k] = {decay * std::cos(w), decay * std::sin(w)};
        mModeGain[k] = f < 0.45 * mRate ? m.gain : 0.0f;
      }
    }
    double y = 0;
    for (size_t k = 0; k < mL.modes.size(); ++k) {
      auto& [re, im] = mModeState[k];
      const auto [c, sn] = mModeRot[k];
      const double nre = re * c - im * sn;
      im = re * sn + im * c;
      re = nre;
      y += im * mModeGain[k];
    }
    return static_cast<float>(y);
  }

  float source(float t) {
    switch (mL.wave) {
      case Wave::Noise: return mNoise.next(mRng);
      case Wave::Impulses: return impulses(t);
      case Wave::Modal: return modal(t);
      default: break;
    }
    const float f = baseFreq(t);
    float y = 0;
    for (Osc& o : mVoices)
      y += mL.wave == Wave::Glottal ? glottal(o, f * o.ratio) : oscillator(o, f * o.ratio);
    return mVoices.size() > 1 ? y / std::sqrt(static_cast<float>(mVoices.size())) : y;
  }

  void updateFilters(float t) {
    const float len = std::max(instanceLength(mL, mIn), 1e-3f);
    for (size_t i = 0; i < mL.filters.size(); ++i) {
      const Filter& f = mL.filters[i];
      const float freq =
          f.to > 0 ? f.freq * std::pow(f.to / f.freq, std::min(1.0f, t / len)) : f.freq;
      mFilters[i].set(f.type, freq, f.q, f.gainDb, mRate);
    }
  }

  void updateVowels(float t) {
    if (mL.vowels.empty()) return;
    // The two vowels around t, blended linearly.
    size_t j = 0;
    while (j + 1 < mL.vowels.size() && mL.vowels[j + 1].first <= t) ++j;
    const Formant* a = vowelFormants(mL.vowels[j].second);
    const Formant* b = a;
    float mix = 0;
    if (j + 1 < mL.vowels.size()) {
      const float t0 = mL.vowels[j].first, t1 = mL.vowels[j + 1].first;
      b = vowelFormants(mL.vowels[j + 1].second);
      mix = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
    }
    for (int k = 0; k < kFormants; ++k) {
      const float f = (a[k].freq + (b[k].freq - a[k].freq) * mix) * mL.formantShift;
      const float bw = a[k].bandwidth + (b[k].bandwidth - a[k].bandwidth) * mix;
      const float g = a[k].gainDb + (b[k].gainDb - a[k].gainDb) * mix;
      mFormants[k].set(FilterType::Bandpass, f, f / bw, 0, mRate);
      mFormantGains[k] = std::pow(10.0f, g / 20);
    }
  }

  const Layer& mL;
  const Instance& mIn;
  float mRate;
  Rng mRng;
  ColouredNoise mNoise, mBreath;
  Drift mDrift;
  std::vector<Osc> mVoices;
  std::vector<std::pair<double, double>> mModeState, mModeRot;  // phasor, turn per sample
  std::vector<float> mModeGain;
  uint32_t mModalTick = 0;
  std::vector<Svf> mFilters, mResonators;
  std::vector<float> mResonatorGains;
  std::array<Svf, kFormants> mFormants{};
  std::array<float, kFormants> mFormantGains{};
  float mPeriodJitter = 1, mPeriodShimmer = 1;
  float mNextImpulse = 0, mGrainAmp = 0, mGrainStart = 0;
};

std::vector<Instance> instancesOf(const SoundDescription& d, const Layer& l, size_t layerIndex,
                                  int take, float crossfade) {
  std::vector<Instance> out;
  const uint64_t base =
      mixSeed(mixSeed(d.seed, static_cast<uint64_t>(take) + 1), mixSeed(layerIndex + 1, l.seed));
  Rng rng(base);
  const float beat = 60.0f / d.tempo;
  const size_t notes = std::max<size_t>(1, l.notes.size());
  for (size_t ni = 0; ni < notes; ++ni) {
    Instance proto;
    if (!l.notes.empty()) {
      const Note& n = l.notes[ni];
      proto.start = l.start + n.beat * beat;
      proto.held = n.beats * beat;
      proto.freq = n.freq;
      proto.gain = n.velocity;
    } else {
      proto.start = l.start;
      proto.held = l.duration > 0 ? l.duration : d.length - l.start;
      if (d.loop && l.duration <= 0 && l.start == 0 && l.repeat.count == 1 && crossfade > 0) {
        proto.loopBed = true;
        proto.held = d.length + crossfade;
      }
    }
    float offset = 0, interval = l.repeat.every;
    for (int k = 0; k < l.repeat.count; ++k) {
      Instance in = proto;
      in.start = std::max(0.0f, proto.start + offset + l.repeat.jitter * rng.bipolar());
      in.pitchScale =
          std::pow(2.0f, (l.repeat.pitchStep * k + l.repeat.pitchJitter * rng.bipolar()) / 12);
      in.gain *=
          std::pow(10.0f, (l.repeat.gainStep * k + l.repeat.gainJitter * rng.bipolar()) / 20);
      in.seed = rng.next();
      out.push_back(in);
      offset += interval;
      interval *= l.repeat.everyScale;
    }
  }
  return out;
}

}  // namespace

std::vector<float> renderTake(const SoundDescription& d, int take) {
  const int channels = d.stereo ? 2 : 1;
  const auto rate = static_cast<float>(d.sampleRate);
  const auto frames = static_cast<size_t>(std::ceil(d.length * rate));
  const float crossfade =
      d.loop ? (d.crossfade >= 0 ? d.crossfade : std::min(2.0f, d.length * 0.15f)) : 0;
  std::vector<float> mix(frames * channels, 0.0f);
  std::vector<float> tail;  // past the end: folded back into a loop, else dropped
  std::vector<float> buf;

  for (size_t li = 0; li < d.layers.size(); ++li) {
    const Layer& l = d.layers[li];
    const float gl = std::cos(static_cast<float>(kTwoPi / 8) * (l.pan + 1));
    const float gr = std::sin(static_cast<float>(kTwoPi / 8) * (l.pan + 1));
    for (const Instance& in : instancesOf(d, l, li, take, crossfade)) {
      InstanceRenderer r(l, in, d.sampleRate);
      if (in.loopBed) {
        r.bedXfade = crossfade;
        r.bedLoop = d.length;
      }
      r.render(buf);
      const auto startFrame = static_cast<size_t>(std::lround(in.start * rate));
      for (size_t i = 0; i < buf.size(); ++i) {
        const size_t f = startFrame + i;
        if (f >= frames && !d.loop) break;
        const float x = buf[i];
        float* dst;
        if (f < frames) {
          dst = &mix[f * channels];
        } else {
          const size_t tf = f - frames;
          if (tail.size() < (tf + 1) * channels)
            tail.resize((tf + 1) * channels + 4096 * channels, 0.0f);
          dst = &tail[tf * channels];
        }
        if (channels == 1) {
          dst[0] += x;
        } else {
          dst[0] += x * gl;
          dst[1] += x * gr;
        }
      }
    }
  }

  if (d.loop) {
    // What rings past the end comes back at the start (however many times over).
    for (size_t i = 0; i < tail.size(); ++i) mix[i % mix.size()] += tail[i];
  } else {
    // A sound cut at its length fades over its last few milliseconds.
    const size_t fade = std::min(frames, static_cast<size_t>(kFadeOut * rate));
    for (size_t i = 0; i < fade; ++i) {
      const float g = static_cast<float>(i) / static_cast<float>(fade);
      for (int c = 0; c < channels; ++c) mix[(frames - 1 - i) * channels + c] *= g;
    }
  }

  if (d.reverb.on) {
    Reverb rev(d.reverb, d.sampleRate);
    std::vector<float> wet(mix.size());
    // A loop goes through twice and keeps the second pass: its reverb tail
    // wraps round the seam like everything else.
    const int passes = d.loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (size_t f = 0; f < frames; ++f) {
        const float l = mix[f * channels];
        const float r = channels == 2 ? mix[f * channels + 1] : l;
        float ol, orr;
        rev.process(l, r, ol, orr);
        if (channels == 1) {
          wet[f] = 0.5f * (ol + orr);
        } else {
          wet[f * 2] = ol;
          wet[f * 2 + 1] = orr;
        }
      }
    }
    if (!d.loop) {
      const size_t fade = std::min(frames, static_cast<size_t>(0.02f * rate));
      for (size_t i = 0; i < fade; ++i)
        for (int c = 0; c < channels; ++c)
          wet[(frames - 1 - i) * channels + c] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    mix.swap(wet);
  }
  return mix;
}

RenderedSound render(const SoundDescription& d) {
  RenderedSound out;
  out.channels = d.stereo ? 2 : 1;
  out.sampleRate = d.sampleRate;
  std::vector<std::vector<float>> takes;
  float peak = 0;
  for (int t = 0; t < d.takes; ++t) {
    takes.push_back(renderTake(d, t));
    for (float x : takes.back()) peak = std::max(peak, std::abs(x));
  }
  // One gain for every take, so they keep their differences in loudness.
  const float target = std::pow(10.0f, d.peakDb / 20);
  const float gain = peak > 1e-9f ? target / peak : 0.0f;
  Rng dither(mixSeed(d.seed, 0xd17e));
  for (const auto& take : takes) {
    std::vector<int16_t> pcm(take.size());
    for (size_t i = 0; i < take.size(); ++i) {
      // Triangular dither of one step keeps quiet tails from turning into grit.
      const float v = take[i] * gain * 32767.0f + (dither.uniform() - dither.uniform());
      pcm[i] = static_cast<int16_t>(std::clamp(std::lround(v), -32767l, 32767l));
    }
    out.takes.push_back(std::move(pcm));
  }
  return out;
}

}  // namespace engine::audio::synth
