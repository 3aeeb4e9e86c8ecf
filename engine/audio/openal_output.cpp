// The OpenAL Soft output: a fixed pool of AL sources (the mixer channels),
// one per mixed voice, plus a few kept for fading out voices that end or lose
// their channel (a cut would click). Every clip take is uploaded once, on
// first play, and its buffer freed once the clip is gone — but a long one
// that can be read in pieces (the ambient drone: 24 s of stereo, 4.2 MB) is
// streamed: a second of it queued a quarter at a time, read from its file
// as it plays, so neither the clip nor the mixer holds the whole of it. Distance
// attenuation is ours (the gain a source reports is the gain heard), so
// OpenAL's distance model is off; OpenAL only pans. The only file of the
// engine that includes OpenAL.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/output.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {

namespace {

constexpr int kFadeReserve = 8;       // channels for fading out, beyond the voice budget
constexpr int kFadeFrames = 2;        // frames of a fade before the channel stops
constexpr int kSweepEvery = 120;      // frames between sweeps of the buffer cache
constexpr double kStreamSeconds = 8;  // takes longer than this are streamed
constexpr double kPieceSeconds = 0.25;
constexpr int kPieces = 4;  // queued at once: a second, far more than a frame

// OpenAL's current context is global to the process: one output at a time.
bool gOpen = false;

class OpenAlOutput final : public AudioOutput {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : mDevice(device), mContext(context) {}
  ~OpenAlOutput() override;

  bool init(int voices, std::string& error);
  std::string name() const override { return mName; }
  bool isSilent() const override { return false; }
  int voiceLimit() const override { return mVoiceLimit; }
  void update(std::span<const VoiceFrame> voices, float masterGain) override;
  bool connected() override;
  int streamed() const override;

 private:
  struct Slot {
    ALuint source = 0;
    uint64_t voice = 0;        // the voice it plays; 0: free or fading
    AssetRef<AudioClip> clip;  // keeps the buffer's clip alive while bound
    int fade = 0;              // >0: fading out, frames left
    bool held = false;
    bool seen = false;
    // What the mixer was last told: unchanged values are not sent again
    // (every call takes the mixer's lock).
    float gain = -1, pitch = -1, radius = -1;
    Vec3 position{1e9f};
    int loop = -1;
    // Streamed: the source's queue is fed from the clip, looped by us.
    bool stream = false, streamLoop = false;
    uint32_t take = 0;
    size_t cursor = 0;  // the next frame to queue
    std::array<ALuint, kPieces> pieces{};
  };
  struct Buffers {
    std::weak_ptr<const AudioClip> clip;
    std::vector<ALuint> takes;  // 0: not uploaded yet
  };

  ALuint bufferFor(const AssetRef<AudioClip>& clip, uint32_t take);
  static bool streams(const AudioClip& clip);
  void startStream(Slot& s, const Voice& v, bool loop);
  bool queuePiece(Slot& s, ALuint buffer);
  void refill(Slot& s);
  void unbind(Slot& s);
  void place(Slot& s, const VoiceFrame& f);
  int freeSlot();
  void release(Slot& s);
  void sweepBuffers();
  void checkError(const char* where);

  ALCdevice* mDevice;
  ALCcontext* mContext;
  std::string mName;
  int mVoiceLimit = 0;
  std::vector<Slot> mSlots;
  std::unordered_map<uint64_t, int> mByVoice;
  std::unordered_map<uint64_t, Buffers> mBuffers;  // by clip id
  LPALDEFERUPDATESSOFT mDefer = nullptr;
  LPALPROCESSUPDATESSOFT mProcess = nullptr;
  bool mHasRadius = false, mHasDisconnect = false;
  int mFrame = 0;
  bool mErrorLogged = false, mStreamWarned = false;
  std::vector<int16_t> mPiece;  // one piece read, kept: steady streaming allocates nothing
};

bool OpenAlOutput::init(int voices, std::string& error) {
  mHasDisconnect = alcIsExtensionPresent(mDevice, "ALC_EXT_disconnect") == ALC_TRUE;
  mHasRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
  if (alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE) {
    mDefer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    mProcess = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    if (!mDefer || !mProcess) mDefer = nullptr, mProcess = nullptr;
  }
  alDistanceModel(AL_NONE);
  alDopplerFactor(0);
  alGetError();
  const int wanted = voices + kFadeReserve;
  for (int i = 0; i < wanted; ++i) {
    ALuint src = 0;
    alGenSources(1, &src);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    alSourcef(src, AL_MAX_GAIN, 4);
    mSlots.push_back({src});
  }
  if (mSlots.size() < 2) {
    error = "OpenAL Soft gave no sources";
    return false;
  }
  // Keep the fade reserve out of the budget when the device gave fewer than asked.
  const int total = static_cast<int>(mSlots.size());
  mVoiceLimit = std::max(1, std::min(voices, total - std::min(kFadeReserve, total / 4)));
  const char* spec = alcGetString(mDevice, ALC_DEVICE_SPECIFIER);
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  mName = std::string("OpenAL Soft") + (spec && *spec ? std::string(" \"") + spec + "\"" : "") +
          (drivers && *drivers ? std::string(", driver ") + drivers : "");
  return true;
}

OpenAlOutput::~OpenAlOutput() {
  for (Slot& s : mSlots) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
    if (s.pieces[0]) alDeleteBuffers(kPieces, s.pieces.data());
  }
  for (auto& [id, b] : mBuffers)
    for (ALuint buf : b.takes)
      if (buf) alDeleteBuffers(1, &buf);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(mContext);
  alcCloseDevice(mDevice);
  gOpen = false;
}

void OpenAlOutput::checkError(const char* where) {
  ALenum err = alGetError();
  if (err != AL_NO_ERROR && !mErrorLogged) {
    mErrorLogged = true;  // once: a broken driver would say it every frame
    warnf("Audio: OpenAL error 0x{:x} while {}", err, where);
  }
}

ALuint OpenAlOutput::bufferFor(const AssetRef<AudioClip>& clip, uint32_t take) {
  Buffers& b = mBuffers[clip->id()];
  if (b.takes.empty()) {
    b.clip = clip;
    b.takes.assign(clip->takeCount(), 0);
  }
  if (take >= b.takes.size()) take = 0;
  if (b.takes[take]) return b.takes[take];
  // Every take at once: the clip then drops its own copy of the samples.
  for (ALuint& made : b.takes) {
    if (made) continue;
    const auto samples = clip->samples(static_cast<size_t>(&made - b.takes.data()));
    alGenBuffers(1, &made);
    alBufferData(made, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 samples.data(), static_cast<ALsizei>(samples.size_bytes()), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &made);
      made = 0;
      warnf("Audio: the mixer refused the sound \"{}\" ({} frames); it plays silently",
            clip->path(), clip->frames());
      return 0;
    }
  }
  clip->releaseSamples();
  return b.takes[take];
}

int OpenAlOutput::freeSlot() {
  int fading = -1;
  for (size_t i = 0; i < mSlots.size(); ++i) {
    const Slot& s = mSlots[i];
    if (s.voice == 0 && s.fade == 0) return static_cast<int>(i);
    if (s.voice == 0 && (fading < 0 || s.fade < mSlots[static_cast<size_t>(fading)].fade))
      fading = static_cast<int>(i);
  }
  if (fading >= 0) {  // cut the fade that is nearly done
    Slot& s = mSlots[static_cast<size_t>(fading)];
    unbind(s);
    s.fade = 0;
  }
  return fading;
}

void OpenAlOutput::place(Slot& s, const VoiceFrame& f) {
  const Voice& v = *f.voice;
  if (v.gain != s.gain) alSourcef(s.source, AL_GAIN, s.gain = v.gain);
  if (f.pitch != s.pitch) alSourcef(s.source, AL_PITCH, s.pitch = f.pitch);
  s.streamLoop = f.loop;
  if (int loop = f.loop && !s.stream ? 1 : 0; loop != s.loop) {
    s.loop = loop;
    alSourcei(s.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  const float d = glm::length(v.relative);
  Vec3 pos(0);
  float radius = 0;
  if (f.spatialBlend > 0 && d >= 1e-4f) {
    // Unit distance in the sound's direction; OpenAL is right-handed (-z ahead).
    const Vec3 dir = v.relative / d;
    pos = {dir.x, dir.y, -dir.z};
    // A radius as large as the distance spreads the sound all round: the 2D end of the blend.
    radius = 1 - f.spatialBlend;
  }
  if (pos != s.position) {
    s.position = pos;
    alSource3f(s.source, AL_POSITION, pos.x, pos.y, pos.z);
  }
  if (mHasRadius && radius != s.radius) alSourcef(s.source, AL_SOURCE_RADIUS, s.radius = radius);
}

void OpenAlOutput::release(Slot& s) {
  mByVoice.erase(s.voice);
  s.voice = 0;
  s.fade = kFadeFrames;
  alSourcef(s.source, AL_GAIN, s.gain = 0);  // OpenAL ramps gain changes: a short fade, no click
}

void OpenAlOutput::update(std::span<const VoiceFrame> voices, float masterGain) {
  if (mDefer) mDefer();
  alListenerf(AL_GAIN, masterGain);
  for (Slot& s : mSlots) s.seen = false;

  for (const VoiceFrame& f : voices) {
    const Voice& v = *f.voice;
    auto it = mByVoice.find(v.id);
    if (it != mByVoice.end()) {
      Slot& s = mSlots[static_cast<size_t>(it->second)];
      s.seen = true;
      place(s, f);
      if (s.stream) refill(s);
      if (f.held != s.held) {
        ALint state = 0;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        if (f.held && state == AL_PLAYING) alSourcePause(s.source);
        // A voice whose sound already ended in the mixer is not started again.
        if (!f.held && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(s.source);
        s.held = f.held;
      }
      continue;
    }
    const bool stream = streams(*v.clip);
    const ALuint buf = stream ? 0 : bufferFor(v.clip, v.take);
    if (!stream && !buf) continue;
    const int index = freeSlot();
    if (index < 0) continue;
    Slot& s = mSlots[static_cast<size_t>(index)];
    s.voice = v.id;
    s.clip = v.clip;
    s.seen = true;
    s.held = f.held;
    mByVoice[v.id] = index;
    if (stream) {
      startStream(s, v, f.loop);
    } else {
      s.stream = false;
      alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buf));
    }
    place(s, f);
    // A voice that comes back from being virtual goes on where it is.
    if (!stream && v.position > 0)
      alSourcef(s.source, AL_SEC_OFFSET, static_cast<float>(v.position));
    if (!f.held) alSourcePlay(s.source);
  }

  for (Slot& s : mSlots) {
    if (s.voice != 0 && !s.seen) {
      release(s);
    } else if (s.voice == 0 && s.fade > 0) {
      if (s.stream) refill(s);  // the fade plays on what is queued and more
      if (--s.fade == 0) unbind(s);
    }
  }
  if (mProcess) mProcess();
  checkError("updating the voices");
  if (++mFrame % kSweepEvery == 0) sweepBuffers();
}

bool OpenAlOutput::streams(const AudioClip& clip) {
  return clip.canReadFrames() && !clip.samplesResident() && clip.length() > kStreamSeconds;
}

void OpenAlOutput::startStream(Slot& s, const Voice& v, bool loop) {
  const AudioClip& c = *v.clip;
  s.stream = true;
  s.streamLoop = loop;
  s.take = v.take < c.takeCount() ? v.take : 0;
  // A voice that comes back from being virtual goes on where it is.
  const auto at = static_cast<size_t>(std::max(0.0, v.position) * c.sampleRate());
  s.cursor = loop && c.frames() > 0 ? at % c.frames() : std::min(at, c.frames());
  alSourcei(s.source, AL_LOOPING, AL_FALSE);
  s.loop = 0;
  if (!s.pieces[0]) alGenBuffers(kPieces, s.pieces.data());
  for (ALuint b : s.pieces)
    if (!queuePiece(s, b)) break;
}

// False once a sound that does not loop has all of itself queued.
bool OpenAlOutput::queuePiece(Slot& s, ALuint buffer) {
  const AudioClip& c = *s.clip;
  if (s.cursor >= c.frames()) {
    if (!s.streamLoop || c.frames() == 0) return false;
    s.cursor = 0;
  }
  const auto channels = static_cast<size_t>(c.channels());
  const auto piece = std::max<size_t>(1, static_cast<size_t>(c.sampleRate() * kPieceSeconds));
  const size_t n = std::min(piece, c.frames() - s.cursor);
  if (mPiece.size() < piece * channels) mPiece.resize(piece * channels);
  const std::span<int16_t> out(mPiece.data(), n * channels);
  if (!c.readFrames(s.take, s.cursor, out)) {
    std::fill(out.begin(), out.end(), int16_t{0});
    if (!mStreamWarned)
      warnf("Audio: the sound \"{}\" could not be read as it played; it goes on silently",
            c.path());
    mStreamWarned = true;
  }
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, out.data(),
               static_cast<ALsizei>(out.size_bytes()), c.sampleRate());
  alSourceQueueBuffers(s.source, 1, &buffer);
  s.cursor += n;
  return true;
}

void OpenAlOutput::refill(Slot& s) {
  ALint done = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &done);
  for (; done > 0; --done) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s.source, 1, &buffer);
    queuePiece(s, buffer);  // false: the end is queued; the buffer rests
  }
  // A frame long enough to drain the queue stopped the source: go on.
  ALint state = 0, queued = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_STOPPED && queued > 0 && !s.held) alSourcePlay(s.source);
}

void OpenAlOutput::unbind(Slot& s) {
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);  // a streamed source's queue goes too
  s.clip.reset();
  s.stream = false;
}

int OpenAlOutput::streamed() const {
  return static_cast<int>(std::count_if(mSlots.begin(), mSlots.end(),
                                        [](const Slot& s) { return s.voice && s.stream; }));
}

void OpenAlOutput::sweepBuffers() {
  for (auto it = mBuffers.begin(); it != mBuffers.end();) {
    if (!it->second.clip.expired()) {
      ++it;
      continue;
    }
    for (ALuint buf : it->second.takes)
      if (buf) alDeleteBuffers(1, &buf);
    it = mBuffers.erase(it);
  }
}

bool OpenAlOutput::connected() {
  if (!mHasDisconnect) return true;
  ALCint on = 1;
  alcGetIntegerv(mDevice, ALC_CONNECTED, 1, &on);
  return on != 0;
}

}  // namespace

std::unique_ptr<AudioOutput> openOpenAlOutput(int voices, std::string& error) {
  if (gOpen) {
    error = "another runtime of this process holds the sound device";
    return nullptr;
  }
  ALCdevice* device = nullptr;
  {
    // With no sound card ALSA and OpenAL print a page of reasons.
    LibraryOutputToLog quiet("OpenAL");
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    error = "OpenAL Soft could not open the default device (ALSOFT_DRIVERS=null mixes without one)";
    return nullptr;
  }
  const ALCint attrs[] = {ALC_MONO_SOURCES, voices + kFadeReserve, ALC_STEREO_SOURCES, 8, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    error = "OpenAL Soft could not create a context";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  gOpen = true;
  auto out = std::make_unique<OpenAlOutput>(device, context);
  if (!out->init(voices, error)) return nullptr;  // closes the device again
  return out;
}

}  // namespace engine::audio
