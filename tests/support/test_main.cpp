// gtest main for every test executable: quiet logs unless GRINHOUSE_TEST_LOG
// is set, and a home of its own. HOME and the XDG folders point into a
// temporary folder (ctest gives one in the build folder), so nothing a test
// starts can reach the user's save, settings or cache folders; the
// user_folders_untouched test checks the whole run.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;

namespace {

// The user's own folders, found without $HOME (which the run replaces).
std::vector<fs::path> userFolders() {
  std::vector<fs::path> out;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    out.push_back(fs::path(pw->pw_dir) / ".local" / "share" / "grinhouse");
    out.push_back(fs::path(pw->pw_dir) / ".config" / "grinhouse");
    out.push_back(fs::path(pw->pw_dir) / ".cache" / "grinhouse");
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::configureLog(false, std::getenv("GRINHOUSE_TEST_LOG") == nullptr);
  // ctest gives a home in the build folder (kept between runs: the nav
  // cache stays warm); run by hand, a test gets a temporary one.
  testsupport::TempDir home;
  const char* given = std::getenv("HOME");
  const std::vector<fs::path> real = userFolders();
  const bool isolated = given && *given && (real.empty() || !real[0].string().starts_with(given));
  if (!isolated) setenv("HOME", home.path().c_str(), 1);
  const std::string h = std::getenv("HOME");
  for (auto [xdg, where] :
       {std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CONFIG_HOME", "/.config"},
        std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_STATE_HOME", "/.local/state"}})
    setenv(xdg, (h + where).c_str(), 1);
  unsetenv("GRINHOUSE_DATA_DIR");
  return RUN_ALL_TESTS();
}
