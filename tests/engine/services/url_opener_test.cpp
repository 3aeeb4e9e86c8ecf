#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/services/url_opener.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::services;
using engine::LogCapture;

namespace {

// The settings' addresses: one with a query string a shell would split at '&'.
const std::vector<std::string> kAllowed{
    "https://store.grinhouse.example/app?id=grinhouse&hl=en",
    "http://grinhouse.example/privacy",
};

struct OpenCase {
  const char* name;
  const char* url;
  OpenOutcome outcome;
};
class OpenerTable : public testing::TestWithParam<OpenCase> {};

// Every address the tests try: the settings' own, then what must never run.
const OpenCase kCases[] = {
    {"settings_https", "https://store.grinhouse.example/app?id=grinhouse&hl=en",
     OpenOutcome::Started},
    {"settings_http", "http://grinhouse.example/privacy", OpenOutcome::Started},
    {"not_in_settings", "https://elsewhere.example/", OpenOutcome::Refused},
    {"file_scheme", "file:///etc/passwd", OpenOutcome::Refused},
    {"javascript", "javascript:alert(document.cookie)", OpenOutcome::Refused},
    {"double_quote", "http://grinhouse.example/privacy\"", OpenOutcome::Refused},
    {"single_quote", "http://grinhouse.example/privacy'", OpenOutcome::Refused},
    {"semicolon", "http://grinhouse.example/privacy;touch /tmp/x", OpenOutcome::Refused},
    {"space", "http://grinhouse.example/privacy --new-window", OpenOutcome::Refused},
    {"command_substitution", "http://grinhouse.example/$(touch /tmp/x)", OpenOutcome::Refused},
    {"backticks", "http://grinhouse.example/`touch /tmp/x`", OpenOutcome::Refused},
    {"option_injection", "--help", OpenOutcome::Refused},
};

}  // namespace

TEST_P(OpenerTable, TheRecordingDoubleJudgesAsTheRealOne) {
  RecordingUrlOpener o(kAllowed);
  LogCapture log;
  OpenResult r = o.open(GetParam().url);
  EXPECT_EQ(r.outcome, GetParam().outcome) << r.message;
  ASSERT_EQ(o.requests().size(), 1u);
  // A refusal is one warning naming the address; an accepted one logs nothing here.
  EXPECT_EQ(log.lines().size(), GetParam().outcome == OpenOutcome::Refused ? 1u : 0u);
  if (GetParam().outcome == OpenOutcome::Refused) {
    EXPECT_TRUE(log.lines()[0].text.starts_with("Refused to open \"")) << log.lines()[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OpenerTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DesktopOpener : public testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string record() const { return dir.path() + "/record.txt"; }
  void SetUp() override { setenv("GRINHOUSE_RECORD_FILE", record().c_str(), 1); }
  void TearDown() override { unsetenv("GRINHOUSE_RECORD_FILE"); }
  std::string recorded() {
    std::ifstream in(record());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(DesktopOpener, StartsTheOpenerDirectlyWithTheAddressAsOneArgument) {
  DesktopUrlOpener o(kAllowed, RECORD_ARGS_EXE);
  OpenResult r = o.open(kAllowed[0]);
  ASSERT_EQ(r.outcome, OpenOutcome::Started) << r.message;
  ASSERT_TRUE(o.reap(std::chrono::seconds(10)));
  // No shell in between: the opener's parent is this test process, its
  // program is the recorder itself, and the address arrives whole — '&' and
  // '?' untouched, one argument.
  EXPECT_EQ(recorded(),
            "ppid=" + std::to_string(getpid()) +
                "\nexe=" + std::filesystem::canonical(RECORD_ARGS_EXE).string() +
                "\nargc=2\narg=https://store.grinhouse.example/app?id=grinhouse&hl=en\n");
}

TEST_F(DesktopOpener, RefusedAddressesStartNothing) {
  DesktopUrlOpener o(kAllowed, RECORD_ARGS_EXE);
  for (const OpenCase& c : kCases) {
    if (c.outcome != OpenOutcome::Refused) continue;
    LogCapture log;
    EXPECT_EQ(o.open(c.url).outcome, OpenOutcome::Refused) << c.name;
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
  }
  EXPECT_TRUE(o.reap());
  EXPECT_FALSE(std::filesystem::exists(record())) << "the recorder never ran";
}

TEST_F(DesktopOpener, AMissingOpenerProgramIsSaid) {
  DesktopUrlOpener o(kAllowed, "grinhouse-no-such-opener");
  LogCapture log;
  OpenResult r = o.open(kAllowed[1]);
  o.reap(std::chrono::seconds(10));
  // Either posix_spawnp says so at once, or the child exits 127 and reap says so.
  EXPECT_TRUE(log.containsSubstring("grinhouse-no-such-opener")) << r.message;
  EXPECT_NE(r.outcome, OpenOutcome::Refused);
}
