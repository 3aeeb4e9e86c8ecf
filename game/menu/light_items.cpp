/*
 * Maps a light index to its store keys and event names, answers who owns what, and sets the select
 * buttons, offers and checkmarks to match. It holds no state of its own: ownership and the light
 * in hand are read from the progress store on each call, and the widgets come in as the caller's
 * lists. Indexes are checked throughout, so a bad index or a short list leaves the widgets it
 * would reach untouched.
 */
#include "game/menu/light_items.hpp"

#include <array>

#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/level/progress.hpp"
#include "game/services.hpp"

namespace game::lights {

using namespace engine;

namespace {
// The position in each of these five tables is the light index, so they must all keep the same
// order.
constexpr std::array<std::string_view, kCount> kMenuKeys = {progress::kLighter, progress::kCandle,
                                                            progress::kTorch, progress::kLantern};
constexpr std::array<std::string_view, kCount> kLoaderKeys = {
    progress::kNewLighterBtn, progress::kNewCandleBtn, progress::kNewTorchBtn,
    progress::kNewLatrenBtn};
constexpr std::array<std::string_view, kCount> kLendKeys = {
    progress::kTempLighter, progress::kTempCandle, progress::kTempTorch, progress::kTempLantern};
constexpr std::array<std::string_view, kCount> kPurchaseEvents = {
    "Item Purchased lighter", "Item Purchased candle", "Item Purchased torch",
    "Item Purchased lantern"};
constexpr std::array<std::string_view, kCount> kLendEvents = {
    "Reward Ad Lighter", "Reward Ad Candle", "Reward Ad Torch", "Reward Ad Lantern"};

// An index outside 0..3 gives an empty name instead of reading past the table.
std::string_view pick(const std::array<std::string_view, kCount>& table, int light) {
  return valid(light) ? table[static_cast<size_t>(light)] : std::string_view{};
}

template <class T>
T* at(const std::vector<Ref<T>>& list, int i) {
  // Null stands for an index outside the list, so callers need one test before using the result.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}
}  // namespace

bool valid(int light) { return light >= 0 && light < kCount; }
std::string_view menuKey(int light) { return pick(kMenuKeys, light); }
std::string_view loaderKey(int light) { return pick(kLoaderKeys, light); }
std::string_view lendKey(int light) { return pick(kLendKeys, light); }
std::string_view purchaseEvent(int light) { return pick(kPurchaseEvents, light); }
std::string_view lendEvent(int light) { return pick(kLendEvents, light); }

bool owned(Context& ctx, int light) {
  if (!valid(light)) return false;
  // Only the value 1 counts as owned; an absent key reads 0 and so means not owned. Lend keys are
  // not consulted.
  return progress::read(ctx, menuKey(light)) == 1 || progress::read(ctx, loaderKey(light)) == 1;
}

void showUsable(const std::vector<Ref<SceneObject>>& selectButtons,
                const std::vector<AssetRef<render::Sprite>>& sprites,
                const std::vector<Ref<SceneObject>>& offers, int light) {
  if (SceneObject* b = at(selectButtons, light)) {
    // Both switches: a button reacts only when its component is on and it is
    // interactable, and a light that can be chosen must react.
    if (auto* button = b->getComponent<ui::Button>()) {
      button->setEnabled(true);
      button->interactable = true;
    }
    if (auto* image = b->getComponent<ui::Image>();
        image && light < static_cast<int>(sprites.size()) && sprites[static_cast<size_t>(light)])
      image->sprite = sprites[static_cast<size_t>(light)];
  }
  // Light 2 hides offers 6, 7 and 8. This runs even when the light has no select button, and
  // positions beyond the list are skipped.
  for (int k = 3 * light; k < 3 * light + 3; ++k)
    if (SceneObject* offer = at(offers, k)) offer->setActive(false);
}

void activateByName(const std::vector<Ref<SceneObject>>& selectButtons, std::string_view name) {
  // The loop does not stop at the first match, because several buttons may share the name.
  for (auto& b : selectButtons) {
    SceneObject* o = b.get();
    if (!o || o->name() != name) continue;
    if (auto* button = o->getComponent<ui::Button>()) button->interactable = true;
    log("This item is buy:");
  }
}

void markChosen(const std::vector<Ref<SceneObject>>& checkmarks, int light) {
  // Every other checkmark is switched off in the same pass; an index outside the list, such as -1,
  // clears them all.
  for (int j = 0; j < static_cast<int>(checkmarks.size()); ++j)
    setActive(checkmarks[static_cast<size_t>(j)], j == light);
}

int lightInHand(Context& ctx) {
  // The store holds the index plus one: 3 means light 2, while an absent key reads 0, becomes -1
  // and falls back to the lighter. Ownership is checked again because the stored choice does not
  // prove it.
  int last = progress::read(ctx, kLightInHandKey) - 1;
  return valid(last) && owned(ctx, last) ? last : 0;
}

void rememberLightInHand(Context& ctx, int equipped) {
  // With nothing equipped the value is 0, which fails the test as -1, so the earlier choice stays
  // in the store.
  if (valid(equipped - 1)) progress::write(ctx, kLightInHandKey, equipped);
}

}  // namespace game::lights
