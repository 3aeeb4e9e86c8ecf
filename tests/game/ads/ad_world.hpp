// The game's world for ad tests: the scripted ad service, the controller's
// status lines on, a device of the test's choosing, a local clock that moves
// only when told, and a store that notes the thread of every write. The
// consent question has been answered (no) unless a test clears "adConsent".
#pragma once

#include <memory>
#include <string_view>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/services/local_clock.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/services/system_info.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "tests/game/support/game_world.hpp"

namespace gametest {

class AdWorld : public GameWorld {
 public:
  // `settings`: TOML merged over the shipped settings file (before any controller wakes).
  explicit AdWorld(std::string_view settings = "");

  std::shared_ptr<engine::services::FixedSystemInfo> device;
  std::shared_ptr<engine::services::ManualLocalClock> clock;
  // Set by every store write that happened off the main thread.
  bool storeWrittenOffMainThread() const;

  // A controller on a kept object (as the menu's is), started and initialised;
  // `scene`: the build index to be in (0 the real menu, 1 the test level, -1 none).
  game::GoogleAdMobControllerM& start(int scene = 1);
  game::GoogleAdMobControllerM& ads() { return *game::GoogleAdMobControllerM::Instance; }
  engine::services::ScriptedAdService& service() { return *GameWorld::ads; }
  using Op = engine::services::ScriptedAdService::Op;
  size_t count(Op op, engine::services::AdFormat f) const { return GameWorld::ads->count(op, f); }

 private:
  std::shared_ptr<bool> mOffMainWrite = std::make_shared<bool>(false);
};

}  // namespace gametest
