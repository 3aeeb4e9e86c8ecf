#include "engine/audio/audio_device.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/output.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {

namespace {
constexpr float kInaudible = 1e-4f;  // -80 dB: not worth a mixer channel
constexpr float kKeepBonus =
    1.25f;  // a mixed voice keeps its channel against a slightly louder one
}  // namespace

std::string_view captionDirectionName(CaptionDirection d) {
  switch (d) {
    case CaptionDirection::Ahead: return "ahead";
    case CaptionDirection::Right: return "right";
    case CaptionDirection::Behind: return "behind";
    case CaptionDirection::Left: return "left";
    case CaptionDirection::Around: break;
  }
  return "around";
}

AudioDevice::AudioDevice(const AudioDeviceOptions& options)
    : mVoices(std::clamp(options.voices, 1, 255)) {
  if (options.silent) {
    useSilent("no sound device asked for (--headless or --mute)");
    return;
  }
  std::string error;
  mOutput = openOpenAlOutput(mVoices, error);
  if (!mOutput) {
    useSilent("no sound device: " + error);
    return;
  }
  mBackend = AudioBackend::OpenAL;
  mBackendName = mOutput->name();
  logf("Audio: {} with {} voices", mBackendName, mOutput->voiceLimit());
}

// Defaulted here because the header only forward-declares AudioOutput, and unique_ptr needs the
// complete type to delete it.
AudioDevice::~AudioDevice() = default;

// Also called from render() after a device loss: assigning mOutput destroys the old output, and
// the voice budget stays mVoices.
void AudioDevice::useSilent(std::string reason) {
  mOutput = makeSilentOutput(mVoices);
  mBackend = AudioBackend::Silent;
  mBackendName = mOutput->name();
  mSilentReason = std::move(reason);
  logf("Audio: silent backend ({}); sounds keep their timing", mSilentReason);
}

AudioDevice& AudioDevice::install(Runtime& runtime, const AudioDeviceOptions& options) {
  assert(!runtime.findModule<AudioDevice>() &&
         "AudioDevice::install: the runtime has its device already; install it once at start-up");
  auto device = std::make_shared<AudioDevice>(options);
  runtime.addModule(device);
  runtime.services().provide<AudioDevice>(device);
  return *device;
}

int AudioDevice::voiceLimit() const { return mOutput->voiceLimit(); }

void AudioDevice::setMasterVolume(float volume) {
  // The finite test comes first because std::clamp would let a NaN through.
  mMasterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioDevice::setGroupVolume(AudioGroup group, float volume) {
  // The modulo keeps an out-of-range enum value inside the array.
  mGroupVolume[static_cast<size_t>(group) % kAudioGroupCount] =
      std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioDevice::setCaptionsEnabled(bool on) {
  mCaptionsOn = on;
  if (!on) {
    // Forgetting the states means that switching captions back on does not bring up old ones.
    mCaptionStates.clear();
    mCaptions.clear();
  }
}

void AudioDevice::render(Runtime& runtime) {
  const float dt = runtime.clock().unscaledDeltaTime();
  mFrames.clear();
  runtime.world().forEachScene([&](Scene& s) {
    if (auto* sys = s.findSystem<AudioSystem>()) sys->collect(mFrames);
  });

  // Who gets a mixer channel: the most important, then the loudest; a voice
  // already mixed keeps its channel against one only slightly louder, so two
  // close voices do not trade places every frame.
  mMixed.clear();
  for (const VoiceFrame& f : mFrames)
    if (f.voice->gain > kInaudible) mMixed.push_back(f);
  // With the 1.25 bonus, a mixed voice at gain 0.40 weighs 0.50, so an unmixed one at 0.45 of
  // equal priority does not displace it.
  auto weight = [](const VoiceFrame& f) {
    return f.voice->gain * (f.voice->mixed ? kKeepBonus : 1.0f);
  };
  const auto limit = static_cast<size_t>(mOutput->voiceLimit());
  auto better = [&](const VoiceFrame& a, const VoiceFrame& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    const float wa = weight(a), wb = weight(b);
    if (wa != wb) return wa > wb;
    return a.voice->id < b.voice->id;  // the older sound first: a stable order
  };
  // Counted before the cut, for the virtualised figure: 40 audible voices with a limit of 32 give
  // 8. Voices at or below kInaudible are left out of it.
  const size_t audible = mMixed.size();
  if (mMixed.size() > limit) {
    // Only moves the best `limit` voices to the front, in no particular order; the sort below then
    // orders just the survivors.
    std::nth_element(mMixed.begin(), mMixed.begin() + static_cast<std::ptrdiff_t>(limit),
                     mMixed.end(), better);
    mMixed.resize(limit);
  }
  std::sort(mMixed.begin(), mMixed.end(), better);
  // Must come after the sort, since weight() reads the flags of the previous frame. Clearing
  // through mFrames also reaches voices that were cut or have become inaudible.
  for (const VoiceFrame& f : mFrames) f.voice->mixed = false;
  for (const VoiceFrame& f : mMixed) f.voice->mixed = true;

  mOutput->update(mMixed, mMasterVolume);
  mStats.playing = static_cast<int>(mFrames.size());
  mStats.mixed = static_cast<int>(mMixed.size());
  mStats.virtualised = static_cast<int>(audible - mMixed.size());
  mStats.streamed = mOutput->streamed();

  mConnectionCheck += dt;
  // Asked about once a second of unscaled time. After the switch mBackend is Silent, so the test
  // stops and the device is not reopened here.
  if (mBackend == AudioBackend::OpenAL && mConnectionCheck >= 1.0) {
    mConnectionCheck = 0;
    if (!mOutput->connected()) {
      warnf("Audio: the sound device was lost; going on without sound");
      useSilent("the sound device was lost");
    }
  }
  if (mCaptionsOn) updateCaptions(dt);
}

// Keeps one state per caption text, so several voices with the same text share one caption, taken
// from the loudest. A text not heard this frame ages until it passes kCaptionLinger.
void AudioDevice::updateCaptions(float dt) {
  for (auto& [text, st] : mCaptionStates) st.heard = false;
  for (const VoiceFrame& f : mFrames) {
    // A held voice does not refresh its caption, which therefore fades out like that of a finished
    // sound.
    if (f.held) continue;
    const Voice& v = *f.voice;
    const std::string& text = f.caption && !f.caption->empty() ? *f.caption : v.clip->caption();
    // The master volume counts towards the threshold but not towards the stored gain: at the
    // default minimum of 0.05, a gain of 0.08 with master 0.5 gives 0.04 and no caption.
    if (text.empty() || v.gain * mMasterVolume < mCaptionMinGain) continue;
    CaptionState& st = mCaptionStates[text];
    if (st.heard && st.caption.gain >= v.gain) continue;  // a louder one already speaks for it
    st.heard = true;
    Caption& c = st.caption;
    c.text = text;
    c.gain = v.gain;
    c.age = 0;
    c.distance = glm::length(v.relative);
    // Almost at the listener the offset has no meaningful direction, so such a sound is "around".
    c.positional = f.spatialBlend >= 0.5f && c.distance > 1e-3f;
    if (c.positional) {
      const Vec3 r = v.relative;
      // With x right and z ahead, 0 degrees is ahead and 90 is right: (2, 0, 1) gives about 63,
      // Right, and (1, 0, -2) about 153, Behind.
      c.azimuth = std::atan2(r.x, r.z) * kRadToDeg;
      c.elevation = std::atan2(r.y, std::sqrt(r.x * r.x + r.z * r.z)) * kRadToDeg;
      const float a = c.azimuth;
      c.direction = a >= -45 && a <= 45   ? CaptionDirection::Ahead
                    : a > 45 && a < 135   ? CaptionDirection::Right
                    : a < -45 && a > -135 ? CaptionDirection::Left
                                          : CaptionDirection::Behind;
    } else {
      c.azimuth = c.elevation = 0;
      c.direction = CaptionDirection::Around;
    }
  }
  mCaptions.clear();
  for (auto it = mCaptionStates.begin(); it != mCaptionStates.end();) {
    CaptionState& st = it->second;
    if (!st.heard) st.caption.age += dt;
    if (st.caption.age > kCaptionLinger) {
      it = mCaptionStates.erase(it);
      continue;
    }
    mCaptions.push_back(st.caption);
    ++it;
  }
  // Captions heard now have age 0 and come first, by gain. The text breaks the last ties, as the
  // unordered map's own order is arbitrary.
  std::sort(mCaptions.begin(), mCaptions.end(), [](const Caption& a, const Caption& b) {
    if (a.age != b.age) return a.age < b.age;
    if (a.gain != b.gain) return a.gain > b.gain;
    return a.text < b.text;
  });
}

}  // namespace engine::audio
