// soundrender: renders sound descriptions (assets/sounds/*.toml) to WAV files
// so they can be listened to and inspected (sox, spectrograms).
//
//   soundrender OUT_DIR FILE.toml...   one WAV per take: OUT_DIR/name.wav, name.2.wav, ...
//
// Prints each sound's length, takes and render time; exits 1 if any file is
// refused (with the reason).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/sound_loader.hpp"
#include "engine/audio/wav.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: soundrender OUT_DIR FILE.toml...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  fs::create_directories(out);
  engine::audio::setSoundCacheDir("");  // always render: this is for listening to changes
  int failed = 0;
  double total = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    auto clip = engine::audio::loadSoundFile(path, error);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    total += ms;
    if (!clip) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++failed;
      continue;
    }
    const std::string stem = fs::path(path).stem().string();
    for (size_t take = 0; take < clip->takeCount(); ++take) {
      const std::string name =
          take == 0 ? stem + ".wav" : stem + "." + std::to_string(take + 1) + ".wav";
      if (!engine::audio::writeWavFile((out / name).string(), clip->samples(take), clip->channels(),
                                       clip->sampleRate(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        ++failed;
      }
    }
    std::printf("%-28s %6.2f s  %s  %zu take(s)  %7.1f ms  \"%s\"\n", stem.c_str(), clip->length(),
                clip->channels() == 2 ? "stereo" : "mono  ", clip->takeCount(), ms,
                clip->caption().c_str());
  }
  std::printf("total render %.1f ms\n", total);
  return failed ? 1 : 0;
}
