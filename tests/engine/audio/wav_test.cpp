// WAV files users drop in: what is accepted, and malformed files refused with
// a clear reason (every size checked against the file).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/wav.hpp"

namespace {

using namespace engine::audio;

// The defaults describe a valid 16-bit mono PCM file, so a case lists fields only up to the one it
// breaks. Braces fill the fields by position: {1, 2, 44100, 16, 3} sets blockAlign to 3, so
// reordering the fields would silently change the cases below.
struct Fmt {
  uint16_t format = 1, channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right one
};

// Low byte first, as RIFF stores its numbers, whatever the byte order of the host.
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Takes exactly four characters and no terminator, so a shorter id needs its padding, as in "fmt "
// with the trailing space.
void tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// A file with a fmt chunk and `dataBytes` of data (the data chunk may claim `claimed` bytes).
std::vector<uint8_t> wavFile(Fmt f, uint32_t dataBytes, int64_t claimed = -1, bool withFmt = true,
                             bool withData = true) {
  std::vector<uint8_t> b;
  tag(b, "RIFF");
  // Holds the place of the RIFF size, which is known only once every chunk is written and is
  // filled in at the end.
  put32(b, 0);
  tag(b, "WAVE");
  if (withFmt) {
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, f.format);
    put16(b, f.channels);
    put32(b, f.rate);
    // One frame over all channels, in whole bytes: 2 channels of 16 bits give 2 * 16 / 8 = 4.
    // Twelve-bit mono rounds down to 1.
    const uint16_t align =
        f.blockAlign >= 0 ? uint16_t(f.blockAlign) : uint16_t(f.channels * f.bits / 8);
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
  }
  // The size says 3 but the chunk takes 4 bytes, since RIFF pads odd chunks to an even length
  // without counting the pad. A reader that skipped only 3 would look for the next chunk id one
  // byte early.
  tag(b, "LIST");  // a chunk to skip, odd-sized (padded)
  put32(b, 3);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  if (withData) {
    tag(b, "data");
    // Only the stated size changes with `claimed`; the bytes that follow are still `dataBytes`
    // long. That is how a chunk comes to promise 1 << 30 bytes with 100 left.
    put32(b, claimed >= 0 ? uint32_t(claimed) : dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) b.push_back(uint8_t(i * 37));
  }
  // The RIFF size leaves out the 8 bytes of its own id and size field.
  const uint32_t riff = uint32_t(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

struct BadWav {
  const char* name;
  std::vector<uint8_t> bytes;
  // A part of the expected message, not the whole, so a case can pin just the words that tell its
  // reason from the others.
  const char* error;
};
// googletest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const BadWav& c, std::ostream* os) { *os << c.name; }

class MalformedWav : public ::testing::TestWithParam<BadWav> {};

TEST_P(MalformedWav, IsRefusedWithTheReason) {
  WavData w;
  std::string error;
  EXPECT_FALSE(readWav(GetParam().bytes, w, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << "got: " << error;
}

// Most cases break one thing in an otherwise valid file, so that the reason tested is the one
// reported. "no_samples" has a data chunk of size 0, while "no_data" has no such chunk at all. The
// last case uses 8-bit mono at 8000 Hz because a second is then 8000 bytes, and 8000 * 660 bytes
// last 660 s.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedWav,
    ::testing::Values(
        BadWav{"empty", {}, "expected a RIFF/WAVE file"},
        BadWav{"not_riff",
               {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
               "expected a RIFF/WAVE file"},
        BadWav{"data_longer_than_file", wavFile({}, 100, 1 << 30),
               "chunk \"data\" says 1073741824 bytes but the file has 100 left"},
        BadWav{"no_fmt", wavFile({}, 100, -1, false), "no format chunk"},
        BadWav{"no_data", wavFile({}, 0, -1, true, false), "no data chunk"},
        BadWav{"six_channels", wavFile({1, 6}, 120), "expected mono or stereo, got 6 channels"},
        BadWav{"adpcm", wavFile({2}, 100), "expected PCM or float samples, got format 2"},
        BadWav{"rate_too_low", wavFile({1, 1, 4000}, 100),
               "expected a sample rate from 8000 to 192000 Hz, got 4000"},
        BadWav{"rate_too_high", wavFile({1, 1, 384000}, 100), "got 384000"},
        BadWav{"twelve_bits", wavFile({1, 1, 44100, 12}, 100), "got 12-bit"},
        BadWav{"float_16", wavFile({3, 1, 44100, 16}, 100), "32 for float"},
        BadWav{"block_mismatch", wavFile({1, 2, 44100, 16, 3}, 100),
               "block size 3 does not match 2 channels of 16 bits"},
        BadWav{"no_samples", wavFile({}, 0), "holds no samples"},
        BadWav{"eleven_minutes", wavFile({1, 1, 8000, 8}, 8000 * 660),
               "660 s is longer than the 600 s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wav, RoundTripsSixteenBit) {
  // Interleaved stereo: the eight values are four frames, and both ends of the range come back
  // unchanged.
  const std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32767, 5, -5, 12};
  const std::vector<uint8_t> file = encodeWav(pcm, 2, 22050);
  WavData w;
  std::string error;
  ASSERT_TRUE(readWav(file, w, error)) << error;
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.sampleRate, 22050);
  EXPECT_EQ(w.samples, pcm);
}

TEST(Wav, ConvertsOtherSampleFormatsTo16Bit) {
  struct Case {
    Fmt fmt;
    std::vector<uint8_t> sample;  // one frame, mono
    int16_t expected;
  };
  float half = 0.5f;
  std::vector<uint8_t> f32(4);
  std::memcpy(f32.data(), &half, 4);
  const Case cases[] = {
      {{1, 1, 44100, 8}, {0xC0}, int16_t(64 << 8)},                 // unsigned 8-bit: 192 - 128
      {{1, 1, 44100, 24}, {0x00, 0x34, 0x12}, 0x1234},              // top 16 of 24
      {{1, 1, 44100, 32}, {0x00, 0x00, 0xCE, 0xFF}, int16_t(-50)},  // top 16 of 32
      {{3, 1, 44100, 32}, f32, 16384},                              // 0.5 x 32767, rounded
  };
  for (const Case& c : cases) {
    // With no data the file ends in the data chunk's size field. Cutting those 4 bytes leaves the
    // "data" id last, ready for the real size and sample. The 8-bit and 24-bit samples make
    // odd-sized chunks that end the file without a pad byte, and these must be accepted too.
    std::vector<uint8_t> b = wavFile(c.fmt, 0);
    b.resize(b.size() - 4);  // drop the empty data size
    put32(b, uint32_t(c.sample.size()));
    b.insert(b.end(), c.sample.begin(), c.sample.end());
    WavData w;
    std::string error;
    ASSERT_TRUE(readWav(b, w, error)) << error;
    // Stops the test here if the count is wrong, since the next line indexes the first sample.
    ASSERT_EQ(w.samples.size(), 1u);
    EXPECT_EQ(w.samples[0], c.expected) << c.fmt.bits << "-bit format " << c.fmt.format;
  }
}

}  // namespace
