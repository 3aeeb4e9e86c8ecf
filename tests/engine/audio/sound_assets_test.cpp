// The game's sounds: every description under assets/sounds loads through the
// asset library, renders to what it says, and can be captioned. Loading
// through the disk cache gives the same clip, and a damaged cache file is
// rendered again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ranges>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/sound_loader.hpp"
#include "engine/audio/synth/sound_description.hpp"
#include "engine/core/log.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;
using namespace engine::audio;
namespace fs = std::filesystem;

// Loads sounds in two ways: by name through the AssetLibrary, as a game would, and straight from
// description text with soundFromDescription. The library tests compare the shipped sounds with
// their own descriptions and check the errors for bad names and bad files. The cache tests point
// the sound cache at a temporary folder, make the same sound more than once and compare the clips
// sample by sample. They also follow when a clip holds its samples and when it reads them back
// from the file.
class SoundAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.setRoot(testsupport::projectRoot() + "/assets");
    // The cache folder is not a member of the fixture, so a test that stops at a failed ASSERT
    // leaves its own folder set. Setting it here gives the next test a known start.
    setSoundCacheDir("");
  }
  AssetLibrary assets;
};

TEST_F(SoundAssets, EveryDescriptionLoadsAndIsAudible) {
  const fs::path dir = fs::path(testsupport::projectRoot()) / "assets" / "sounds";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".toml") continue;
    ++count;
    const std::string name = "sounds/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    AssetLoad load = assets.load(AudioClip::kKind, name);
    ASSERT_TRUE(load.asset) << load.error;
    auto clip = std::dynamic_pointer_cast<AudioClip>(load.asset);
    ASSERT_TRUE(clip);

    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsed a second time, apart from the library, so the expected length, takes and peak come
    // from the description and not from the clip under test.
    synth::SoundDescription d;
    std::string error;
    ASSERT_TRUE(synth::parseSoundDescription(text, name, d, error)) << error;
    // A part of a frame counts as a whole one: 0.5001 s at 44100 Hz is 22054.41, so 22055 frames.
    EXPECT_EQ(clip->frames(), static_cast<size_t>(std::ceil(d.length * d.sampleRate)));
    EXPECT_EQ(clip->takeCount(), static_cast<size_t>(d.takes));
    // Normalised to its peak: the loudest take reaches it.
    int peak = 0;
    for (size_t t = 0; t < clip->takeCount(); ++t)
      for (int16_t s : clip->samples(t)) peak = std::max(peak, std::abs(int(s)));
    // With peakDb = -6 the target is 32767 * 0.501 = about 16422, give or take 40 sample steps.
    EXPECT_NEAR(peak, 32767 * std::pow(10.0, d.peakDb / 20), 40);
    // Sounds of the world say what they are; interface sounds need no caption.
    const bool interface =
        name.find("/ui_") != std::string::npos || name == "sounds/level_complete";
    // Works both ways: a world sound without a caption fails, and so does an interface sound that
    // has one.
    EXPECT_EQ(clip->caption().empty(), interface) << "caption \"" << clip->caption() << "\"";
  }
  // Without a lower bound, an empty folder would pass with nothing checked.
  EXPECT_GE(count, 30);
}

TEST_F(SoundAssets, NamesOutsideTheAssetFolderAreRefused) {
  // The message has to be about the path itself, unlike the second load below, whose name is
  // allowed but matches no sound.
  AssetLoad load = assets.load(AudioClip::kKind, "../CMakeLists.txt");
  EXPECT_FALSE(load.asset);
  EXPECT_NE(load.error.find("expected a path inside the asset folder"), std::string::npos)
      << load.error;
  load = assets.load(AudioClip::kKind, "sounds/no_such_sound");
  EXPECT_FALSE(load.asset);
  EXPECT_NE(load.error.find("sounds/no_such_sound"), std::string::npos) << load.error;
}

TEST_F(SoundAssets, DiskCacheGivesTheSameClipAndSurvivesDamage) {
  testsupport::TempDir tmp;
  setSoundCacheDir(tmp.path());
  const std::string toml =
      "caption = \"[hum]\"\nlength = 0.2\ntakes = 2\n[[layer]]\nwave = \"saw\"\nfreq = 220\n";
  std::string error;
  auto first = soundFromDescription(toml, "hum.toml", error);
  ASSERT_TRUE(first) << error;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(tmp.path())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u) << "one cache file, no temporary left";

  // Same text and name as the first call, so the file that call left behind can serve this one.
  auto cached = soundFromDescription(toml, "hum.toml", error);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->caption(), "[hum]");
  ASSERT_EQ(cached->takeCount(), 2u);
  for (size_t t = 0; t < 2; ++t)
    EXPECT_TRUE(
        std::equal(first->samples(t).begin(), first->samples(t).end(), cached->samples(t).begin()));

  fs::resize_file(files[0], fs::file_size(files[0]) / 2);  // damaged: read short
  auto again = soundFromDescription(toml, "hum.toml", error);
  ASSERT_TRUE(again);
  // The size check that follows counts mono 16-bit samples. At 44100 Hz, 0.2 s is 8820 frames, so
  // 40 + 5 + 2 * 2 * 8820 = 35325 bytes.
  EXPECT_EQ(again->frames(), first->frames());
  // A 40-byte header, the caption, two takes of 16-bit samples.
  EXPECT_EQ(fs::file_size(files[0]), 40 + 5 + 2 * 2 * first->frames()) << "written again whole";
  setSoundCacheDir("");
}

TEST_F(SoundAssets, CachedClipsHoldNoSamplesUntilAskedAndGiveTheSameBack) {
  const std::string toml =
      "length = 0.2\ntakes = 2\nstereo = true\n[[layer]]\nwave = \"noise\"\nfreq = 300\n";
  std::string error;
  auto kept = soundFromDescription(toml, "hiss.toml", error);  // no cache: samples kept
  ASSERT_TRUE(kept) << error;
  kept->releaseSamples();
  EXPECT_TRUE(kept->samplesResident()) << "nothing to read them back from";
  // Asking for samples() brings released samples back into the clip, so a residency check has to
  // come before a call to this. It also relies on the noise wave rendering the same samples each
  // time for one description.
  auto same = [&](const AudioClip& c) {
    for (size_t t = 0; t < 2; ++t)
      if (!std::ranges::equal(c.samples(t), kept->samples(t))) return false;
    return true;
  };

  testsupport::TempDir tmp;
  setSoundCacheDir(tmp.path());
  LogCapture log;
  auto rendered = soundFromDescription(toml, "hiss.toml", error);
  auto cached = soundFromDescription(toml, "hiss.toml", error);
  ASSERT_TRUE(rendered && cached) << error;
  for (const auto& clip : {rendered, cached}) {
    EXPECT_FALSE(clip->samplesResident());
    EXPECT_EQ(clip->frames(), kept->frames());
    EXPECT_EQ(clip->takeCount(), 2u);
    EXPECT_TRUE(same(*clip));
    EXPECT_TRUE(clip->samplesResident());
  }
  // The file gone since: rendered again, the same.
  fs::remove_all(tmp.path());
  // The loop above left the samples in memory. Unless they are dropped first, the comparison would
  // never need the deleted file.
  cached->releaseSamples();
  EXPECT_TRUE(same(*cached));
  for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warn) << line.text;
  setSoundCacheDir("");
}

TEST_F(SoundAssets, CachedClipsReadPiecesOfATakeFromTheirFile) {
  // What the mixer streams a long sound from: any run of frames of any take,
  // read from the cache file without the clip holding its samples.
  const std::string toml =
      "length = 0.3\ntakes = 2\nstereo = true\ncaption = \"[hiss]\"\n[[layer]]\n"
      "wave = \"noise\"\nfreq = 300\n";
  std::string error;
  auto kept = soundFromDescription(toml, "hiss.toml", error);
  ASSERT_TRUE(kept) << error;
  EXPECT_FALSE(kept->canReadFrames()) << "nothing to read pieces from";
  testsupport::TempDir tmp;
  setSoundCacheDir(tmp.path());
  // The first pass finds an empty folder and the second finds the file, and both must give a clip
  // that can read pieces.
  for (int pass = 0; pass < 2; ++pass) {  // rendered into the file, then read from it
    auto clip = soundFromDescription(toml, "hiss.toml", error);
    ASSERT_TRUE(clip && clip->canReadFrames()) << error;
    for (size_t take = 0; take < 2; ++take) {
      std::vector<int16_t> piece(2 * 1000);
      ASSERT_TRUE(clip->readFrames(take, 500, piece));
      // readFrames counts in frames but subspan in samples. The clip is stereo, so frame 500
      // starts at sample 1000 and 1000 frames are 2000 samples.
      EXPECT_TRUE(std::ranges::equal(piece, kept->samples(take).subspan(2 * 500, 2 * 1000)));
    }
    EXPECT_FALSE(clip->samplesResident());
    std::vector<int16_t> past(2 * 10);
    // Asks for 10 frames with 5 left: the read is refused, not cut short.
    EXPECT_FALSE(clip->readFrames(0, clip->frames() - 5, past)) << "past the end";
    EXPECT_FALSE(clip->readFrames(2, 0, past)) << "no such take";
  }
  setSoundCacheDir("");
}

TEST_F(SoundAssets, WavFilesLoadThroughTheLibraryToo) {
  testsupport::TempDir tmp;
  assets.setRoot(tmp.path());
  fs::create_directories(tmp.path() + "/sounds");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load below.
  std::ofstream(tmp.path() + "/sounds/bad.wav") << "not a wav";
  AssetLoad load = assets.load(AudioClip::kKind, "sounds/bad.wav");
  EXPECT_FALSE(load.asset);
  EXPECT_NE(load.error.find("bad.wav: expected a RIFF/WAVE file"), std::string::npos) << load.error;
}

}  // namespace
