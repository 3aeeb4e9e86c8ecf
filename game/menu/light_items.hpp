// The four light items as both menu controllers see them: their keys in the
// two ownership families, their lend keys and design events, the look of a
// usable select button, and the light the player has in hand when a menu
// visit begins. Light index: 0 lighter, 1 candle, 2 torch, 3 lantern.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/texture.hpp"

namespace game::lights {

inline constexpr int kCount = 4;

bool valid(int light);
// Ownership as Menu keeps it ("lighter"...) and as SceneLoadewr keeps it ("NewLighterBtn"...).
std::string_view menuKey(int light);
std::string_view loaderKey(int light);
std::string_view lendKey(int light);
std::string_view purchaseEvent(int light);  // "Item Purchased candle"
std::string_view lendEvent(int light);      // "Reward Ad Candle"

// Owned in either family: a light bought through one controller is never
// sold again by the other (their keys stay as each wrote them).
bool owned(engine::Context& ctx, int light);

// The usable look of light i: its select button's component on and
// interactable, its sprite, its three offer buttons (3i .. 3i+2) hidden.
void showUsable(const std::vector<engine::Ref<engine::SceneObject>>& selectButtons,
                const std::vector<engine::AssetRef<engine::render::Sprite>>& sprites,
                const std::vector<engine::Ref<engine::SceneObject>>& offers, int light);
// Makes the select buttons named `name` interactable ("This item is buy:" for each).
void activateByName(const std::vector<engine::Ref<engine::SceneObject>>& selectButtons,
                    std::string_view name);
// Shows checkmark i alone.
void markChosen(const std::vector<engine::Ref<engine::SceneObject>>& checkmarks, int light);

// The light a menu visit starts with in hand: the one last carried into a
// play when it is still owned, else the lighter, which every player owns.
int lightInHand(engine::Context& ctx);
// Remembers `equipped` (0 none, light index + 1) as carried into a play.
void rememberLightInHand(engine::Context& ctx, int equipped);
inline constexpr std::string_view kLightInHandKey = "lightInHand";

}  // namespace game::lights
