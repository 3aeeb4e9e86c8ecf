// The small test level ships its navigation mesh beside it
// (tests/fixtures/game/slice.navmesh), so the game tests load it instead of
// baking it in every run. The engine never rewrites a file in the fixture
// folder; when the level or the bake changes, this test says how to make the
// file anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_cache.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;

TEST(SliceFixture, ItsNavigationMeshIsCurrent) {
  namespace fs = std::filesystem;
  gametest::GameWorld w;
  w.useSlice();
  LogCapture log;
  ASSERT_TRUE(w.load(1));
  if (log.containsSubstring("nav: scene 'game': navigation mesh loaded from the cache")) return;

  const std::string scene = w.rt.services().require<AssetLibrary>().resolve("game/slice.json");
  const nav::NavCacheLocation cache = nav::cacheLocationForScene(scene);
  if (std::getenv("GRINHOUSE_REGENERATE_FIXTURES")) {
    // The load stored its fresh bake in the user cache: that file is the fixture.
    std::error_code ec;
    fs::copy_file(cache.fallback, cache.primary, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << "cannot copy " << cache.fallback << " to " << cache.primary << ": "
                     << ec.message();
    return;
  }
  std::string navLines;
  for (const LogCapture::Line& l : log.lines())
    if (l.text.find("nav") != std::string::npos) navLines += "\n  " + l.text;
  FAIL() << cache.primary
         << " is out of date (the level or the bake changed) and was baked again. Make it anew "
            "and commit it:\n  GRINHOUSE_REGENERATE_FIXTURES=1 ctest --preset debug -R "
            "SliceFixture"
         << navLines;
}
