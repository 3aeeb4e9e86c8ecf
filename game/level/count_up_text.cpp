/*
 * Follows the number in the source text, reading it again on each update, and moves this object's
 * own text toward it. onEnable() resets the count and runs one update() at once, so the text is
 * right before the next frame. A changed target restarts the timing from the number now shown,
 * whether it went up or down. Numbers reach the text through write(), which keeps mShown equal to
 * it.
 */
#include "game/level/count_up_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kTickEvery = 0.06f;  // seconds: a rattle, not a buzz

// The whole string must be a plain integer: "250" gives 250, while "", "1,000" and "250 gems" give
// nullopt.
std::optional<int64_t> number(const std::string& s) {
  int64_t v = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Quick at first, settling on the amount.
float easeOut(float t) { return 1 - (1 - t) * (1 - t); }
}  // namespace

void countUpText::write(int64_t v) {
  mShown = v;
  if (auto* own = object().getComponent<ui::Text>()) own->text = std::to_string(v);
}

void countUpText::onEnable() {
  const std::optional<int64_t> now = source ? number(source->text) : std::nullopt;
  const int64_t start = fromZero || !now ? 0 : *now;
  mFrom = mTarget = start;
  // Negative elapsed time is the delay: 0.5 starts at -0.5, and counting begins once it reaches 0.
  mElapsed = -std::max(0.0f, delay);
  // Starts full so that the first change can tick without waiting.
  mSinceTick = kTickEvery;
  write(start);
  update();
  // Behaviours' start-ups write their amounts before the first frame's update.
  mFirstFrame = true;
}

void countUpText::update() {
  if (!source) return;
  const std::optional<int64_t> target = number(source->text);
  if (!target) {
    if (auto* own = object().getComponent<ui::Text>()) own->text = source->text;
    return;
  }
  if (mFirstFrame && !countFirst) {
    mFirstFrame = false;
    mFrom = mTarget = *target;
    write(*target);
    return;
  }
  mFirstFrame = false;
  if (*target != mTarget) {
    mFrom = mShown;
    mTarget = *target;
    // Drops the progress of the old count but keeps what is left of the delay.
    mElapsed = std::min(mElapsed, 0.0f);
  }
  if (mShown == mTarget) return;
  const float dt = time().unscaledDeltaTime();
  mElapsed += dt;
  mSinceTick += dt;
  if (mElapsed < 0) return;
  // A duration of 0 or less jumps to the target. From 0 to 100 over 0.8 s, 0.4 s gives t = 0.5,
  // eased to 0.75, so 75 is shown.
  const float t = duration > 0 ? std::min(1.0f, mElapsed / duration) : 1.0f;
  const int64_t v = t >= 1 ? mTarget
                           : mFrom + static_cast<int64_t>(std::llround(
                                         static_cast<double>(mTarget - mFrom) * easeOut(t)));
  // Small amounts keep the same rounded value for several frames; those frames neither rewrite the
  // text nor tick.
  if (v == mShown) return;
  write(v);
  if (sounds && tick && mSinceTick >= kTickEvery) {
    sounds->playOneShot(tick);
    mSinceTick = 0;
  }
}

void countUpText::bind(ClassBuilder<countUpText>& b) {
  b.field("source", &countUpText::source)
      .field("duration", &countUpText::duration)
      .field("delay", &countUpText::delay)
      .field("fromZero", &countUpText::fromZero)
      .field("countFirst", &countUpText::countFirst)
      .field("sounds", &countUpText::sounds)
      .field("tick", &countUpText::tick);
}
GH_REGISTER_COMPONENT(countUpText);

}  // namespace game
