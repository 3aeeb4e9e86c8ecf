/*
 * Turns a sound file into a playable clip, keeping rendered descriptions in a disk cache. A WAV is
 * decoded directly; a TOML description is parsed, then looked up by a hash of its text and the
 * render version, and rendered only on a miss. Once a cache file holds the clip, the clip drops
 * its samples and gets two callbacks: one reads pieces for streaming, the other restores whole
 * takes. The cache folder is shared state behind a mutex, and cache failures cost only time or
 * memory, not the sound.
 */
#include "engine/audio/sound_loader.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "engine/audio/synth/synth.hpp"
#include "engine/audio/wav.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {

namespace {

constexpr size_t kMaxDescriptionBytes = 1 << 20;  // a description is a page of text, not a megabyte

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Cache -------------------------------------------------------------------------

std::mutex gCacheMutex;
// Tells a folder deliberately set to empty, which turns the cache off, from one not chosen yet.
bool gCacheDirSet = false;
std::string gCacheDir;

// XDG_CACHE_HOME wins over HOME, and an empty variable counts as unset. With neither, the empty
// result means no caching.
std::string defaultCacheDir() {
  namespace fs = std::filesystem;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
    return (fs::path(x) / "grinhouse" / "sounds").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".cache" / "grinhouse" / "sounds").string();
  return {};
}

// 64-bit FNV-1a. Passing an earlier result as h continues that hash, so several strings can be
// chained into one key.
uint64_t fnv1a(std::string_view text, uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

constexpr char kMagic[8] = {'G', 'H', 'S', 'O', 'U', 'N', 'D', '1'};

// Written and read as raw bytes, so the field order and sizes are the file format: 40 bytes,
// followed by the caption and then each take's 16-bit samples. The explicit pad fills the struct
// to a multiple of 8 with no hidden padding.
struct CacheHeader {
  char magic[8];
  uint32_t version, channels, rate, takes;
  uint64_t frames;
  uint32_t captionBytes, pad;
};

struct CachedSound {
  CacheHeader header{};
  std::string caption;
  std::vector<std::vector<int16_t>> takes;
};

// Opens at the end to learn the size, then checks everything before allocating. A false result can
// leave out partly filled, so callers discard it.
bool readCacheFile(const std::string& path, CachedSound& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const auto size = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  CacheHeader& h = out.header;
  if (size < sizeof h || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  // These bounds come before the size arithmetic and the allocations below, so a damaged header
  // can neither overflow the products nor ask for huge buffers. A file from another render version
  // also fails here.
  const bool sane = std::memcmp(h.magic, kMagic, 8) == 0 && h.version == synth::kRenderVersion &&
                    (h.channels == 1 || h.channels == 2) && h.rate >= 8000 && h.rate <= 96000 &&
                    h.takes >= 1 && h.takes <= static_cast<uint32_t>(synth::kMaxTakes) &&
                    h.frames <= static_cast<uint64_t>(synth::kMaxSoundSeconds * h.rate) + 1 &&
                    h.captionBytes <= 1000;
  if (!sane) return false;
  const uint64_t samples = h.frames * h.channels;
  // The size must match exactly: one mono take of 48000 frames with a 10-byte caption needs 40 +
  // 10 + 96000 = 96050 bytes. Truncated files are rejected here.
  if (size != sizeof h + h.captionBytes + samples * h.takes * 2) return false;
  out.caption.assign(h.captionBytes, '\0');
  in.read(out.caption.data(), h.captionBytes);
  out.takes.assign(h.takes, std::vector<int16_t>(samples));
  for (auto& t : out.takes)
    in.read(reinterpret_cast<char*>(t.data()), static_cast<std::streamsize>(samples * 2));
  // A failed read leaves the stream in a failed state, so this one check covers the caption and
  // all takes.
  return static_cast<bool>(in);
}

AssetRef<AudioClip> readCache(const std::string& path) {
  CachedSound c;
  if (!readCacheFile(path, c)) return nullptr;
  auto clip = AudioClip::fromTakes(std::move(c.takes), static_cast<int>(c.header.channels),
                                   static_cast<int>(c.header.rate));
  clip->setCaption(std::move(c.caption));
  return clip;
}

// True when the file now holds the clip.
bool writeCache(const std::string& path, const AudioClip& clip) {
  namespace fs = std::filesystem;
  // An error creating the folder is not checked here; opening the file below then fails and
  // reports it.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Written aside and renamed: a reader never sees half a file.
  const std::string tmp = fmt::format("{}.{}.{}.tmp", path, getpid(),
                                      std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    // The process and thread in the name keep two writers of the same sound from sharing one
    // temporary file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;  // a read-only cache only costs time
    CacheHeader h{};
    std::memcpy(h.magic, kMagic, 8);
    h.version = synth::kRenderVersion;
    h.channels = static_cast<uint32_t>(clip.channels());
    h.rate = static_cast<uint32_t>(clip.sampleRate());
    h.takes = static_cast<uint32_t>(clip.takeCount());
    h.frames = clip.frames();
    h.captionBytes = static_cast<uint32_t>(clip.caption().size());
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(clip.caption().data(), static_cast<std::streamsize>(clip.caption().size()));
    for (size_t t = 0; t < clip.takeCount(); ++t)
      out.write(reinterpret_cast<const char*>(clip.samples(t).data()),
                static_cast<std::streamsize>(clip.samples(t).size_bytes()));
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  // Runs after the block above has closed the stream, so the data is flushed before the file takes
  // its final name.
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Pieces of a take straight from the cache file, which stays open while the
// clip lives (a long sound is read a quarter second at a time as it plays).
// A file that no longer has the clip's layout reads nothing.
AudioClip::ReadFrames framesReader(const AudioClip& clip, const std::string& path) {
  // Held through a shared_ptr, so copies of the callback use one handle, closed when the last copy
  // goes.
  struct File {
    std::FILE* f = nullptr;
    bool tried = false;
    ~File() {
      if (f) std::fclose(f);
    }
  };
  const auto channels = static_cast<size_t>(clip.channels());
  const size_t frames = clip.frames(), takes = clip.takeCount();
  // The samples begin after the header and caption, so the clip's caption must already be the one
  // stored in the file.
  const size_t start = sizeof(CacheHeader) + clip.caption().size();
  return [file = std::make_shared<File>(), path, channels, frames, takes, start](
             size_t take, size_t first, std::span<int16_t> out) {
    if (!file->tried) {
      // The file is opened on the first read only, and a failure is remembered: later reads return
      // false without touching the disk again.
      file->tried = true;
      std::error_code ec;
      if (std::filesystem::file_size(path, ec) == start + frames * channels * takes * 2 && !ec)
        file->f = std::fopen(path.c_str(), "rb");
    }
    if (!file->f) return false;
    // Takes lie one after another. For stereo takes of 1000 frames, frame 100 of take 1 is (1000 +
    // 100) * 2 * 2 = 4400 bytes past start.
    const size_t at = start + (take * frames + first) * channels * 2;
    // A short read counts as failure, so the caller never takes a partly filled piece for a whole
    // one.
    return std::fseek(file->f, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(out.data(), 2, out.size(), file->f) == out.size();
  };
}

// The cache file holds the clip: it drops its samples until they are played
// (read back then, or rendered again should the file have gone).
void readBackFrom(AudioClip& clip, std::string path, synth::SoundDescription d) {
  // Both callbacks are in place before releaseSamples, since afterwards they are the clip's only
  // way back to its sound.
  clip.setReadFrames(framesReader(clip, path));
  clip.setReload([path = std::move(path), d = std::move(d)](auto& takes) {
    CachedSound c;
    if (readCacheFile(path, c)) {
      takes = std::move(c.takes);
      return true;
    }
    // The description is kept for this case: rendering needs no file, so the reload still succeeds
    // when the cache is gone.
    takes = synth::render(d).takes;
    return true;
  });
  clip.releaseSamples();
}

// The asset loader --------------------------------------------------------------

AssetLoad loadAsset(AssetLibrary& lib, std::string_view path) {
  std::string full = lib.resolve(path);
  if (full.empty())
    return {nullptr,
            "sound \"" + std::string(path) + "\": expected a path inside the asset folder"};
  if (!endsWith(full, ".toml") && !endsWith(full, ".wav")) {
    // Without an extension the description is tried first, so it wins over a WAV of the same name.
    if (std::filesystem::exists(full + ".toml"))
      full += ".toml";
    else if (std::filesystem::exists(full + ".wav"))
      full += ".wav";
    else
      return {nullptr, "sound \"" + std::string(path) + "\": no such sound (looked for " +
                           std::string(path) + ".toml and .wav)"};
  }
  std::string error;
  AssetRef<AudioClip> clip = loadSoundFile(full, error);
  if (!clip) return {nullptr, error};
  return {clip, {}};
}

// Registers the loader as a side effect of initializing this constant, so the library can load
// clips by kind without calling this code by name.
const bool kRegistered = [] {
  AssetLibrary::registerKind(std::string(AudioClip::kKind), loadAsset);
  return true;
}();

}  // namespace

// Affects later lookups only; clips already read from the cache keep their old path. An empty
// folder turns the cache off.
void setSoundCacheDir(std::string dir) {
  std::lock_guard lock(gCacheMutex);
  gCacheDir = std::move(dir);
  gCacheDirSet = true;
}

// The default is worked out on first use and then kept, so later changes to the environment have
// no effect. Returns a copy, as another thread may replace the string.
std::string soundCacheDir() {
  std::lock_guard lock(gCacheMutex);
  if (!gCacheDirSet) {
    gCacheDir = defaultCacheDir();
    gCacheDirSet = true;
  }
  return gCacheDir;
}

AssetRef<AudioClip> soundFromDescription(std::string_view toml, std::string_view name,
                                         std::string& error) {
  synth::SoundDescription d;
  if (!synth::parseSoundDescription(toml, name, d, error)) return nullptr;
  const std::string dir = soundCacheDir();
  std::string cached;
  if (!dir.empty()) {
    // The version seeds the hash of the text, so a change to either leads to a new file. The name
    // is left out: identical descriptions share one cache file.
    const uint64_t key = fnv1a(toml, fnv1a(fmt::format("v{}", synth::kRenderVersion)));
    cached = (std::filesystem::path(dir) / fmt::format("{:016x}.pcm", key)).string();
    if (AssetRef<AudioClip> clip = readCache(cached)) {
      // Moving d is fine here because this branch returns; on a miss it is still whole for the
      // render below.
      readBackFrom(*clip, cached, std::move(d));
      return clip;
    }
  }
  synth::RenderedSound r = synth::render(d);
  auto clip = AudioClip::fromTakes(std::move(r.takes), r.channels, r.sampleRate);
  // Set before writing, because the caption goes into the cache file and its length fixes where
  // the samples start.
  clip->setCaption(d.caption);
  // If the write fails, or there is no cache, the clip simply keeps its samples in memory.
  if (!cached.empty() && writeCache(cached, *clip)) readBackFrom(*clip, cached, std::move(d));
  return clip;
}

AssetRef<AudioClip> loadSoundFile(const std::string& path, std::string& error) {
  (void)kRegistered;
  if (endsWith(path, ".wav")) {
    WavData w;
    if (!readWavFile(path, w, error)) {
      error = path + ": " + error;
      return nullptr;
    }
    return AudioClip::fromSamples(std::move(w.samples), w.channels, w.sampleRate);
  }
  if (!endsWith(path, ".toml")) {
    error = path + ": expected a sound description (.toml) or a WAV file (.wav)";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Exactly 1048576 bytes still passes; one more is refused before parsing.
  if (text.str().size() > kMaxDescriptionBytes) {
    error = path + ": expected a description of at most 1 MiB";
    return nullptr;
  }
  return soundFromDescription(text.str(), path, error);
}

}  // namespace engine::audio
