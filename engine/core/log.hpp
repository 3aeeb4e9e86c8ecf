// The one log of the program. Game diagnostics ("Level 10 is running") go
// through log(); engine modules use logWarn/logError for bad data and failed
// modules. A LogCapture (tests) reads the lines back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

void log(std::string_view line);  // a game log line, Info level
void logDebug(std::string_view line);
void logWarn(std::string_view line);
void logError(std::string_view line);
void logAt(LogLevel level, std::string_view line);

template <class... A>
void logf(fmt::format_string<A...> f, A&&... args) {
  log(fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void warnf(fmt::format_string<A...> f, A&&... args) {
  logWarn(fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void errorf(fmt::format_string<A...> f, A&&... args) {
  logError(fmt::format(f, std::forward<A>(args)...));
}

// Where the log goes: stderr always (quiet drops Info and Debug there), and a
// file when one is given.
void configureLog(bool verbose, bool quiet, const std::string& filePath = {});

// Collects every line logged while it lives (nesting allowed).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return mLines; }
  bool contains(std::string_view text) const;  // some line equals text
  bool containsSubstring(std::string_view text) const;
  size_t count(std::string_view text) const;
  void clear() { mLines.clear(); }

 private:
  friend void logAt(LogLevel, std::string_view);
  std::vector<Line> mLines;
};

}  // namespace engine
