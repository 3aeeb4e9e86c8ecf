// Loading sounds: the asset loader of kind "sound" (registered at start-up)
// reads a synthesis description (.toml, rendered to PCM here) or a WAV file
// from the asset folder; scenes name them "sounds/door_creak" (the extension
// may be left out: .toml first, then .wav). Loaded clips are cached by the
// asset library. A bad file is refused with one message naming the file and
// what was expected. Rendered descriptions are kept in a disk cache (keyed by
// the description's text and the renderer's version) so that a scene with
// thirty sounds loads in milliseconds after the first run; a clip the cache
// holds keeps no samples until it is played (AudioClip::releaseSamples). Thread-safe (scene
// loads run on a worker thread).
#pragma once

#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine::audio {

// Where rendered sounds are cached: $XDG_CACHE_HOME/grinhouse/sounds (else
// ~/.cache/grinhouse/sounds) unless set; "" turns the cache off.
void setSoundCacheDir(std::string dir);
std::string soundCacheDir();

// A clip from a file path (not confined to the asset folder: tools, tests).
AssetRef<AudioClip> loadSoundFile(const std::string& path, std::string& error);
// A clip from description text; `name` stands for the file in errors.
AssetRef<AudioClip> soundFromDescription(std::string_view toml, std::string_view name,
                                         std::string& error);

}  // namespace engine::audio
