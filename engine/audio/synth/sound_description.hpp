// Sound descriptions: the game's sounds are not recordings but small recipes
// (assets/sounds/*.toml) rendered to PCM when loaded — layers of oscillators,
// noise, glottal pulses through vowel formants, impulse trains, struck modes,
// each with its pitch, filters, envelope and repeats, mixed, optionally
// reverberated, made into a seamless loop, and normalised. The format is
// documented in assets/sounds/README.md; this is its parsed form.
//
// parseSoundDescription refuses unknown keys, wrong types, non-finite numbers
// and values out of range, naming the file and the key. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::data {
struct Errors;
}

namespace engine::audio::synth {

enum class Wave : uint8_t { Sine, Triangle, Saw, Square, Pulse, Noise, Glottal, Impulses, Modal };
enum class NoiseColour : uint8_t { White, Pink, Brown };
enum class FilterType : uint8_t { Lowpass, Highpass, Bandpass, Notch, Peak };

// A value over time: (seconds from the layer's start, value) points, held
// before the first and after the last. Pitch points interpolate
// exponentially, everything else linearly.
struct Curve {
  std::vector<std::pair<float, float>> points;
  bool empty() const { return points.empty(); }
  float at(float t, bool exponential) const;
};

struct Filter {
  FilterType type = FilterType::Lowpass;
  float freq = 1000;  // Hz at the start
  float to = 0;       // Hz at the end of the layer (0: no sweep)
  float q = 0.707f;
  float gainDb = 0;  // peak filter only
};

struct Envelope {
  bool adsr = false;  // attack/decay/sustain/release; else the breakpoints (or short fades)
  float attack = 0.002f, hold = 0, decay = 0, sustain = 1, release = 0.005f;
  Curve points;  // (time, level 0..1), linear
};

struct Resonance {
  float freq, bandwidth, gainDb;
};
struct Mode {
  float ratio, decay,
      gain;  // frequency x the layer's freq (Hz when it has none), T60 seconds, gain
};

struct Repeat {
  int count = 1;
  float every = 0.1f;     // seconds between repeats
  float everyScale = 1;   // each interval is the last one times this
  float jitter = 0;       // seconds of random shift per repeat
  float pitchStep = 0;    // semitones per repeat
  float pitchJitter = 0;  // random semitones per repeat
  float gainStep = 0;     // dB per repeat
  float gainJitter = 0;   // random dB per repeat
};

struct Note {
  float beat = 0, beats = 1, velocity = 1;
  float freq = 440;
};

struct Layer {
  Wave wave = Wave::Sine;
  NoiseColour noise = NoiseColour::White;
  float start = 0;
  float duration = -1;  // seconds; <0: to the end of the sound
  float gain = 1;
  float pan = 0;  // -1 left .. 1 right (stereo sounds)
  uint32_t seed = 0;

  float freq = 0;                           // Hz (0: none given)
  Curve pitch;                              // Hz over time, instead of freq
  float vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  float driftRate = 0, driftDepth = 0;      // random wander: Hz, semitones
  float detuneCents = 0;
  int unison = 1;
  float unisonCents = 0;
  float width = 0.5f;    // pulse
  float jitter = 0;      // glottal: random pitch per period (fraction)
  float shimmer = 0;     // glottal: random amplitude per period (fraction)
  float breath = 0;      // glottal: aspiration noise, 0..1
  float rateJitter = 0;  // impulses: random fraction of each interval
  float grain = 0;       // impulses: seconds each impulse rings (0: one-sample clicks)
  Curve rate;            // impulses per second over time

  std::vector<std::pair<float, std::string>> vowels;  // (time, "a"/"e"/"i"/"o"/"u")
  float formantShift = 1;
  std::vector<Resonance> resonators;
  std::vector<Mode> modes;

  std::vector<Filter> filters;
  Envelope envelope;
  float tremoloRate = 0, tremoloDepth = 0;
  float drive = 0;  // tanh saturation, 0..20
  Repeat repeat;
  std::vector<Note> notes;
};

struct ReverbSettings {
  bool on = false;
  float room = 0.5f, damping = 0.5f, mix = 0.2f, predelay = 0.0f;
};

struct SoundDescription {
  std::string caption;
  float length = 1;  // seconds
  int sampleRate = 44100;
  bool stereo = false;
  bool loop = false;
  float crossfade = -1;  // loops: seconds of crossfade of layers that span the loop (<0: automatic)
  int takes = 1;
  uint32_t seed = 1;
  float peakDb = -1;
  float tempo = 120;
  ReverbSettings reverb;
  std::vector<Layer> layers;
};

inline constexpr float kMaxSoundSeconds = 120;
inline constexpr int kMaxTakes = 8;
inline constexpr int kMaxLayers = 64;
inline constexpr int kMaxInstances = 4096;  // notes x repeats of one layer

// Parses TOML text; `file` names the source in errors. On failure returns
// false with the refusal in `errors`, shaped as the JSON data files' are
// (engine/core/data_file.hpp): "file: key.path: what was expected", or
// "file: line 3, column 7: not valid TOML: ..." for text that is not TOML.
bool parseSoundDescription(std::string_view text, std::string_view file, SoundDescription& out,
                           data::Errors& errors);
// The same, with the refusal as its text.
bool parseSoundDescription(std::string_view text, std::string_view file, SoundDescription& out,
                           std::string& error);

// "A4" -> 440, "C#5", "Eb3"; false when not a note name.
bool noteFrequency(std::string_view name, float& hz);

}  // namespace engine::audio::synth
