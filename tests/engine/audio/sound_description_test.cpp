// Bad sound descriptions are refused at load, naming the file and the key.
#include <gtest/gtest.h>

#include "engine/audio/synth/sound_description.hpp"

namespace {

using namespace engine::audio::synth;

// Feeds TOML text to parseSoundDescription and checks both outcomes: the message for a refused
// description and the fields of an accepted one. The refusals are a table of BadCase rows run
// through one parameterised test, each row pairing a small faulty text with a piece of the
// expected message. A single larger description then covers what the parser fills in, and the last
// test checks the note names it accepts for pitches. No audio device or runtime is needed.
struct BadCase {
  const char* name;
  const char* toml;
  const char* error;  // expected text of the message, after "bad.toml: "
};
// Lets googletest show the row's name in a failure in place of the three pointers.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadDescription : public ::testing::TestWithParam<BadCase> {};

constexpr const char* kLayer = "\n[[layer]]\nwave = \"noise\"\n";

// Dotted keys past what a data file may nest.
std::string tooDeep() {
  std::string t = "length = 1\n[a";
  for (int i = 0; i < 150; ++i) t += ".a";
  return t + "]\nx = 1\n";
}
// Kept as a named string because BadCase stores bare pointers: the table holds this one's c_str()
// until the tests run, and a temporary would be gone by then.
const std::string kTooDeep = tooDeep();

TEST_P(BadDescription, IsRefusedWithFileAndKey) {
  const BadCase& c = GetParam();
  SoundDescription d;
  std::string error;
  EXPECT_FALSE(parseSoundDescription(c.toml, "bad.toml", d, error));
  // rfind with position 0 can match only at the start, so this is a "starts with" test. The next
  // check accepts its text anywhere, which lets a row give just the telling part of a message.
  EXPECT_EQ(error.rfind("bad.toml:", 0), 0u) << error;
  EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
}

// Indices in the expected paths count from 0: layer[1].env is in the second [[layer]], and
// vowels[0][1] is the second item of the first pair. Lines and columns count from 1, so the stray
// "=" in "length = = 1" is at column 10. The nan row expects its own message because nan compares
// false with both ends of a range. In "too_many_instances" the product is what breaks the limit: 9
// * 512 = 4608, over 4096. The function at the end turns row names into test names, so they must
// be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDescription,
    ::testing::Values(
        BadCase{"syntax", "length = = 1", "bad.toml: line 1, column 10: not valid TOML: "},
        BadCase{"no_length", "[[layer]]\nwave = \"noise\"", "length: every sound needs its length"},
        BadCase{"no_layer", "length = 1", "layer: a sound needs at least one [[layer]]"},
        BadCase{"unknown_top_key", "length = 1\nlenght = 2\n[[layer]]\nwave = \"noise\"",
                "lenght: unknown key (expected one of:"},
        BadCase{"unknown_layer_key", "length = 1\n[[layer]]\nwave = \"noise\"\nfreqq = 3",
                "layer[0].freqq: unknown key"},
        BadCase{"unknown_filter_key",
                "length = 1\n[[layer]]\nwave = \"noise\"\nfilter = { freq = 100, kind = 2 }",
                "layer[0].filter.kind: unknown key"},
        BadCase{"second_layer_key",
                "length = 1\n[[layer]]\nwave = \"noise\"\n[[layer]]\nwave = \"noise\"\nenv = 3",
                "layer[1].env: expected a list"},
        BadCase{"nan", "length = nan\n[[layer]]\nwave = \"noise\"",
                "length: expected a finite number, got nan"},
        BadCase{"inf_gain", "length = 1\n[[layer]]\nwave = \"noise\"\ngain = inf",
                "layer[0].gain: expected a finite number"},
        BadCase{"absurd_length", "length = 1e9\n[[layer]]\nwave = \"noise\"",
                "length: expected a number from 0.001 to 120"},
        BadCase{"negative_length", "length = -2\n[[layer]]\nwave = \"noise\"",
                "length: expected a number from"},
        BadCase{"zero_length", "length = 0\n[[layer]]\nwave = \"noise\"",
                "length: expected a number from"},
        BadCase{"length_is_text", "length = \"long\"\n[[layer]]\nwave = \"noise\"",
                "length: expected a number, got \"long\""},
        BadCase{"too_many_takes", "length = 1\ntakes = 9\n[[layer]]\nwave = \"noise\"",
                "takes: expected an integer from 1 to 8, got 9"},
        BadCase{"rate_absurd", "length = 1\nsample_rate = 1000000\n[[layer]]\nwave = \"noise\"",
                "sample_rate: expected an integer from 8000 to 96000"},
        BadCase{"unknown_wave", "length = 1\n[[layer]]\nwave = \"sawtooth\"",
                "layer[0].wave: expected sine, triangle"},
        BadCase{"osc_without_pitch", "length = 1\n[[layer]]\nwave = \"saw\"",
                "layer[0]: wave \"saw\" needs freq"},
        BadCase{"modal_without_modes", "length = 1\n[[layer]]\nwave = \"modal\"",
                "layer[0]: wave \"modal\" needs modes"},
        BadCase{"impulses_without_rate", "length = 1\n[[layer]]\nwave = \"impulses\"",
                "needs a rate"},
        BadCase{"bad_note", "length = 1\n[[layer]]\nwave = \"sine\"\nnote = \"H4\"",
                "layer[0].note: expected a note name"},
        BadCase{"bad_vowel", "length = 1\n[[layer]]\nwave = \"noise\"\nvowels = [[0, \"y\"]]",
                "layer[0].vowels[0][1]: expected a vowel"},
        BadCase{"start_past_end", "length = 1\n[[layer]]\nwave = \"noise\"\nstart = 1.5",
                "layer[0].start: expected a time inside the sound's 1 s"},
        BadCase{"pitch_not_pairs", "length = 1\n[[layer]]\nwave = \"sine\"\npitch = [440, 220]",
                "layer[0].pitch[0]: expected a [time, value] pair"},
        BadCase{"pitch_backwards",
                "length = 1\n[[layer]]\nwave = \"sine\"\npitch = [[0.5, 440], [0.1, 220]]",
                "layer[0].pitch[1]: expected times in increasing order"},
        BadCase{"filter_without_freq",
                "length = 1\n[[layer]]\nwave = \"noise\"\nfilter = { type = \"lowpass\" }",
                "layer[0].filter.freq: a filter needs its frequency"},
        BadCase{"filter_q_zero",
                "length = 1\n[[layer]]\nwave = \"noise\"\nfilter = { freq = 100, q = 0 }",
                "layer[0].filter.q: expected a number from 0.1 to 50"},
        BadCase{"too_many_instances",
                "length = 1\n[[layer]]\nwave = \"sine\"\nnotes = [[0, \"A4\", 1], [1, \"A4\", 1], "
                "[2, \"A4\", 1], [3, \"A4\", 1], [4, \"A4\", 1], [5, \"A4\", 1], [6, \"A4\", 1], "
                "[7, \"A4\", 1], [8, \"A4\", 1]]\nrepeat = { count = 512 }",
                "layer[0]: 9 notes x 512 repeats is more than 4096"},
        BadCase{"both_gains", "length = 1\n[[layer]]\nwave = \"noise\"\ngain = 1\ngain_db = -3",
                "give gain or gain_db"},
        BadCase{"layer_not_table", "length = 1\nlayer = 3",
                "layer: expected [[layer]] tables, got 3"},
        BadCase{"too_deep", kTooDeep.c_str(),
                "bad.toml: line 2: nested deeper than 100 levels of tables, keys and lists"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets many of the optional parts at once, so a key that wrongly got refused would show here and
// not in the table of bad cases. The two layers differ on purpose in how they give pitch: a curve
// of [time, value] points in one, a list of notes in the other, both mixing note names with plain
// numbers in Hz.
TEST(SoundDescription, ReadsEveryPartOfAGoodOne) {
  const char* toml = R"(
caption = "[door]"
length = 2
stereo = true
loop = true
takes = 3
tempo = 90
[reverb]
room = 0.4
[[layer]]
wave = "glottal"
pitch = [[0, "A3"], [1, 300]]
vowels = [[0, "a"], [0.5, "o"]]
envelope = { attack = 0.01, decay = 0.1, sustain = 0.5, release = 0.2 }
repeat = { count = 3, every = 0.2, pitch_step = -1 }
[[layer]]
wave = "modal"
modes = [[1, 0.5, 1], [2.7, 0.2, 0.5]]
notes = [[0, "C5", 1], [1, 880, 0.5, 0.7]]
)";
  SoundDescription d;
  std::string error;
  ASSERT_TRUE(parseSoundDescription(toml, "good.toml", d, error)) << error;
  EXPECT_EQ(d.caption, "[door]");
  EXPECT_TRUE(d.stereo && d.loop && d.reverb.on);
  EXPECT_EQ(d.takes, 3);
  // An ASSERT, since the checks below index into the layers and would read past the end of a
  // shorter list.
  ASSERT_EQ(d.layers.size(), 2u);
  // "A3" is one octave below A4, so 440 / 2 = 220 Hz.
  EXPECT_NEAR(d.layers[0].pitch.points[0].second, 220.0f, 1e-3f);
  EXPECT_EQ(d.layers[0].vowels[1].second, "o");
  EXPECT_EQ(d.layers[0].repeat.count, 3);
  ASSERT_EQ(d.layers[1].notes.size(), 2u);
  // C5 is three semitones above A4: 440 * 2^(3/12) = 523.25 Hz.
  EXPECT_NEAR(d.layers[1].notes[0].freq, 523.2511f, 1e-2f);
  // The optional fourth item of a note is its velocity; the first note leaves it out.
  EXPECT_EQ(d.layers[1].notes[1].velocity, 0.7f);
  EXPECT_EQ(d.layers[1].freq, 1.0f) << "modes without a freq are in Hz";
}

// Names are a capital letter from A to G, an optional # or b, and one octave digit, tuned to A4 =
// 440 Hz in equal steps of 2^(1/12).
TEST(SoundDescription, NoteNames) {
  float hz = 0;
  ASSERT_TRUE(noteFrequency("A4", hz));
  EXPECT_FLOAT_EQ(hz, 440.0f);
  ASSERT_TRUE(noteFrequency("A5", hz));
  EXPECT_FLOAT_EQ(hz, 880.0f);
  // Eight semitones below A4: 440 * 2^(-8/12) = 277.18 Hz. Db4 below is the same key by its other
  // name and must give the same pitch.
  ASSERT_TRUE(noteFrequency("C#4", hz));
  EXPECT_NEAR(hz, 277.18f, 0.01f);
  ASSERT_TRUE(noteFrequency("Db4", hz));
  EXPECT_NEAR(hz, 277.18f, 0.01f);
  ASSERT_TRUE(noteFrequency("D1", hz));
  EXPECT_NEAR(hz, 36.71f, 0.01f);
  // In order: nothing at all, no octave, a letter past G, a second digit, a small letter, and a
  // sharp without an octave.
  for (const char* bad : {"", "A", "H4", "A44", "a4", "A#"})
    EXPECT_FALSE(noteFrequency(bad, hz)) << bad;
}

}  // namespace
