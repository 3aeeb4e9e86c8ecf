/*
 * Sets up a test world in two stages: the constructor layers the settings and puts in its own
 * store, device and clock while no controller exists yet, then start() brings a controller in,
 * gives it two frames and completes the ad service's initialization. The store and the world share
 * one flag, so the world can report an integer write made on another thread.
 */
#include "tests/game/ads/ad_world.hpp"

#include <gtest/gtest.h>

#include "engine/services/config.hpp"
#include "engine/store/memory_store.hpp"

namespace gametest {

using namespace engine;

namespace {
class ThreadNotingStore : public store::MemorySettingsStore {
 public:
  explicit ThreadNotingStore(std::shared_ptr<bool> offMain) : mOffMain(std::move(offMain)) {}

 protected:
  void writeInt(std::string_view key, int32_t value) override {
    if (std::this_thread::get_id() != mMain) *mOffMain = true;
    MemorySettingsStore::writeInt(key, value);
  }

 private:
  // Taken when the store is built, so the thread that constructs the AdWorld counts as the main
  // one.
  std::thread::id mMain = std::this_thread::get_id();
  std::shared_ptr<bool> mOffMain;
};
}  // namespace

AdWorld::AdWorld(std::string_view settings) {
  Services& sv = rt.services();
  auto* config = sv.get<services::Config>();
  EXPECT_TRUE(config->mergeString("[ads]\nis_print = true\n", "ad test"));
  // Merged second, so a test's value wins: is_print = false passed here undoes the true above.
  if (!settings.empty()) {
    EXPECT_TRUE(config->mergeString(settings, "ad test"));
  }
  store = std::make_shared<ThreadNotingStore>(mOffMainWrite);
  sv.provide<store::SettingsStore>(store);
  // The consent question was answered on an earlier run (its own tests clear it).
  store->setInt(game::GoogleAdMobControllerM::kConsentKey, 2);
  device = std::make_shared<services::FixedSystemInfo>(4096);
  sv.provide<services::SystemInfo>(device);
  clock = std::make_shared<services::ManualLocalClock>();
  sv.provide<services::LocalClock>(clock);
}

bool AdWorld::storeWrittenOffMainThread() const { return *mOffMainWrite; }

game::GoogleAdMobControllerM& AdWorld::start(int scene) {
  useSlice();
  if (scene < 0) {
    // No scene at all: the cheapest frames, for long waits.
    rt.world()
        .persistentScene()
        .createObject("AdController")
        .addComponent<game::GoogleAdMobControllerM>();
  } else if (scene == 0) {
    // EXPECT, since gtest's ASSERT macros return without a value and this method must return the
    // controller.
    EXPECT_TRUE(load(0));  // the menu holds the controller
  } else {
    rt.world()
        .persistentScene()
        .createObject("AdController")
        .addComponent<game::GoogleAdMobControllerM>();
    EXPECT_TRUE(load(scene));
  }
  step(2);
  GameWorld::ads->completeInitialization();
  for (int i = 0; i < 2; ++i) {  // the answer, then the first requests
    GameWorld::ads->waitForProvider();
    step();
  }
  return ads();
}

}  // namespace gametest
