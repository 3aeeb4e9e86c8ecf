/*
 * Rebuilds the Text on its own object from the audio device's captions on each update. The string
 * starts empty, so switching captions off clears the line instead of leaving old words standing.
 */
#include "game/settings/captions_line.hpp"

#include <algorithm>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

void CaptionsLine::update() {
  auto* text = object().getComponent<ui::Text>();
  if (!text) return;
  const auto* audio = ctx().services.get<audio::AudioDevice>();
  std::string out;
  if (audio && audio->captionsEnabled()) {
    int shown = 0;
    for (const audio::Caption& c : audio->captions()) {
      // A lines value of 0 or less still shows one caption.
      if (shown >= std::max(1, lines)) break;
      if (!out.empty()) out += '\n';
      out += c.text;
      if (c.positional && c.direction != audio::CaptionDirection::Around)
        out += " " + std::string(audio::captionDirectionName(c.direction));
      ++shown;
    }
  }
  text->text = std::move(out);
}

void CaptionsLine::bind(ClassBuilder<CaptionsLine>& b) { b.field("lines", &CaptionsLine::lines); }
GH_REGISTER_COMPONENT(CaptionsLine);

}  // namespace game
