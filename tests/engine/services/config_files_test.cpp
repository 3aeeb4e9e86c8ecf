// Settings files as they come: only a regular file up to the size cap is
// read; a folder, a pipe or a device is refused at once with its name; a
// file full of unknown names gives a few lines, not one per name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::services::Config;

TEST(ConfigFiles, OnlyRegularFilesUpToTheCapAreRead) {
  testsupport::TempDir dir;
  const std::string fifo = dir.path() + "/fifo.toml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.path() + "/big.toml";
  std::ofstream(big) << "# " << std::string(Config::kMaxFileBytes, 'x') << "\n";
  const std::string good = dir.path() + "/good.toml";
  std::ofstream(good) << "[ads]\nkeyword = \"k\"\n";
  struct Case {
    std::string path, why;
  };
  for (const Case& c : {Case{fifo, "not a regular file"}, Case{"/dev/zero", "not a regular file"},
                        Case{dir.path(), "it is a folder"}, Case{big, "larger than 1024 KiB"},
                        Case{dir.path() + "/none.toml", "No such file"}}) {
    LogCapture log;
    Config cfg;
    // A FIFO with no writer would block a plain open for ever: bound the wait.
    auto done = std::async(std::launch::async, [&] { return cfg.mergeFile(c.path); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.path;
    EXPECT_FALSE(done.get()) << c.path;
    ASSERT_EQ(log.lines().size(), 1u) << c.path;
    EXPECT_NE(log.lines()[0].text.find(c.path), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(c.why), std::string::npos) << log.lines()[0].text;
  }
  Config cfg;
  EXPECT_TRUE(cfg.mergeFile(good));
  EXPECT_EQ(cfg.getString("ads.keyword"), "k");
}

TEST(ConfigFiles, UnknownNamesAreSummarisedAfterAFew) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "[junk" + std::to_string(i) + "]\nx = 1\n";
  text += "[ads]\nkeyword = \"k\"\n";
  LogCapture log;
  Config cfg;
  ASSERT_TRUE(cfg.mergeString(text, "wrong.toml"));
  ASSERT_EQ(log.lines().size(), 6u);
  EXPECT_TRUE(log.contains("wrong.toml:1: unknown setting 'junk0' (ignored)"));
  EXPECT_TRUE(log.contains("wrong.toml: 195 more unknown settings and tables (ignored)"));
  EXPECT_EQ(cfg.getString("ads.keyword"), "k");
}

TEST(LogLines, ControlBytesFromInputAreEscaped) {
  LogCapture log;
  engine::warnf("unknown setting '{}'", std::string("a\x1b[2J\rb\nfake: line\x7f"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "unknown setting 'a\\x1b[2J\\x0db\n  fake: line\\x7f'");
}
