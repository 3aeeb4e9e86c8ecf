// `grinhouse store ...` end to end: the built program, run as a tester would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_world.hpp"

namespace {

struct ProgramRun {
  // Stays -1 unless the child ended by exiting itself; a child killed by a signal also gives -1,
  // which cannot be mistaken for a real exit code (0 to 255).
  int exitCode = -1;
  std::string out, err;
};

// Runs the program with `args` (no shell), the environment plus `env`.
ProgramRun grinhouse(std::vector<std::string> args, std::vector<std::string> env = {}) {
  int outPipe[2], errPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // putenv keeps the pointer instead of copying the text, so the strings must live until execv;
    // `env` is the function's own copy and does.
    for (auto& e : env) putenv(e.data());
    std::vector<char*> argv{const_cast<char*>(GRINHOUSE_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(GRINHOUSE_EXE, argv.data());
    // Reached only when execv failed. _exit leaves without running the exit handlers or flushing
    // the stdio buffers that the fork copied from the test process; 127 is what shells use for a
    // command that cannot be run.
    _exit(127);
  }
  // The parent has to give up its write ends, or the reads in `drain` would never see end of file
  // and the test would hang.
  close(outPipe[1]);
  close(errPipe[1]);
  ProgramRun r;
  auto drain = [](int fd, std::string& into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
    close(fd);
  };
  drain(outPipe[0], r.out);  // small outputs: the pipes cannot fill up
  drain(errPipe[0], r.err);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class StoreCommand : public testing::Test {
 protected:
  testsupport::TempDir dir;
  ProgramRun run(std::vector<std::string> args) {
    // The option goes last, so each test lists just the command and its operands.
    args.push_back("--data-dir");
    args.push_back(dir.path());
    return grinhouse(std::move(args));
  }
};

}  // namespace

TEST_F(StoreCommand, SetGetAndDumpRoundTrip) {
  // Each call is a process of its own, so a value read back later has to have come through the
  // data folder.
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
  // Calls grinhouse() directly because run() would append a second --data-dir.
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
  // The write found its folder through the variable and the read through the option; getting 9
  // back shows that both led to the same place.
  EXPECT_EQ(run({"store", "get", "LevelNo"}).out, "9\n");
}
