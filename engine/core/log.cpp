/*
 * Sends log lines to the terminal and an optional file through one spdlog logger, and copies them
 * to the live LogCapture objects. The logger and the list of captures sit in one LogState behind
 * one mutex. Lines pass through logAt, which escapes them, takes the lock, logs and then copies.
 * LibraryOutputToLog parks what is written to fd 2 in a temporary file and replays it through
 * logDebug when it is destroyed.
 */
#include "engine/core/log.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/printable.hpp"

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  // Null until the first line or configureLog, whichever comes first.
  std::shared_ptr<spdlog::logger> logger;
  // Not owned: a LogCapture adds itself when built and takes itself out when destroyed.
  std::vector<LogCapture*> captures;
};

LogState& state() {
  static LogState s;
  return s;
}

// The terminal as it was at start-up, through a descriptor of its own: a
// LibraryOutputToLog that borrows fd 2 for a while does not swallow the log.
FILE* terminal() {
  static FILE* out = [] {
    int fd = dup(STDERR_FILENO);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    // fdopen takes over the descriptor only when it succeeds, so on failure it is closed here and
    // plain stderr serves instead.
    if (!f && fd >= 0) close(fd);
    return f ? f : stderr;
  }();
  return out;
}

using TerminalSink = spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;

std::shared_ptr<TerminalSink> terminalSink() {
  return std::make_shared<TerminalSink>(terminal(), spdlog::color_mode::automatic);
}

// Takes no lock itself, so the caller must hold the mutex. Until configureLog runs, debug lines
// are dropped.
spdlog::logger& logger() {
  LogState& s = state();
  if (!s.logger) {
    s.logger = std::make_shared<spdlog::logger>("grinhouse", terminalSink());
    s.logger->set_pattern("[%H:%M:%S.%e] %^%l%$: %v");
    s.logger->set_level(spdlog::level::info);
  }
  return *s.logger;
}

spdlog::level::level_enum toSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, the bytes of UTF-8 text are negative and would pass for control
    // characters. As unsigned they are 0x80 and up and go through unchanged.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\n')
      out += "\n  ";
    else if (c < 0x20 || c == 0x7f)
      out += fmt::format("\\x{:02x}", c);
    else
      out += ch;
  }
  return out;
}

void logAt(LogLevel level, std::string_view raw) {
  const bool plain = std::none_of(raw.begin(), raw.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
  });
  // Most lines need no escaping and are used without a copy. `escaped` must outlive `line`, which
  // may point into it.
  const std::string escaped = plain ? std::string() : printable(raw);
  const std::string_view line = plain ? raw : std::string_view(escaped);
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // The text goes in as an argument, not as the format, so braces in it are harmless.
  logger().log(toSpd(level), "{}", line);
  // Captures get lines of every level, even those the terminal hides, and in their escaped form: a
  // tab is found as \x09.
  for (LogCapture* c : s.captures) c->mLines.push_back({level, std::string(line)});
}

void log(std::string_view line) { logAt(LogLevel::Info, line); }
void logDebug(std::string_view line) { logAt(LogLevel::Debug, line); }
void logWarn(std::string_view line) { logAt(LogLevel::Warn, line); }
void logError(std::string_view line) { logAt(LogLevel::Error, line); }

void configureLog(bool verbose, bool quiet, const std::string& filePath) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  auto err = terminalSink();
  // Quiet wins when both flags are set.
  err->set_level(quiet ? spdlog::level::warn
                       : (verbose ? spdlog::level::debug : spdlog::level::info));
  std::vector<spdlog::sink_ptr> sinks{err};
  if (!filePath.empty()) {
    try {
      // The `true` empties an existing file. No level is set on this sink, so the file gets debug
      // lines even in a quiet run.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath, true));
    } catch (const spdlog::spdlog_ex&) {
      // The stderr sink still works; say so there.
      err->log(spdlog::details::log_msg("grinhouse", spdlog::level::warn,
                                        "cannot open the log file " + filePath));
    }
  }
  s.logger = std::make_shared<spdlog::logger>("grinhouse", sinks.begin(), sinks.end());
  s.logger->set_pattern("[%H:%M:%S.%e] %^%l%$: %v");
  // Lets everything through to the sinks, which then filter for themselves.
  s.logger->set_level(spdlog::level::debug);
  // Line by line: the file of a run killed, or still going, is complete.
  s.logger->flush_on(spdlog::level::debug);
}

LibraryOutputToLog::LibraryOutputToLog(std::string source) : mSource(std::move(source)) {
  FILE* held = std::tmpfile();
  if (!held) return;  // no temporary file: the noise shows, nothing is lost
  // Text still buffered belongs to the old stderr and must leave before fd 2 is turned.
  std::fflush(stderr);
  mSaved = dup(STDERR_FILENO);
  if (mSaved < 0 || dup2(fileno(held), STDERR_FILENO) < 0) {
    if (mSaved >= 0) close(mSaved);
    mSaved = -1;
    std::fclose(held);
    return;
  }
  // Set last, as the sign for the destructor that fd 2 really was redirected.
  mFile = held;
}

LibraryOutputToLog::~LibraryOutputToLog() {
  if (!mFile) return;
  FILE* held = static_cast<FILE*>(mFile);
  // Flushed while fd 2 still leads to the temporary file, so the last of the noise lands there
  // too.
  std::fflush(stderr);
  dup2(mSaved, STDERR_FILENO);
  close(mSaved);
  std::rewind(held);
  std::string line;
  // EOF also ends a line, so text without a final newline is kept. "a\r\n\nb" gives two lines, "a"
  // and "b".
  for (int c = std::fgetc(held);; c = std::fgetc(held)) {
    if (c == EOF || c == '\n') {
      if (!line.empty()) logDebug(mSource + ": " + line);
      line.clear();
      if (c == EOF) break;
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  std::fclose(held);
}

LogCapture::LogCapture() {
  std::lock_guard lock(state().mutex);
  state().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(state().mutex);
  auto& c = state().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::containsSubstring(std::string_view text) const {
  return std::any_of(mLines.begin(), mLines.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

// Compares whole lines; containsSubstring is the one that looks inside them.
size_t LogCapture::count(std::string_view text) const {
  return static_cast<size_t>(
      std::count_if(mLines.begin(), mLines.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
