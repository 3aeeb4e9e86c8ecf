// WAV files: reading the ones users drop in (PCM 8/16/24/32-bit or 32-bit
// float, mono or stereo, any rate from 8 to 192 kHz, at most ten minutes),
// and writing 16-bit PCM (rendered sounds, to listen to them). Every size in
// a file is checked against the file before it is used; a file that is not
// one of these is refused with what was expected. Thread-safe (no state).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio {

struct WavData {
  int channels = 0;
  int sampleRate = 0;
  std::vector<int16_t> samples;  // interleaved, 16-bit
};

// The error says what was wrong ("expected mono or stereo, got 6 channels").
bool readWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);
bool readWavFile(const std::string& path, WavData& out, std::string& error);

std::vector<uint8_t> encodeWav(std::span<const int16_t> interleaved, int channels, int sampleRate);
bool writeWavFile(const std::string& path, std::span<const int16_t> interleaved, int channels,
                  int sampleRate, std::string& error);

}  // namespace engine::audio
