// What the game's behaviours ask of the platform, in one place: the settings
// store, design events, network reachability, outbound links and the ad
// controller. Each helper reaches the service the runtime provided; a service
// that is missing is a start-up error (the program and the tests provide all).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"

namespace engine::store {
class SettingsStore;
}
namespace engine::services {
class Config;
}
namespace engine::ui {
class Text;
}

namespace game {

engine::store::SettingsStore& settings(engine::Context& ctx);
const engine::services::Config& config(engine::Context& ctx);
// A named design event for the analytics outbox.
void designEvent(engine::Context& ctx, std::string_view name);
void initializeAnalytics(engine::Context& ctx);
// True when the device has a network route (no traffic is sent to find out).
bool networkReachable(engine::Context& ctx);
// Opens the outbound link named by a settings key ("links.store_page"); false
// (with a log line) when no address is set or the opener refuses it.
bool openLink(engine::Context& ctx, std::string_view configKey);
// Opens one address; the opener takes only those the settings file lists.
bool openUrl(engine::Context& ctx, std::string_view url);
void quitApplication(engine::Context& ctx);

// A field that names a scene object may be left empty in a scene: these act
// on it when set and otherwise do nothing.
void setActive(const engine::Ref<engine::SceneObject>& object, bool active);
bool isActive(const engine::Ref<engine::SceneObject>& object);
void setText(const engine::Ref<engine::ui::Text>& text, std::string value);
// Shows or hides a panel through its UiTransition when it has one (it slides
// or fades, and a hide deactivates it at the end), else at once.
void showPanel(const engine::Ref<engine::SceneObject>& panel, bool on);

}  // namespace game
