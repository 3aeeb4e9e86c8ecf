// `grinhouse analytics export` end to end: the built program, run as a tester would.
#include <gtest/gtest.h>

#include "engine/services/analytics.hpp"
#include "tests/engine/store/run_program.hpp"
#include "tests/support/test_world.hpp"

using testprogram::grinhouse;

TEST(AnalyticsCommand, ExportsTheOutboxAsJsonLines) {
  testsupport::TempDir dir;
  {
    // The block ends the service, and its destructor writes the queued events before the program
    // reads the folder.
    engine::services::OutboxAnalytics a(dir.path(), 1000, "9.9.9");
    a.initialize();
    a.designEvent("Level Started 1");
    a.designEvent("Second Chance Used");
  }
  auto all = grinhouse({"analytics", "export", "--data-dir", dir.path()});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  // One line for each event, so two newlines.
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 2);
  EXPECT_NE(all.out.find("\"event\":\"Second Chance Used\""), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("\"build\":\"9.9.9\""), std::string::npos);

  auto future =
      grinhouse({"analytics", "export", "--since", "2999-01-01", "--data-dir", dir.path()});
  EXPECT_EQ(future.exitCode, 0);
  // A valid time later than both events is no error: exit code 0 and no output.
  EXPECT_EQ(future.out, "");
  auto bad = grinhouse({"analytics", "export", "--since", "soon", "--data-dir", dir.path()});
  // An unreadable time exits with 2, which sets it apart from an empty result.
  EXPECT_EQ(bad.exitCode, 2);
}
