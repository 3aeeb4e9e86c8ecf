// Runs the built `grinhouse` (GRINHOUSE_EXE, set by CMake) as a player or a
// tester would, without a shell, and collects its output and exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testprogram {

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the program with `args` (no shell), the environment plus `env`.
inline ProgramRun grinhouse(std::vector<std::string> args, std::vector<std::string> env = {}) {
  int outPipe[2], errPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    for (auto& e : env) putenv(e.data());
    std::vector<char*> argv{const_cast<char*>(GRINHOUSE_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(GRINHOUSE_EXE, argv.data());
    _exit(127);
  }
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

}  // namespace testprogram
