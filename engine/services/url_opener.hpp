// UrlOpener: opens an outbound link (the store page, the privacy policy, a
// social page) in the desktop's browser. Only http and https addresses that
// the settings files list (Config::linkAddresses()) are opened, and only
// after checkUrl() finds nothing a shell or a URL handler could misread;
// anything else is refused with one log line. The real opener starts
// `xdg-open URL` with posix_spawn — the address is one argument of a program,
// never a command line, so no shell ever reads it.
//
// Threading: main thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/url_check.hpp"

namespace engine::services {

enum class OpenOutcome {
  Started,  // the opener program was started (it reports its own failures later)
  Refused,  // the address failed the check: nothing was started
  Failed,   // the opener program could not be started
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Refused;
  UrlCheck check;       // why it was refused
  std::string message;  // the log line's words
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual OpenResult open(std::string_view url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  // `allowed`: the addresses of the settings files. `program`: looked up in
  // PATH; tests put a recorder there.
  explicit DesktopUrlOpener(std::vector<std::string> allowed, std::string program = "xdg-open");
  ~DesktopUrlOpener() override;

  OpenResult open(std::string_view url) override;
  // Collects finished opener processes (logging a failed one); true when none
  // is left. Waits up to `wait` for them.
  bool reap(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

 private:
  std::vector<std::string> mAllowed;
  std::string mProgram;
  struct Child {
    int pid;
    std::string url;
  };
  std::vector<Child> mChildren;
};

// Tests: judges each address as the real one does and remembers it; starts nothing.
class RecordingUrlOpener : public UrlOpener {
 public:
  explicit RecordingUrlOpener(std::vector<std::string> allowed) : mAllowed(std::move(allowed)) {}
  struct Request {
    std::string url;
    OpenOutcome outcome;
  };
  OpenResult open(std::string_view url) override;
  const std::vector<Request>& requests() const { return mRequests; }
  // The addresses that would have been opened.
  std::vector<std::string> opened() const;

 private:
  std::vector<std::string> mAllowed;
  std::vector<Request> mRequests;
};

}  // namespace engine::services
