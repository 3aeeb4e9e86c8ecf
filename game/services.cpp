/*
 * Thin functions between the game's behaviours and the engine's services. Each service helper
 * looks its service up in the passed Context on every call and keeps no pointer to it. Only the
 * settings store is demanded outright; the other lookups accept a null result and turn it into a
 * fallback, a false or no action. The scene helpers treat an unset reference the same way.
 */
#include "game/services.hpp"

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/app_control.hpp"
#include "engine/services/config.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/transition.hpp"

namespace game {

engine::store::SettingsStore& settings(engine::Context& ctx) {
  return ctx.services.require<engine::store::SettingsStore>();
}

const engine::services::Config& config(engine::Context& ctx) {
  // The fallback is a function static, so the returned reference stays valid after the call when
  // no Config is provided.
  static const engine::services::Config empty;
  auto* c = ctx.services.get<engine::services::Config>();
  return c ? *c : empty;
}

void designEvent(engine::Context& ctx, std::string_view name) {
  if (auto* a = ctx.services.get<engine::services::Analytics>()) a->designEvent(name);
}

void initializeAnalytics(engine::Context& ctx) {
  if (auto* a = ctx.services.get<engine::services::Analytics>()) a->initialize();
}

bool networkReachable(engine::Context& ctx) {
  auto* r = ctx.services.get<engine::services::NetworkReachability>();
  // Without the service the answer is false, the same as for NotReachable.
  return r && r->reachability() != engine::services::Reachability::NotReachable;
}

bool openLink(engine::Context& ctx, std::string_view configKey) {
  std::string url = config(ctx).getString(configKey, "");
  if (url.empty()) {
    engine::warnf("no address is set for {} in the settings file", configKey);
    return false;
  }
  return openUrl(ctx, url);
}

bool openUrl(engine::Context& ctx, std::string_view url) {
  auto* opener = ctx.services.get<engine::services::UrlOpener>();
  // Only the Started outcome counts as success; a missing opener and every other outcome come back
  // as false.
  return opener && opener->open(url).outcome == engine::services::OpenOutcome::Started;
}

void quitApplication(engine::Context& ctx) {
  if (auto* app = ctx.services.get<engine::services::AppControl>()) app->quit(0);
}

void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.get()) o->setActive(active);
}

void showPanel(const engine::Ref<engine::SceneObject>& panel, bool on) {
  engine::SceneObject* o = panel.get();
  if (!o) return;
  auto* t = o->getComponent<engine::ui::UiTransition>();
  if (!t) {
    o->setActive(on);
  } else if (on) {
    t->show();
  } else {
    t->hide();
  }
}

bool isActive(const engine::Ref<engine::SceneObject>& object) {
  engine::SceneObject* o = object.get();
  // activeSelf reads the object's own flag, so an object under an inactive parent can still count
  // as active.
  return o && o->activeSelf();
}

void setText(const engine::Ref<engine::ui::Text>& text, std::string value) {
  if (engine::ui::Text* t = text.get()) t->text = std::move(value);
}

}  // namespace game
