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

// Where the log goes: stderr always (quiet drops Info and Debug there; Debug
// shows only when verbose), and a file when one is given, which takes every
// level and is flushed line by line (a killed run keeps its log).
void configureLog(bool verbose, bool quiet, const std::string& filePath = {});

// While it lives, what libraries write straight to the process's stderr (ALSA,
// Wayland, Mesa, OpenAL) is held back and then logged at Debug level, one line
// each, after `source` ("SDL: ALSA lib ..."). The log itself keeps writing to
// the terminal meanwhile. Wrap library calls only: a crash inside one still
// prints to stderr once the guard is gone, not before.
class LibraryOutputToLog {
 public:
  explicit LibraryOutputToLog(std::string source);
  ~LibraryOutputToLog();
  LibraryOutputToLog(const LibraryOutputToLog&) = delete;
  LibraryOutputToLog& operator=(const LibraryOutputToLog&) = delete;

 private:
  std::string mSource;
  int mSaved = -1;        // the stderr to put back
  void* mFile = nullptr;  // FILE* that took stderr's place
};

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
