// Captions: what the player would hear, as text with a direction, for players
// who cannot hear the game (accessibility). A clip carries its caption
// ("[glass shatters]"); a source may carry its own ("[footsteps behind you]").
// The device lists the captions of the sounds heard now — and for a short
// while after they end, so a click can still be read. Off by default; the
// settings turn them on (AudioDevice::setCaptionsEnabled).
#pragma once

#include <string>
#include <string_view>

namespace engine::audio {

enum class CaptionDirection : uint8_t { Around, Ahead, Right, Behind, Left };
std::string_view captionDirectionName(CaptionDirection d);  // "around", "ahead", ...

struct Caption {
  std::string text;
  float gain = 0;           // the loudest sound with this text (0..1 and more)
  bool positional = false;  // heard from a place (3D); else everywhere (music, interface)
  float azimuth =
      0;  // degrees from the listener's forward: 0 ahead, +90 right, -90 left, 180 behind
  float elevation = 0;  // degrees above (+) or below (-) the listener's horizon
  float distance = 0;   // metres
  CaptionDirection direction = CaptionDirection::Around;
  float age = 0;  // seconds since last heard (0 while heard)
};

}  // namespace engine::audio
