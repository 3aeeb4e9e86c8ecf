// countUpText: a reward counter. It shows the number another text holds (the
// level controller writes the amount there), counting up to it in real time
// — from 0 each time it is shown, from what it showed when the amount grows —
// with a tick as it goes. A source that holds no number is shown as it is.
#pragma once

#include "engine/core/core.hpp"

namespace engine::ui {
class Text;
}
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio

namespace game {

class countUpText : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Text> source;
  float duration = 0.8f;  // seconds of real time for a whole count
  float delay = 0;        // seconds before the first count starts
  bool fromZero = true;
  // False: the amount the source holds at its first frame is shown at once
  // (a balance written at start-up); only later changes count.
  bool countFirst = true;
  engine::Ref<engine::audio::AudioSource> sounds;
  engine::AssetRef<engine::audio::AudioClip> tick;

  void onEnable() override;
  void update() override;
  // The number shown now.
  int64_t shown() const { return mShown; }

  static void bind(engine::ClassBuilder<countUpText>& b);

 private:
  void write(int64_t v);
  int64_t mFrom = 0, mTarget = 0, mShown = 0;
  float mElapsed = 0, mSinceTick = 0;
  bool mFirstFrame = true;
};

}  // namespace game
