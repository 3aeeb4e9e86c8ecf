// `grinhouse store ...` end to end: the built program, run as a tester would.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/store/run_program.hpp"
#include "tests/support/test_world.hpp"

using testprogram::grinhouse;
using testprogram::ProgramRun;

namespace {

class StoreCommand : public testing::Test {
 protected:
  testsupport::TempDir dir;
  ProgramRun run(std::vector<std::string> args) {
    // Appended after the test's own arguments, so flags such as --force come before it.
    args.push_back("--data-dir");
    args.push_back(dir.path());
    return grinhouse(std::move(args));
  }
};

}  // namespace

TEST_F(StoreCommand, SetGetAndDumpRoundTrip) {
  EXPECT_EQ(run({"store", "set", "LevelNo", "4"}).exitCode, 0);
  // Outside the game's rules only on purpose.
  EXPECT_EQ(run({"store", "set", "gems", "-25", "--force"}).exitCode, 0);
  // The largest int32 value has to come through set and dump unchanged.
  EXPECT_EQ(run({"store", "set", "Item Purchased lighter", "2147483647", "--force"}).exitCode, 0);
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
  // All three refusals are checked at once: an empty dump means that none of them left an entry.
  EXPECT_EQ(run({"store", "dump"}).out, "");
}

TEST_F(StoreCommand, ASetThatCannotBeSavedFailsWithTheReason) {
  // Goes round run(), whose own --data-dir would be added to this one.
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

TEST_F(StoreCommand, OnlyWholeDecimalNumbersAreStored) {
  // `stored` is what get prints after the attempt, so a refused text has to leave the previous
  // row's value in place.
  struct Case {
    const char* text;
    int exitCode;
    const char* stored;
  };
  // The rows share one folder and depend on their order. "-0" stores 0, then "010" stores 10, read
  // as decimal and not as octal 8. The refused rows that follow must all still show that 10, until
  // the last row replaces it with INT32_MAX.
  for (const Case& c :
       {Case{"-0", 0, "0\n"}, Case{"010", 0, "10\n"}, Case{"0x10", 2, "10\n"}, Case{"", 2, "10\n"},
        Case{" 5", 2, "10\n"}, Case{"5 ", 2, "10\n"}, Case{"+5", 2, "10\n"}, Case{"1e3", 2, "10\n"},
        Case{"5.0", 2, "10\n"}, Case{"nan", 2, "10\n"}, Case{"99999999999", 2, "10\n"},
        Case{"2147483647", 0, "2147483647\n"}}) {
    ProgramRun r = run({"store", "set", "gems", c.text});
    EXPECT_EQ(r.exitCode, c.exitCode) << '"' << c.text << "\" " << r.err;
    EXPECT_EQ(run({"store", "get", "gems"}).out, c.stored) << '"' << c.text << '"';
  }
}

TEST_F(StoreCommand, SetKnowsTheGamesKeysAndTheirRanges) {
  struct Case {
    const char* key;
    const char* value;
    int exitCode;
  };
  // LevelNo takes 10 but not 11, and gems refuses -1, a value the round-trip test could store only
  // with --force. "Gems" is refused for its capital letter: keys are matched by case.
  for (const Case& c : {Case{"LevelNo", "10", 0}, Case{"LevelNo", "11", 2}, Case{"gems", "-1", 2},
                        Case{"diamonds", "0", 0}, Case{"init", "2", 2}, Case{"Gems", "5", 2},
                        Case{"tempTorch", "1", 0}}) {
    ProgramRun r = run({"store", "set", c.key, c.value});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.key << " " << c.value << ": " << r.err;
  }
  ProgramRun unknown = run({"store", "set", "Gems", "5"});
  EXPECT_NE(unknown.err.find("\"Gems\" is not a key of the game's record"), std::string::npos)
      << unknown.err;
  // Exactly the accepted rows are there: LevelNo is still 10 after the refused 11. diamonds is
  // listed with 0 because it was set, though an absent key would also read 0.
  EXPECT_EQ(run({"store", "dump"}).out, "LevelNo\t10\ndiamonds\t0\ntempTorch\t1\n");
  // --force lets the same key and value through that were refused a moment ago.
  EXPECT_EQ(run({"store", "set", "Gems", "5", "--force"}).exitCode, 0);
  EXPECT_EQ(run({"store", "get", "Gems"}).out, "5\n");
}

TEST_F(StoreCommand, DumpFailsWhenItDidNotReadTheFileItWasAskedFor) {
  ASSERT_EQ(run({"store", "set", "gems", "3"}).exitCode, 0);
  // The same command succeeds on the intact file, so the failure below comes from the damage
  // alone.
  EXPECT_EQ(run({"store", "dump"}).exitCode, 0);
  {
    // The inner scope closes the stream, so the garbage is written out before the program starts.
    std::ofstream f(dir.path() + "/settings.db", std::ios::binary | std::ios::trunc);
    f << std::string(4096, 'x');
  }
  ProgramRun damaged = run({"store", "dump"});
  // The exit code tells a script that the output, if there is any, did not come from the file it
  // named.
  EXPECT_EQ(damaged.exitCode, 1) << "it moved the file aside and showed the copy";
  EXPECT_NE(damaged.err.find("was damaged"), std::string::npos) << damaged.err;
  ProgramRun nowhere = grinhouse({"store", "dump", "--data-dir", "/proc/grinhouse-nowhere"});
  EXPECT_EQ(nowhere.exitCode, 1) << "an in-memory store is not the file";
}
