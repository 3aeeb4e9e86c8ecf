// The navmesh cache: hits, rebakes on changed input, damaged files, fallback folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/nav/nav_fixtures.hpp"
#include "tests/support/test_world.hpp"

using namespace navtest;
using testsupport::TempDir;
using testsupport::TestRuntime;
namespace fs = std::filesystem;

namespace {

// Input for the bake without any scene: a 20 x 20 floor with its top at y = 0 and a 2 m cube
// standing on it. Only `boxX` varies, so two calls with the same value give equal input, and a
// different value counts as changed input to the cache.
NavBakeInput floorWithBox(float boxX) {
  NavBakeInput in;
  in.name = "fixture";
  in.settings = testSettings();
  in.addBox({0, -0.25f, 0}, {20, 0.5f, 20}, Quat(1, 0, 0, 0), NavArea::Walkable);
  in.addBox({boxX, 1, 0}, {2, 2, 2}, Quat(1, 0, 0, 0), NavArea::NotWalkable);
  return in;
}

// Changes one byte in place, so the file keeps its length and only its content is wrong. `fromEnd`
// counts back from the end (1 is the last byte) and must lie within the file. XOR with a value
// that is not zero makes sure the byte really differs.
void flipByte(const std::string& path, std::streamoff fromEnd) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(-fromEnd, std::ios::end);
  char c = 0;
  f.read(&c, 1);
  // The read moved the position one byte on, and a file stream has one position for reading and
  // writing: without this seek the next byte would be overwritten.
  f.seekp(-fromEnd, std::ios::end);
  c = static_cast<char>(c ^ 0x5a);
  f.write(&c, 1);
}

}  // namespace

// Needs the cache home set before the first lookup. Both scenes have the stem "game", so only the
// digits made from the path keep their fallback files apart.
TEST(NavCache, SceneFileNamesTheFileBesideItAndAFallbackInTheUserCache) {
  TempDir home;
  CacheHome cache(home.path());
  NavCacheLocation loc = cacheLocationForScene("/games/grinhouse/assets/scenes/game.json");
  EXPECT_EQ(loc.primary, "/games/grinhouse/assets/scenes/game.navmesh");
  // <cache>/grinhouse/navmesh/<scene stem>-<8 hex digits of the scene's path>.navmesh
  const std::string folder = home.path() + "/grinhouse/navmesh/";
  // `rfind` from position 0 can match only at the start, so this tests for a prefix.
  ASSERT_EQ(loc.fallback.rfind(folder, 0), 0u) << loc.fallback;
  // The digits are not spelled out here; any eight characters give the right length.
  EXPECT_EQ(loc.fallback.size(), folder.size() + std::string("game-12345678.navmesh").size());
  EXPECT_NE(cacheLocationForScene("/elsewhere/game.json").fallback, loc.fallback);
}

TEST(NavCache, SecondLoadOfUnchangedInputComesFromTheFile) {
  TempDir dir;
  const NavCacheLocation loc{dir.path() + "/game.navmesh", ""};
  NavBakeResult first = loadOrBake(floorWithBox(3), loc);
  ASSERT_EQ(first.status, BakeStatus::Baked);
  ASSERT_TRUE(fs::exists(loc.primary));

  NavBakeResult second = loadOrBake(floorWithBox(3), loc);
  ASSERT_EQ(second.status, BakeStatus::Loaded);
  EXPECT_EQ(second.data->tile, first.data->tile);
  EXPECT_EQ(second.data->inputHash, first.data->inputHash);
  EXPECT_EQ(second.data->settings, first.data->settings);
  EXPECT_EQ(second.data->polygons, first.data->polygons);
  // The loaded mesh answers like the baked one.
  auto baked = NavMesh::create(first.data), loaded = NavMesh::create(second.data);
  ASSERT_TRUE(baked && loaded);
  // Exact equality is meant, with no tolerance: both meshes are made from equal tiles.
  EXPECT_EQ(loaded->calculatePath({-8, 0, 0}, {8, 0, 0}).length,
            baked->calculatePath({-8, 0, 0}, {8, 0, 0}).length);
}

TEST(NavCache, ChangedInputIsBakedAgainAndReplacesTheFile) {
  TempDir dir;
  const NavCacheLocation loc{dir.path() + "/game.navmesh", ""};
  ASSERT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Baked);
  LogCapture log;
  // The capture starts after the first bake, so the line looked for below can only come from this
  // call. The load after it, with the box still at -3, shows that the new bake took the old file's
  // place.
  NavBakeResult moved = loadOrBake(floorWithBox(-3), loc);  // the box moved
  EXPECT_EQ(moved.status, BakeStatus::Baked);
  EXPECT_TRUE(log.containsSubstring("out of date (the input changed); ignored"));
  EXPECT_EQ(loadOrBake(floorWithBox(-3), loc).status, BakeStatus::Loaded);

  NavBakeInput wider = floorWithBox(-3);
  wider.settings.agentRadius = 0.6f;  // settings are input too
  EXPECT_EQ(loadOrBake(wider, loc).status, BakeStatus::Baked);
}

// One way to spoil a good cache file, and the text the log must then give after the file's path.
// `damage` is a plain function pointer, so the lambdas below can capture nothing.
struct DamageCase {
  const char* name;
  void (*damage)(const std::string& path);
  const char* logged;
};

class NavCacheDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(NavCacheDamage, DamagedFileIsIgnoredWithALineAndRebaked) {
  TempDir dir;
  const NavCacheLocation loc{dir.path() + "/game.navmesh", ""};
  ASSERT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Baked);
  // The input stays the same before and after, so a rebake can only come from the damage, not from
  // a changed hash.
  GetParam().damage(loc.primary);
  LogCapture log;
  NavBakeResult r = loadOrBake(floorWithBox(3), loc);
  EXPECT_EQ(r.status, BakeStatus::Baked);
  EXPECT_TRUE(
      log.containsSubstring(fmt::format("nav cache {}: {}", loc.primary, GetParam().logged)));
  // The fresh bake replaced the damaged file.
  EXPECT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NavCacheDamage,
    testing::Values(
        DamageCase{"FlippedByteInTheMesh", [](const std::string& p) { flipByte(p, 10); },
                   "the checksum does not match (damaged file)"},
        DamageCase{"CutShort",
                   [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 100); },
                   "the mesh is "},
        DamageCase{"NotANavmesh",
                   [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "{}"; },
                   "too short to be a navmesh file"},
        DamageCase{"OtherFormat",
                   [](const std::string& p) {
                     // Opening for both reading and writing keeps the old content. Opening for
                     // writing alone would empty the file, and the case would then test a short
                     // file instead of another format.
                     std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                     f.seekp(8);  // the format version follows the 8-byte magic
                     const uint32_t future = 99;
                     f.write(reinterpret_cast<const char*>(&future), sizeof future);
                   },
                   "file format 99 (expected 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavCache, UnwritableSceneFolderFallsBackToTheUserCache) {
  TempDir home, dir;
  CacheHome cache(home.path());
  // The scene "folder" is a plain file: nothing can be written in it.
  const std::string notAFolder = dir.path() + "/file";
  // A path below a plain file cannot be created whatever the user's rights are, so this works even
  // where a folder's permission bits would be ignored.
  std::ofstream(notAFolder) << "x";
  const NavCacheLocation loc = cacheLocationForScene(notAFolder + "/game.json");

  ASSERT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Baked);
  EXPECT_FALSE(fs::exists(loc.primary));
  EXPECT_TRUE(fs::exists(loc.fallback));
  // The primary was never written, so this hit has to come from the fallback.
  EXPECT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Loaded);
}

TEST(NavCache, AReadOnlyPrimaryIsReadButAFreshBakeGoesToTheFallback) {
  TempDir dir;
  // The last field marks the primary as read only. The bake on the next line uses a location
  // without that mark, and so puts a fresh file there first.
  NavCacheLocation loc{dir.path() + "/game.navmesh", dir.path() + "/cache/game.navmesh", true};
  ASSERT_EQ(loadOrBake(floorWithBox(3), {loc.primary, ""}).status, BakeStatus::Baked);
  EXPECT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Loaded) << "a fresh one is read";

  // Taken before the stale load, so that any rewrite of the primary shows as a new time or size.
  const auto written = fs::last_write_time(loc.primary);
  const auto size = fs::file_size(loc.primary);
  ASSERT_EQ(loadOrBake(floorWithBox(-3), loc).status, BakeStatus::Baked);  // stale now
  EXPECT_EQ(fs::last_write_time(loc.primary), written);
  EXPECT_EQ(fs::file_size(loc.primary), size);
  EXPECT_TRUE(fs::exists(loc.fallback));
  // The stale primary is still in place: the lookup has to pass over it and go on to the fallback.
  EXPECT_EQ(loadOrBake(floorWithBox(-3), loc).status, BakeStatus::Loaded);
}

TEST(NavCache, NothingWritableStillBakesAndSaysItWillBakeAgain) {
  TempDir dir;
  const std::string notAFolder = dir.path() + "/file";
  std::ofstream(notAFolder) << "x";
  // Both places lie below a plain file, so neither can be written; the bake must still succeed.
  const NavCacheLocation loc{notAFolder + "/game.navmesh", notAFolder + "/cache/game.navmesh"};
  LogCapture log;
  EXPECT_EQ(loadOrBake(floorWithBox(3), loc).status, BakeStatus::Baked);
  EXPECT_TRUE(log.containsSubstring("it will be baked again"));
}

TEST(NavCache, BakeNowThroughTheCacheInstallsTheLoadedMesh) {
  TempDir dir;
  const NavCacheLocation loc{dir.path() + "/scene.navmesh", ""};
  // The order matters: the first pass writes the file and the second finds it. Each pass has its
  // own runtime, so only the file carries over, and the same scene built twice must give the same
  // hash.
  for (BakeStatus expected : {BakeStatus::Baked, BakeStatus::Loaded}) {
    TestRuntime t;
    addSettings(t.scene());
    addFloor(t.scene(), "Floor", 0, 0, 10, 10);
    EXPECT_EQ(bakeNow(t.scene(), loc).status, expected);
    EXPECT_EQ(t.scene().system<NavWorld>().calculatePath({-3, 0, 0}, {3, 0, 0}).status,
              PathStatus::Complete);
  }
}
