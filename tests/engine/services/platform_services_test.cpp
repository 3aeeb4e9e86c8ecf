// What a run of the game gets at start-up (engine/app/platform_services.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/platform_services.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/app_control.hpp"
#include "engine/services/config.hpp"
#include "engine/services/local_clock.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/no_ad_service.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/system_info.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/store/settings_store.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

// Gives providePlatformServices a data folder that does not exist yet and an extra settings file,
// then asks the registry for the services by their interface types.
TEST(PlatformServices, ARunGetsEveryServiceFromItsDataFolderAndSettings) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() + "/extra.toml") << "[ads]\nkeyword = \"tester\"\n";
  Options opts;
  opts.dataDir = dir.path() + "/data";
  opts.configFile = dir.path() + "/extra.toml";
  {
    // The Runtime lives in its own block because the last check needs it destroyed: the analytics
    // file is looked for only after the closing brace.
    Runtime rt;
    providePlatformServices(rt, opts);
    Services& sv = rt.services();
    ASSERT_TRUE(sv.get<store::SettingsStore>());
    EXPECT_EQ(sv.get<store::SettingsStore>()->status().path, opts.dataDir + "/settings.db");
    ASSERT_TRUE(sv.get<services::Config>());
    EXPECT_EQ(sv.get<services::Config>()->getString("ads.keyword"), "tester");
    // The cast gives null for any other implementation and for a missing service, so one check
    // covers both presence and concrete type.
    EXPECT_TRUE(dynamic_cast<services::OutboxAnalytics*>(sv.get<services::Analytics>()));
    EXPECT_TRUE(dynamic_cast<services::NoAdService*>(sv.get<services::AdService>()));
    EXPECT_TRUE(sv.get<services::MainThreadExecutor>());
    EXPECT_TRUE(sv.get<services::NetworkReachability>());
    EXPECT_GT(sv.get<services::SystemInfo>()->systemMemoryMb(), 0);
    EXPECT_TRUE(sv.get<services::LocalClock>());
    EXPECT_TRUE(sv.get<services::UrlOpener>());
    sv.get<services::Analytics>()->initialize();
    sv.get<services::Analytics>()->designEvent("Level Started 1");
    // Quitting only records a request on the Runtime; control returns here, so the next line can
    // read it.
    sv.get<services::AppControl>()->quit(0);
    EXPECT_TRUE(rt.quitRequested());
  }
  // The run's end wrote the event out.
  EXPECT_TRUE(std::filesystem::exists(opts.dataDir + "/analytics.db"));
}

// Switching analytics off still registers a service, one that is a NullAnalytics. Code that asks
// for Analytics therefore gets an object and not a null pointer in this case too.
TEST(PlatformServices, AnalyticsCanBeSwitchedOffInTheSettings) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() + "/off.toml") << "[analytics]\nenabled = false\n";
  Options opts;
  opts.dataDir = dir.path();
  opts.configFile = dir.path() + "/off.toml";
  Runtime rt;
  providePlatformServices(rt, opts);
  EXPECT_TRUE(dynamic_cast<services::NullAnalytics*>(rt.services().get<services::Analytics>()));
}
