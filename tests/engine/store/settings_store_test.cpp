/*
 * Checks the parts of the settings store that need no database file to be damaged or locked: which
 * keys are accepted, how a refusal is logged, and how the data folder is chosen. The key rules are
 * run as a table against checkKey, then through the in-memory and the on-disk store, which have to
 * refuse alike. The folder tests change process-wide environment variables, so they hold guards
 * that put the old values back. An empty folder name links the two halves: resolveDataDir returns
 * it when nothing names a folder, and openSettingsStore answers it with an in-memory store.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::store;
using engine::LogCapture;

namespace {

struct KeyCase {
  // Becomes the suffix of the generated test's name, so it has to be unique in the table and made
  // of letters, digits and underscores.
  const char* name;
  std::string key;
  KeyProblem problem;
};
class StoreKeys : public testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(StoreKeys, AreJudgedAsPlainTextOfSaneLength) {
  EXPECT_EQ(checkKey(GetParam().key), GetParam().problem) << quoteKey(GetParam().key);
}

// The limit counts bytes and is tested on both sides: 128 pass, 129 are too long. The NUL case
// gives its length (5) explicitly, since a plain literal would end at the NUL and test the valid
// key "ge".
INSTANTIATE_TEST_SUITE_P(
    Table, StoreKeys,
    testing::Values(KeyCase{"game_key", "NewLatrenBtn", KeyProblem::None},
                    KeyCase{"spaces", "Item Purchased lighter", KeyProblem::None},
                    KeyCase{"utf8", "f\xc3\xa4rg", KeyProblem::None},
                    KeyCase{"longest", std::string(128, 'k'), KeyProblem::None},
                    KeyCase{"empty", "", KeyProblem::Empty},
                    KeyCase{"too_long", std::string(129, 'k'), KeyProblem::TooLong},
                    KeyCase{"newline", "gems\n", KeyProblem::ControlCharacter},
                    KeyCase{"nul", std::string("ge\0ms", 5), KeyProblem::ControlCharacter},
                    KeyCase{"delete", "gems\x7f", KeyProblem::ControlCharacter},
                    KeyCase{"c1_control", "gems\xc2\x85", KeyProblem::ControlCharacter},
                    KeyCase{"lone_continuation", "gems\x80", KeyProblem::NotUtf8},
                    KeyCase{"overlong_slash", "\xc0\xaf", KeyProblem::NotUtf8},
                    KeyCase{"surrogate", "\xed\xa0\x80", KeyProblem::NotUtf8},
                    KeyCase{"cut_sequence", "f\xc3", KeyProblem::NotUtf8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, ARefusedKeyIsNamedOnceAndNeverStored) {
  MemorySettingsStore s;
  LogCapture log;
  s.setInt("gems\n", 5);
  s.setInt("gems\n", 6);
  EXPECT_EQ(s.getInt("gems\n"), 0);
  EXPECT_TRUE(s.all().empty());
  // One line per refused key (the read reuses it), naming it with the byte shown.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "Settings store: refused to write key \"gems\\x0a\": the key contains a control "
            "character (keys are 1 to 128 bytes of plain text)");
}

TEST(SettingsStore, TheDiskStoreRefusesTheSameKeys) {
  testsupport::TempDir dir;
  auto s = openSettingsStore(dir.path());
  s->setInt("", 1);
  s->setInt(std::string(200, 'x'), 1);
  EXPECT_TRUE(s->all().empty());
}

namespace {
// Sets a variable, or unsets it when `value` is null, and restores the earlier state on
// destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
  const char* mName;
  // Empty means the variable was not set before, which is different from being set to an empty
  // string.
  std::optional<std::string> mOld;
};
}  // namespace

TEST(DataDir, ComesFromTheOptionThenTheTestVariableThenXdgThenHome) {
  ScopedEnv home("HOME", "/home/p");
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
  ScopedEnv test("GRINHOUSE_DATA_DIR", "/tmp/t");
  EXPECT_EQ(resolveDataDir("/opt/d"), "/opt/d");
  EXPECT_EQ(resolveDataDir(""), "/tmp/t");
  // The sources are taken away one by one, so each check reaches the next in line. Changing the
  // variables directly is fine here: the guards above still restore what they saw at the start.
  unsetenv("GRINHOUSE_DATA_DIR");
  EXPECT_EQ(resolveDataDir(""), "/xdg/grinhouse");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // ignored, as XDG says
  EXPECT_EQ(resolveDataDir(""), "/home/p/.local/share/grinhouse");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(resolveDataDir(""), "");
}

TEST(DataDir, NoFolderAtAllGivesAnInMemoryStoreThatSaysWhy) {
  LogCapture log;
  auto s = openSettingsStore("");
  EXPECT_EQ(s->status().mode, StoreMode::InMemory);
  EXPECT_NE(s->status().reason.find("there is no data folder"), std::string::npos);
  EXPECT_EQ(log.lines().size(), 1u);
}
