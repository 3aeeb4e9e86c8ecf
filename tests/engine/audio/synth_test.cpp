// The renderer: exact lengths, pitch, envelopes, formants, loops, takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/synth/sound_description.hpp"
#include "engine/audio/synth/synth.hpp"

namespace {

using namespace engine::audio::synth;

SoundDescription parse(const std::string& toml) {
  SoundDescription d;
  std::string error;
  EXPECT_TRUE(parseSoundDescription(toml, "test.toml", d, error)) << error;
  return d;
}

// Power of one frequency over a span (Goertzel).
double power(const std::vector<float>& x, size_t from, size_t to, double hz, double rate) {
  const double w = 2 * std::cos(2 * 3.141592653589793 * hz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to; ++i) {
    const double s = x[i] + w * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - w * s1 * s2;
}

double peakIn(const std::vector<float>& x, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to && i < x.size(); ++i)
    p = std::max(p, static_cast<double>(std::abs(x[i])));
  return p;
}

TEST(Synth, LengthIsExactAndTakesDifferButRepeat) {
  const auto d =
      parse("length = 0.25\nsample_rate = 22050\ntakes = 3\n[[layer]]\nwave = \"noise\"\n");
  const RenderedSound a = render(d), b = render(d);
  ASSERT_EQ(a.takes.size(), 3u);
  for (const auto& t : a.takes) EXPECT_EQ(t.size(), 5513u) << "ceil(0.25 x 22050)";
  EXPECT_NE(a.takes[0], a.takes[1]) << "each take has its own random sequence";
  EXPECT_EQ(a.takes, b.takes) << "the same description renders the same samples";
}

TEST(Synth, SineHasItsPitchAndThePeakIsNormalised) {
  const auto d = parse("length = 1\npeak_db = -6\n[[layer]]\nwave = \"sine\"\nfreq = 440\n");
  const RenderedSound r = render(d);
  const auto& s = r.takes[0];
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 880, 2) << "two zero crossings per period";
  const int peak = *std::max_element(s.begin(), s.end());
  EXPECT_NEAR(peak, 32767 * std::pow(10.0, -6.0 / 20), 2.0) << "-6 dBFS";
}

TEST(Synth, EnvelopeShapesTheLevelOverTime) {
  // Attack 0.1 s to 1, decay 0.1 s to 0.5, held to 0.5 s, released over 0.2 s.
  const auto d = parse(R"(length = 1
sample_rate = 8000
[[layer]]
wave = "sine"
freq = 200
duration = 0.5
envelope = { attack = 0.1, decay = 0.1, sustain = 0.5, release = 0.2 }
)");
  const std::vector<float> x = renderTake(d, 0);
  auto at = [&](double t0, double t1) { return peakIn(x, size_t(t0 * 8000), size_t(t1 * 8000)); };
  EXPECT_NEAR(at(0.0, 0.02), 0.2, 0.02) << "a fifth of the way up at 0.02 s";
  EXPECT_NEAR(at(0.09, 0.11), 1.0, 0.02) << "top of the attack";
  EXPECT_NEAR(at(0.3, 0.5), 0.5, 0.01) << "sustain";
  EXPECT_LT(at(0.6, 0.65), 0.1) << "released";
  EXPECT_EQ(at(0.71, 1.0), 0.0) << "silent after the release";
}

TEST(Synth, RepeatsPlaceEachInstanceAtItsTime) {
  const auto d = parse(R"(length = 1
sample_rate = 8000
[[layer]]
wave = "sine"
freq = 500
duration = 0.05
repeat = { count = 4, every = 0.25, gain_step = -6 }
)");
  const std::vector<float> x = renderTake(d, 0);
  for (int k = 0; k < 4; ++k) {
    const size_t at = static_cast<size_t>(k * 0.25 * 8000);
    EXPECT_NEAR(peakIn(x, at, at + 400), std::pow(10.0, -6.0 * k / 20), 0.03) << "repeat " << k;
    EXPECT_EQ(peakIn(x, at + 420, at + 2000), 0.0) << "silence after repeat " << k;
  }
}

TEST(Synth, VowelsPutTheirFormantsInTheVoice) {
  // "a" has F1 650 Hz, F2 1080 Hz; "i" has F1 290 Hz, F2 1870 Hz: the voice
  // through "i" holds far more near 1870 Hz against 650 Hz than through "a".
  auto ratio = [](const char* vowel) {
    const auto d =
        parse(std::string("length = 0.5\n[[layer]]\nwave = \"glottal\"\nfreq = 110\nvowels = \"") +
              vowel + "\"\n");
    const std::vector<float> x = renderTake(d, 0);
    return power(x, 2000, 20000, 1870, 44100) / power(x, 2000, 20000, 660, 44100);
  };
  EXPECT_GT(ratio("i"), 20 * ratio("a"));
}

TEST(Synth, LoopWrapsItsTailAndHasNoSeam) {
  // Notes ring past the end and a bed spans the loop: folded back, the last
  // sample leads into the first without a jump larger than inside the loop.
  const auto d = parse(R"(length = 2
loop = true
sample_rate = 22050
[[layer]]
wave = "saw"
freq = 100
filter = { type = "lowpass", freq = 800 }
[[layer]]
wave = "sine"
notes = [[3, "A4", 1.5]]
envelope = { attack = 0.01, decay = 0.0, sustain = 1.0, release = 0.5 }
[reverb]
room = 0.5
)");
  const std::vector<float> x = renderTake(d, 0);
  ASSERT_EQ(x.size(), 44100u);
  float inside = 0;
  for (size_t i = 1; i < x.size(); ++i) inside = std::max(inside, std::abs(x[i] - x[i - 1]));
  EXPECT_LE(std::abs(x.front() - x.back()), inside);
  // The note at beat 3 (1.5 s at 120 a minute) is held 0.75 s and released
  // over 0.5 s: it ends 0.75 s past the loop's end, so it is heard at the start
  // of the loop and not from 0.8 s on (the bed's harmonics are 400 and 500 Hz).
  EXPECT_GT(power(x, 0, 11025, 440, 22050), 100 * power(x, 17640, 30870, 440, 22050));
}

TEST(Synth, OneShotEndsInSilence) {
  const auto d = parse("length = 0.3\n[[layer]]\nwave = \"saw\"\nfreq = 300\n");
  const RenderedSound r = render(d);
  EXPECT_LE(std::abs(r.takes[0].back()), 2) << "faded out over its last milliseconds";
  EXPECT_LE(std::abs(r.takes[0].front()), 2) << "faded in";
}

TEST(Synth, StereoPanPutsALayerOnOneSide) {
  const auto d =
      parse("length = 0.5\nstereo = true\n[[layer]]\nwave = \"sine\"\nfreq = 300\npan = 1\n");
  const std::vector<float> x = renderTake(d, 0);
  double l = 0, r = 0;
  for (size_t i = 0; i + 1 < x.size(); i += 2) l += x[i] * x[i], r += x[i + 1] * x[i + 1];
  EXPECT_LT(l, 1e-6 * r);
}

}  // namespace
