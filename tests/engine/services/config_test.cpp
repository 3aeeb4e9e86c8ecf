/*
 * Feeds TOML text or files into a Config and compares three results with fixed expectations: the
 * typed values, the recorded file and line of each source, and the captured log lines. Text goes
 * in through mergeString, real files through mergeFile, and a whole start-up stack through
 * loadLayers. Each test builds its own Config, so no settings pass from one test to the next. A
 * test that inspects messages creates its LogCapture before the merge it watches. The environment
 * is the one process-wide state touched, and ScopedEnv restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/services/config_schema.hpp"
#include "engine/services/url_check.hpp"
#include "tests/support/test_world.hpp"

using engine::LogCapture;
using engine::LogLevel;
using namespace engine::services;

namespace {

// This is the real settings file of the project, not a fixture, so changing values or links in it
// can fail the tests that load it.
std::string shippedFile() { return testsupport::projectRoot() + "/assets/config/grinhouse.toml"; }

// The parent folders are made first because an ofstream does not create directories. An existing
// file is replaced, and the temporary stream closes at the end of the statement, so the text can
// be read back at once.
void writeFile(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

// Counts errors as well as warnings, which relies on LogLevel being ordered by rising severity.
size_t warnings(const LogCapture& log) {
  size_t n = 0;
  for (auto& l : log.lines()) n += l.level >= LogLevel::Warn;
  return n;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : mName(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer
    // hold it afterwards.
    if (const char* old = std::getenv(name)) mOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // An empty mOld means the variable was not set at all, so it is removed again. A variable that
    // was set to an empty string is put back as an empty string.
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* mName;
  std::optional<std::string> mOld;
};

}  // namespace

TEST(Config, ShippedFileReadsCleanAndSetsEveryDeclaredKey) {
  // Capturing starts before the merge, so an undeclared key, a wrong type or a refused link in the
  // shipped file would show up in the warning count.
  LogCapture log;
  Config cfg;
  ASSERT_TRUE(cfg.mergeFile(shippedFile()));
  EXPECT_EQ(warnings(log), 0u);
  for (const ConfigKeySpec& spec : configSchema()) {
    // A key with a trailing ".*" is a pattern and not a literal name, so there is no single entry
    // to look up.
    if (spec.key.ends_with(".*")) continue;
    EXPECT_TRUE(cfg.has(spec.key)) << spec.key << " is declared but the shipped file lacks it";
  }
  EXPECT_TRUE(cfg.getBool("ads.test_ads", false));
  EXPECT_EQ(cfg.getInt("ads.ram_range_to_restrict_ads", 0), 1024);
  EXPECT_EQ(cfg.getStringList("input.bindings.interact"),
            (std::vector<std::string>{"E", "Space", "mouse:left", "pad:a"}));
  // 7 single links + 3 promoted apps, each a well-formed https address.
  auto links = cfg.linkAddresses();
  EXPECT_EQ(links.size(), 10u);
  for (auto& l : links) EXPECT_TRUE(checkUrlForm(l).accepted()) << l;
  EXPECT_EQ(adUnitIds(cfg, AdIdSet::Test).rewarded, "test-rewarded");
  EXPECT_EQ(outboundLinks(cfg).promotedApps.size(), 3u);
}

// A scalar getter returns the caller's fallback, while a list takes none and comes back empty. The
// source of an unset key is an empty string, not an error.
TEST(Config, GettersGiveTheFallbackWhenNoFileSetsTheKey) {
  Config cfg;
  EXPECT_EQ(cfg.getInt("ads.ram_range_to_restrict_ads", 512), 512);
  EXPECT_EQ(cfg.getString("ads.keyword", "x"), "x");
  EXPECT_TRUE(cfg.getStringList("links.promoted_apps").empty());
  EXPECT_EQ(cfg.sourceOf("ads.keyword"), "");
}

TEST(Config, LaterLayerOverridesOnlyTheKeysItSets) {
  Config cfg;
  ASSERT_TRUE(cfg.mergeString("[ads]\nis_print = false\nkeyword = \"game\"\n", "base.toml"));
  ASSERT_TRUE(cfg.mergeString("[ads]\nis_print = true\n", "player.toml"));
  EXPECT_TRUE(cfg.getBool("ads.is_print", false));
  EXPECT_EQ(cfg.getString("ads.keyword"), "game");
  EXPECT_EQ(cfg.sourceOf("ads.is_print"), "player.toml:2");
  EXPECT_EQ(cfg.sourceOf("ads.keyword"), "base.toml:3");
  EXPECT_EQ(cfg.files(), (std::vector<std::string>{"base.toml", "player.toml"}));
}

TEST(Config, UnknownKeysAreWarnedWithFileAndLineAndIgnored) {
  LogCapture log;
  Config cfg;
  ASSERT_TRUE(
      cfg.mergeString("[ads]\nkeyword = \"k\"\ncolour = 3\n[sound]\nvolume = 1\n", "x.toml"));
  EXPECT_TRUE(log.contains("x.toml:3: unknown setting 'ads.colour' (ignored)"));
  // A whole undeclared table is one warning, at its first line.
  EXPECT_TRUE(log.contains("x.toml:4: unknown setting 'sound' (ignored)"));
  EXPECT_EQ(warnings(log), 2u);
  EXPECT_EQ(cfg.getString("ads.keyword"), "k") << "the good keys of the file are still taken";
}

struct WrongType {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* text;
  const char* message;
};
class ConfigWrongType : public testing::TestWithParam<WrongType> {};

// The base layer gives valid values to the settings that the cases then try to spoil. A wrong type
// drops that setting but still lets the merge return true; each case checks all five earlier
// values, not just the one it aims at.
TEST_P(ConfigWrongType, IsRefusedWithFileAndLineAndTheEarlierValueStays) {
  Config cfg;
  ASSERT_TRUE(cfg.mergeString(
      "[ads]\nis_print = true\nram_range_to_restrict_ads = 1024\nkeyword = \"game\"\n"
      "[input]\nmouse_look_scale = 1.0\n[links]\npromoted_apps = [\"https://a.example/\"]\n",
      "base.toml"));
  // Created after the base layer, so the first captured line belongs to bad.toml.
  LogCapture log;
  ASSERT_TRUE(cfg.mergeString(GetParam().text, "bad.toml"));
  EXPECT_TRUE(log.contains(GetParam().message)) << (log.lines().empty() ? "" : log.lines()[0].text);
  EXPECT_TRUE(cfg.getBool("ads.is_print", false));
  EXPECT_EQ(cfg.getInt("ads.ram_range_to_restrict_ads", 0), 1024);
  EXPECT_EQ(cfg.getString("ads.keyword"), "game");
  EXPECT_EQ(cfg.getFloat("input.mouse_look_scale", 0), 1.0);
  EXPECT_EQ(cfg.getStringList("links.promoted_apps").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigWrongType,
    testing::Values(
        WrongType{"bool_as_string", "[ads]\nis_print = \"yes\"\n",
                  "bad.toml:2: setting 'ads.is_print' must be a boolean, not a string (ignored)"},
        WrongType{"int_as_fraction", "[ads]\n\nram_range_to_restrict_ads = 1.5\n",
                  "bad.toml:3: setting 'ads.ram_range_to_restrict_ads' must be an integer, not a "
                  "number (ignored)"},
        WrongType{"string_as_int", "[ads]\nkeyword = 7\n",
                  "bad.toml:2: setting 'ads.keyword' must be a string, not an integer (ignored)"},
        WrongType{"float_as_bool", "[input]\nmouse_look_scale = true\n",
                  "bad.toml:2: setting 'input.mouse_look_scale' must be a number, not a boolean "
                  "(ignored)"},
        WrongType{"list_as_string", "[links]\npromoted_apps = \"https://b.example/\"\n",
                  "bad.toml:2: setting 'links.promoted_apps' must be a list of strings, not a "
                  "string (ignored)"},
        WrongType{"list_entry_not_string",
                  "[links]\npromoted_apps = [\n  \"https://b.example/\",\n  3,\n]\n",
                  "bad.toml:4: every entry of 'links.promoted_apps' must be a string, not an "
                  "integer (ignored)"},
        WrongType{"table_as_int", "ads = 3\n",
                  "bad.toml:1: setting 'ads' must be a table of settings, not an integer "
                  "(ignored)"}),
    [](const auto& info) { return std::string(info.param.name); });

// What counts is whether the value is whole, not how it is written: 2048.0 is taken as the integer
// 2048, whereas 1.5 is refused for the same key in the table above.
TEST(Config, WholeNumbersCrossBetweenIntAndFloat) {
  Config cfg;
  ASSERT_TRUE(cfg.mergeString(
      "[ads]\nram_range_to_restrict_ads = 2048.0\n[input]\nmouse_look_scale = 2\n", "x.toml"));
  EXPECT_EQ(cfg.getInt("ads.ram_range_to_restrict_ads", 0), 2048);
  EXPECT_EQ(cfg.getFloat("input.mouse_look_scale", 0), 2.0);
}

TEST(Config, AFileThatDoesNotParseIsIgnoredWhole) {
  Config cfg;
  LogCapture log;
  EXPECT_FALSE(
      cfg.mergeString("[ads]\nis_print = true\nkeyword = \"unterminated\n", "broken.toml"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(log.lines()[0].text.starts_with("broken.toml:3:")) << log.lines()[0].text;
  EXPECT_TRUE(log.lines()[0].text.ends_with("; the whole file is ignored"));
  EXPECT_FALSE(cfg.has("ads.is_print")) << "nothing of a broken file is taken";
  EXPECT_TRUE(cfg.files().empty());
}

TEST(Config, ALinkThatIsNotAPlainHttpAddressIsRefusedAtLoad) {
  Config cfg;
  LogCapture log;
  ASSERT_TRUE(cfg.mergeString(
      "[links]\nfacebook = \"javascript:alert(1)\"\nyoutube = \"https://ok.example/v\"\n"
      "promoted_apps = [\"https://a.example/\", \"file:///etc/passwd\"]\n",
      "links.toml"));
  EXPECT_TRUE(
      log.contains("links.toml:2: link 'links.facebook': the address \"javascript:alert(1)\" "
                   "uses the scheme 'javascript:' (only http and https are opened) (ignored)"));
  EXPECT_TRUE(log.containsSubstring("links.toml:4: link 'links.promoted_apps'"));
  EXPECT_EQ(cfg.linkAddresses(), (std::vector<std::string>{"https://ok.example/v"}));
}

// Names come back in alphabetical order, so crouch precedes jump although the file has them the
// other way round. The nested table bindings is not reported as a key of input.
TEST(Config, KeysUnderListsTheDirectChildrenOfATable) {
  Config cfg;
  ASSERT_TRUE(
      cfg.mergeString("[input.bindings]\njump = [\"Space\"]\ncrouch = [\"C\"]\n"
                      "[input]\nmouse_look_scale = 1.0\n",
                      "x.toml"));
  EXPECT_EQ(cfg.keysUnder("input.bindings"), (std::vector<std::string>{"crouch", "jump"}));
  EXPECT_EQ(cfg.keysUnder("input"), (std::vector<std::string>{"mouse_look_scale"}));
}

TEST(Config, LayersAreTheShippedFileThenThePlayersThenTheExtraOne) {
  testsupport::TempDir dir;
  // The variable must be set before loadLayers looks for the player's file. Declared after dir,
  // this object restores the variable before dir is destroyed.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "/xdg");
  writeFile(dir.path() + "/xdg/grinhouse/grinhouse.toml",
            "[ads]\nis_print = true\nkeyword = \"player\"\n");
  writeFile(dir.path() + "/extra.toml", "[ads]\nkeyword = \"tester\"\n");
  Config cfg = Config::loadLayers(shippedFile(), dir.path() + "/extra.toml");
  ASSERT_EQ(cfg.files().size(), 3u);
  EXPECT_TRUE(cfg.getBool("ads.is_print", false)) << "the player's file overrides the shipped one";
  EXPECT_EQ(cfg.getString("ads.keyword"), "tester") << "--config comes last";
  EXPECT_EQ(cfg.getInt("ads.ram_range_to_restrict_ads", 0), 1024) << "untouched keys stay";
}

TEST(Config, MissingFilesAreSaidAndTheProgramGoesOn) {
  testsupport::TempDir dir;
  // Points at a folder without a grinhouse subfolder, so settings of the person running the test
  // cannot slip in as the player's layer.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path());
  LogCapture log;
  Config cfg = Config::loadLayers(dir.path() + "/none.toml", dir.path() + "/extra.toml");
  EXPECT_TRUE(cfg.files().empty());
  EXPECT_TRUE(log.contains("Settings file " + dir.path() +
                           "/none.toml is missing: every setting takes its built-in default"));
  EXPECT_TRUE(log.contains("Settings file " + dir.path() +
                           "/extra.toml (--config) does not exist: ignored"));
}

TEST(ConfigDeathTest, ReadingAnUndeclaredKeyAssertsWithTheFix) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out";
#else
  Config cfg;
  // The statement runs in a child process, and the second argument is a pattern searched for in
  // what the child writes to stderr.
  EXPECT_DEATH(cfg.getBool("ads.no_such_switch", false),
               "declare it in engine/services/config_schema.cpp");
  // This key is declared, but as a boolean, so reading it as an integer has to assert too.
  EXPECT_DEATH(cfg.getInt("ads.is_print", 0), "another type");
#endif
}
