/*
 * Parses RIFF/WAVE bytes into interleaved 16-bit samples, and encodes such samples as a PCM file.
 * readWavFile loads the whole file and passes it to readWav, which walks the chunks, checks the
 * format fields and only then fills `out`, so a refused file leaves `out` as it was. writeWavFile
 * puts the bytes of encodeWav on disk. The functions that can fail return false and put the reason
 * in `error`.
 */
#include "engine/audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "engine/audio/audio_clip.hpp"

namespace engine::audio {

namespace {

// Assembled byte by byte, lowest first as WAV stores them, so neither the alignment of `p` nor the
// host's byte order matters.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool tag(const uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr size_t kMaxFileBytes = size_t{1} << 30;  // 1 GiB: ten minutes of anything we accept fits

// The clamp keeps the result within int16_t: 1.0 gives 32767, -1.0 gives -32767, and anything
// beyond lands on those. A NaN would pass through the clamp, so callers replace it first.
int16_t toI16(double v) {
  v = std::clamp(v, -1.0, 1.0) * 32767.0;
  return static_cast<int16_t>(std::lround(v));
}

}  // namespace

bool readWav(std::span<const uint8_t> bytes, WavData& out, std::string& error) {
  const uint8_t* b = bytes.data();
  const size_t size = bytes.size();
  // The size test comes first because the tags are read at offsets 0 and 8.
  if (size < 12 || !tag(b, "RIFF") || !tag(b + 8, "WAVE")) {
    error = "expected a RIFF/WAVE file";
    return false;
  }
  bool haveFmt = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataBytes = 0;
  size_t pos = 12;
  // A chunk header takes 8 bytes; a shorter tail is ignored.
  while (pos + 8 <= size) {
    const uint8_t* chunk = b + pos;
    const uint32_t len = u32(chunk + 4);
    // The loop condition ensures that the subtraction cannot wrap. After this check the whole
    // chunk body lies within the buffer.
    if (len > size - pos - 8) {
      error =
          fmt::format("chunk \"{}\" says {} bytes but the file has {} left",
                      std::string(reinterpret_cast<const char*>(chunk), 4), len, size - pos - 8);
      return false;
    }
    const uint8_t* body = chunk + 8;
    if (tag(chunk, "fmt ")) {
      if (len < 16) {
        error = "expected a format chunk of at least 16 bytes";
        return false;
      }
      format = u16(body);
      channels = u16(body + 2);
      rate = u32(body + 4);
      blockAlign = u16(body + 12);
      bits = u16(body + 14);
      if (format == kExtensible) {
        // The sub-format's first two bytes are the real format; a short
        // extensible header (some writers) is read as integer PCM.
        format = len >= 26 ? u16(body + 24) : kPcm;
      }
      haveFmt = true;
    } else if (tag(chunk, "data")) {
      data = body;
      dataBytes = len;
    }
    // A 5-byte chunk advances 8 + 5 + 1 = 14. If the last chunk lacks its pad byte, pos merely
    // passes the end and the loop stops.
    pos += 8 + static_cast<size_t>(len) + (len & 1u);  // chunks are padded to even sizes
    // The two chunks may come in either order; whatever follows once both are found is not looked
    // at.
    if (data && haveFmt) break;
  }
  if (!haveFmt) {
    error = "no format chunk";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  if (format != kPcm && format != kFloat) {
    error = fmt::format("expected PCM or float samples, got format {}", format);
    return false;
  }
  if (channels != 1 && channels != 2) {
    error = fmt::format("expected mono or stereo, got {} channels", channels);
    return false;
  }
  if (rate < static_cast<uint32_t>(AudioClip::kMinSampleRate) ||
      rate > static_cast<uint32_t>(AudioClip::kMaxSampleRate)) {
    error = fmt::format("expected a sample rate from 8000 to 192000 Hz, got {}", rate);
    return false;
  }
  const bool okBits =
      format == kFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!okBits) {
    error = fmt::format("expected 8, 16, 24 or 32-bit samples (32 for float), got {}-bit", bits);
    return false;
  }
  const size_t bytesPer = bits / 8u;
  // Channels and bits are already known to be nonzero here, so a match also rules out dividing by
  // zero below. 16-bit stereo needs a block size of 4.
  if (blockAlign != bytesPer * channels) {
    error = fmt::format("block size {} does not match {} channels of {} bits", blockAlign, channels,
                        bits);
    return false;
  }
  // Integer division drops an incomplete last frame: 10 data bytes in blocks of 4 give 2 frames.
  const size_t frames = dataBytes / blockAlign;
  if (static_cast<double>(frames) / rate > AudioClip::kMaxSeconds) {
    error = fmt::format("{:.0f} s is longer than the {:.0f} s a clip may last",
                        static_cast<double>(frames) / rate, AudioClip::kMaxSeconds);
    return false;
  }
  if (frames == 0) {
    error = "the data chunk holds no samples";
    return false;
  }
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.samples.resize(frames * channels);
  for (size_t i = 0; i < out.samples.size(); ++i) {
    const uint8_t* p = data + i * bytesPer;
    int16_t s = 0;
    if (format == kFloat) {
      float f;
      std::memcpy(&f, p, 4);
      // NaN and infinities become silence, not full scale.
      s = toI16(std::isfinite(f) ? f : 0.0);
    } else if (bits == 8) {
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      s = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
    } else if (bits == 16) {
      s = static_cast<int16_t>(u16(p));
    } else {
      // The low bytes come first, so the top two start at offset 1 for 24-bit and 2 for 32-bit.
      // The rest is cut off, not rounded.
      s = static_cast<int16_t>(u16(p + bytesPer - 2));  // the top 16 bits
    }
    out.samples[i] = s;
  }
  return true;
}

bool readWavFile(const std::string& path, WavData& out, std::string& error) {
  // Opened at the end so that tellg() gives the size; the seek back to 0 must come before the
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  const std::streamoff len = in.tellg();
  // tellg() gives -1 on failure, which has to be caught before the cast to an unsigned size.
  if (len < 0 || static_cast<uint64_t>(len) > kMaxFileBytes) {
    error = "expected a file smaller than 1 GiB";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), len)) {
    error = "cannot read the file";
    return false;
  }
  return readWav(bytes, out, error);
}

std::vector<uint8_t> encodeWav(std::span<const int16_t> pcm, int channels, int sampleRate) {
  const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  // The header is 12 bytes of RIFF, 24 of format chunk and 8 of data chunk header. The helpers
  // below write through `p` without a bounds check, so a field added to the header must be added
  // to this size too.
  std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
  uint8_t* p = out.data();
  auto tag = [&](const char* t) {
    std::memcpy(p, t, 4);
    p += 4;
  };
  auto p16 = [&](uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
  };
  auto p32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  };
  tag("RIFF");
  // Counts everything after this field: 100 samples make 200 data bytes, so 236 here in a file of
  // 244.
  p32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  p32(16);
  p16(kPcm);
  p16(static_cast<uint16_t>(channels));
  p32(static_cast<uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz stereo gives 176400.
  p32(static_cast<uint32_t>(sampleRate * channels * 2));
  p16(static_cast<uint16_t>(channels * 2));
  p16(16);
  tag("data");
  // Two bytes per sample make this even, so no pad byte follows the data.
  p32(dataBytes);
  for (int16_t s : pcm) p16(static_cast<uint16_t>(s));
  return out;
}

bool writeWavFile(const std::string& path, std::span<const int16_t> pcm, int channels,
                  int sampleRate, std::string& error) {
  const std::vector<uint8_t> bytes = encodeWav(pcm, channels, sampleRate);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f || !f.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace engine::audio
