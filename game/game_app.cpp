#include "game/game_app.hpp"

#include "engine/ads/house_ad_service.hpp"
#include "engine/core/log.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/progress.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

engine::GameHooks gameHooks() {
  engine::GameHooks hooks;
  hooks.start = [](engine::Runtime& rt, const engine::Options& opts) {
    // The game's own ads, unless the settings file turns ads off.
    engine::ads::installHouseAds(rt, opts.headless);
    // --objective N is the number the game shows (1-10); the record keeps
    // N - 1. It is written into the run's store (a temporary one unless
    // --data-dir names one), after the first-run set-up, which would undo it.
    if (opts.objective > 0) {
      progress::initialise(rt.ctx());
      progress::write(rt.ctx(), progress::kLevelNo, opts.objective - 1);
      engine::logf("Objective # {} is next to play", opts.objective);
    }
    if (opts.light >= 0) SceneLoadewr::lightEquipped = opts.light;
    gameplay::withoutClown = opts.noClown;
    if (opts.noClown) engine::log("Developer switch --no-clown: the clown stays out of the play");
    // The player's volumes, captions and window mode from the first frame;
    // --fullscreen asks for full screen whatever was chosen.
    PlayerSettings& settings = playerSettings(rt.ctx());
    if (opts.fullscreen) settings.fullscreenForThisRun();
    return 0;
  };
  for (const progress::KeyRange& k : progress::keyRanges())
    hooks.storeKeys.push_back({k.key, k.min, k.max});
  return hooks;
}

}  // namespace game
