/*
 * Opens checked addresses by starting a separate program for each, without waiting for it to
 * finish. Both openers pass through the same judgement, so a recorded outcome follows the same
 * rules as a real one. Started processes are kept in a list until they are collected, which
 * happens at each open, at destruction and on request.
 */
#include "engine/services/url_opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.hpp"

extern char** environ;

namespace engine::services {

namespace {

// Started is provisional here: it means only that the check passed, and the caller settles the
// final outcome.
OpenResult judge(std::string_view url, const std::vector<std::string>& allowed) {
  OpenResult r;
  r.outcome = OpenOutcome::Started;
  r.check = checkUrl(url, allowed);
  if (!r.check.accepted()) {
    // The address as a log line can show it: control bytes would break the line.
    std::string shown;
    // Only the first 200 bytes are shown, but the position in the message counts within the full
    // address.
    for (char c : url.substr(0, 200)) {
      auto u = static_cast<unsigned char>(c);
      shown += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    r.outcome = OpenOutcome::Refused;
    r.message = fmt::format("Refused to open \"{}\": it {}", shown, describe(r.check, url));
  }
  return r;
}

}  // namespace

DesktopUrlOpener::DesktopUrlOpener(std::vector<std::string> allowed, std::string program)
    : mAllowed(std::move(allowed)), mProgram(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
  // Openers still running are left to finish on their own (init adopts them).
  reap();
}

OpenResult DesktopUrlOpener::open(std::string_view url) {
  reap();
  OpenResult r = judge(url, mAllowed);
  if (r.outcome == OpenOutcome::Refused) {
    logWarn(r.message);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No input, no chatter on our output, none of our files (databases, sockets).
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Runs in the child only, and closes each descriptor from 3 up; 0 and 1 were replaced above, and
  // 2 stays inherited.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A string_view need not end in a null byte and argv needs mutable pointers, hence the copy.
  std::string address(url);
  char* argv[] = {mProgram.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno, so strerror takes rc.
  int rc = posix_spawnp(&pid, mProgram.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.outcome = OpenOutcome::Failed;
    r.message = fmt::format("Cannot open {}: {} could not be started ({})", address, mProgram,
                            std::strerror(rc));
    logError(r.message);
    return r;
  }
  mChildren.push_back({pid, address});
  r.outcome = OpenOutcome::Started;
  r.message = fmt::format("Opening {}", address);
  log(r.message);
  return r;
}

bool DesktopUrlOpener::reap(std::chrono::milliseconds wait) {
  // With a zero wait the deadline has passed after one sweep, so the call does not sleep.
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    for (size_t i = 0; i < mChildren.size();) {
      int status = 0;
      // WNOHANG returns 0 while the child runs. Otherwise the entry goes, even on an error (-1),
      // which is not logged.
      pid_t done = waitpid(mChildren[i].pid, &status, WNOHANG);
      if (done == 0) {
        ++i;
        continue;
      }
      // posix_spawnp reports a missing program through the child's exit code 127.
      if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127)
        errorf("Cannot open {}: {} was not found", mChildren[i].url, mProgram);
      else if (done > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        warnf("{} could not open {} (exit status {})", mProgram, mChildren[i].url,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      // The next child moves into slot i, so i must not advance.
      mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (mChildren.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return mChildren.empty();
}

OpenResult RecordingUrlOpener::open(std::string_view url) {
  OpenResult r = judge(url, mAllowed);
  if (r.outcome == OpenOutcome::Refused) {
    logWarn(r.message);
  } else {
    r.outcome = OpenOutcome::Started;
    r.message = fmt::format("Opening {}", url);
  }
  // Refused addresses are recorded too; opened() filters them out.
  mRequests.push_back({std::string(url), r.outcome});
  return r;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  std::vector<std::string> out;
  for (auto& q : mRequests)
    if (q.outcome == OpenOutcome::Started) out.push_back(q.url);
  return out;
}

}  // namespace engine::services
