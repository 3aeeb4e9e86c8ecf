// `grinhouse store ...` end to end: the built program, run as a tester would.
#include <gtest/gtest.h>

#include "tests/engine/store/run_program.hpp"
#include "tests/support/test_world.hpp"

using testprogram::grinhouse;
using testprogram::ProgramRun;

namespace {

class StoreCommand : public testing::Test {
 protected:
  testsupport::TempDir dir;
  ProgramRun run(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(dir.path());
    return grinhouse(std::move(args));
  }
};

}  // namespace

TEST_F(StoreCommand, SetGetAndDumpRoundTrip) {
  EXPECT_EQ(run({"store", "set", "LevelNo", "4"}).exitCode, 0);
  EXPECT_EQ(run({"store", "set", "gems", "-25"}).exitCode, 0);
  EXPECT_EQ(run({"store", "set", "Item Purchased lighter", "2147483647"}).exitCode, 0);
  ProgramRun get = run({"store", "get", "LevelNo"});
  EXPECT_EQ(get.exitCode, 0);
  EXPECT_EQ(get.out, "4\n");
  EXPECT_EQ(run({"store", "get", "gems"}).out, "-25\n");
  ProgramRun dump = run({"store", "dump"});
  EXPECT_EQ(dump.exitCode, 0);
  // Sorted by key (byte order: upper case first), tab between key and value.
  EXPECT_EQ(dump.out, "Item Purchased lighter\t2147483647\nLevelNo\t4\ngems\t-25\n");
}

TEST_F(StoreCommand, AnAbsentKeyReadsZero) {
  ProgramRun get = run({"store", "get", "diamonds"});
  EXPECT_EQ(get.exitCode, 0);
  EXPECT_EQ(get.out, "0\n");
  EXPECT_EQ(run({"store", "dump"}).out, "");
}

TEST_F(StoreCommand, BadInputIsRefusedWithExitCode2AndNothingStored) {
  ProgramRun big = run({"store", "set", "gems", "2147483648"});  // INT32_MAX + 1
  EXPECT_EQ(big.exitCode, 2);
  EXPECT_NE(big.err.find("VALUE"), std::string::npos) << big.err;
  ProgramRun word = run({"store", "set", "gems", "many"});
  EXPECT_EQ(word.exitCode, 2);
  ProgramRun key = run({"store", "set", std::string(200, 'k'), "1"});
  EXPECT_EQ(key.exitCode, 2);
  EXPECT_NE(key.err.find("the key is longer than 128 bytes"), std::string::npos) << key.err;
  EXPECT_EQ(run({"store", "dump"}).out, "");
}

TEST_F(StoreCommand, ASetThatCannotBeSavedFailsWithTheReason) {
  ProgramRun r = grinhouse({"store", "set", "gems", "1", "--data-dir", "/proc/grinhouse-nowhere"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.err.find("store set: not saved: cannot create the data folder /proc/grinhouse-nowhere"),
      std::string::npos)
      << r.err;
}

TEST_F(StoreCommand, TheTestVariableNamesTheFolderWhenNoOptionDoes) {
  std::string env = "GRINHOUSE_DATA_DIR=" + dir.path();
  EXPECT_EQ(grinhouse({"store", "set", "LevelNo", "9"}, {env}).exitCode, 0);
  EXPECT_EQ(run({"store", "get", "LevelNo"}).out, "9\n");
}
