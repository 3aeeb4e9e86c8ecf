/*
 * Steps a tile through a list of app icons on a timer and opens the address paired with the icon
 * on show when the tile is clicked. onEnable settles the address list, the interval and the
 * starting index, then starts the timer routine, which moves `index` on and calls showIcon. The
 * click handler reads that same `index`, so a click acts on whichever icon is up at that moment.
 */
#include "game/menu/cross_promotion.hpp"

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kMinDelay = 0.5f;  // a shorter interval would flicker
}

void crossPromotion::onEnable() {
  links = linksAndroid.empty() ? outboundLinks(config(ctx())).promotedApps : linksAndroid;
  // The finite test is needed beside the comparison: NaN compares false with any number and would
  // pass `delay < kMinDelay`.
  if (!std::isfinite(delay) || delay < kMinDelay) {
    warnf("{}: crossPromotion.delay {} is not a usable interval; {} s is used", object().path(),
          delay, kMinDelay);
    delay = kMinDelay;
  }
  if (icons.empty()) {
    // Leaving here means the timer never starts without icons. The flag keeps the warning to one,
    // though onEnable can run again.
    if (!mWarnedIcons) warnf("{}: crossPromotion has no icons to show", object().path());
    mWarnedIcons = true;
    return;
  }
  // A valid index is kept, so enabling the tile again resumes at the icon it had reached.
  if (index < 0 || index >= static_cast<int>(icons.size())) index = 0;
  showIcon();
  startRoutine("timer", timer());
}

void crossPromotion::showIcon() {
  if (image && index >= 0 && index < static_cast<int>(icons.size()))
    image->sprite = icons[static_cast<size_t>(index)];
  if (shine) shine->setTrigger("shine");
}

Routine crossPromotion::timer() {
  for (;;) {
    co_await realSeconds(delay);
    // With three icons the index runs 0, 1, 2, 0; a single icon stays at 0 and only shines again.
    index = index < static_cast<int>(icons.size()) - 1 ? index + 1 : 0;
    showIcon();
  }
}

void crossPromotion::tell(const std::string& message) {
  setActive(errorPanel, true);
  if (errorText) errorText->text = message;
}

void crossPromotion::onClick() {
  // The settings list must cover every icon; an icon without an address opens nothing.
  if (index < 0 || index >= static_cast<int>(links.size())) {
    // The flag is shared by all indexes, so only the first icon found without an address is
    // logged.
    if (!mWarnedIndex)
      warnf("{}: promoted app {} has no store address (the list has {})", object().path(), index,
            links.size());
    mWarnedIndex = true;
    return;
  }
  if (!networkReachable(ctx())) {
    tell("No Internet Access");
    return;
  }
  if (!openUrl(ctx(), links[static_cast<size_t>(index)])) tell("This page cannot be opened");
}

void crossPromotion::bind(ClassBuilder<crossPromotion>& b) {
  b.field("delay", &crossPromotion::delay)
      .field("index", &crossPromotion::index)
      .field("icons", &crossPromotion::icons)
      .field("linksAndroid", &crossPromotion::linksAndroid)
      .field("image", &crossPromotion::image)
      .field("shine", &crossPromotion::shine)
      .field("errorPanel", &crossPromotion::errorPanel)
      .field("errorText", &crossPromotion::errorText);
  b.method("onClick", &crossPromotion::onClick).method("timer", &crossPromotion::timer);
}
GH_REGISTER_COMPONENT(crossPromotion);

}  // namespace game
