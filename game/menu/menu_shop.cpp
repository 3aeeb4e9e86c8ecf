// Menu: the light items, the gem shop and its tabs, direct credits.
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "game/level/progress.hpp"
#include "game/menu/light_items.hpp"
#include "game/menu/menu.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
namespace keys = progress;

// Grants light 0 once: the event and the unlock happen only while the first-time flag reads 0.
// SceneLoadewr::Firstime tests the same flag, so whichever of the two runs first makes its grant
// and the other skips its own.
void Menu::Firstime() {
  if (progress::read(ctx(), keys::kFirstTime) == 0) {
    designEvent(ctx(), lights::purchaseEvent(0));
    progress::write(ctx(), keys::kLighter, 1);
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, 0);
  }
  progress::write(ctx(), keys::kFirstTime, 1);
}

// Gives -1 for an index that is no light or lies past the end of the price list. A negative entry
// in cost has the same effect, because buyItemsGems refuses any price below 0.
int32_t Menu::price(int item) const {
  if (!lights::valid(item) || item >= static_cast<int>(cost.size())) return -1;
  return cost[static_cast<size_t>(item)];
}

void Menu::buyItemsGems(int item) {
  int32_t p = price(item);
  if (p < 0) {
    warnf("{}: buyItemsGems({}) has no light with a price", object().path(), item);
    play(fail);
    return;
  }
  // Owned through either controller is owned: nothing is charged twice.
  if (lights::owned(ctx(), item)) {
    logf("{} is owned already", lights::menuKey(item));
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, item);
    return;
  }
  // A balance equal to the price is enough. This test also keeps the charge below from taking the
  // balance under zero.
  if (progress::read(ctx(), keys::kGems) < p) {
    play(fail);
    setActive(notEnough, true);
    return;
  }
  // The price is widened to 64 bits before it is negated; 120 gems and a price of 100 leave 20.
  progress::write(ctx(), keys::kGems,
                  progress::saturatingAdd(progress::read(ctx(), keys::kGems), -int64_t{p}));
  play(success);
  showGems();
  designEvent(ctx(), lights::purchaseEvent(item));
  progress::write(ctx(), lights::menuKey(item), 1);
  lights::showUsable(lightsButtons, lightSprite2, buyButtons, item);
}

void Menu::selectLight(int i) {
  // Kept as index + 1, so i = 2 is stored as 3 and 0 stays free.
  lightEquipped = i + 1;
  play(click);
  lights::markChosen(checkmarks, i);
}

void Menu::ActivateButtons(const std::string& name) { lights::activateByName(lightsButtons, name); }

void Menu::shopButtons(int i) {
  play(click);
  // Without this return an index outside 0 to 2 would match no tab, closing all three panels and
  // leaving all three buttons pressable.
  if (i < 0 || i > 2) return;
  const ButtonRef* tabs[] = {&diamondButton, &gemsButton, &adsButton};
  const Object* panels[] = {&diamondsPanel, &gemsPanel, &adsPanel};
  // The open tab's button is the one that cannot be pressed.
  for (int t = 0; t < 3; ++t) {
    if (ui::Button* b = tabs[t]->get()) b->interactable = t != i;
    setActive(*panels[t], t == i);
  }
}

void Menu::addGems(int ammount) {
  // Zero passes this test: the balance gains nothing, but the success sound still plays.
  if (ammount < 0) {
    warnf("{}: addGems({}) takes a credit, not a charge: nothing changed", object().path(),
          ammount);
    return;
  }
  progress::add(ctx(), keys::kGems, ammount);
  play(success);
  showGems();
}

void Menu::addDiamonds(int ammount) {
  if (ammount < 0) {
    warnf("{}: addDiamonds({}) takes a credit, not a charge: nothing changed", object().path(),
          ammount);
    return;
  }
  play(success);
  progress::add(ctx(), keys::kDiamonds, ammount);
  showDiamonds();
}

}  // namespace game
