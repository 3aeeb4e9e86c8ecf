#include "engine/core/log.hpp"

#include "engine/core/printable.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::vector<LogCapture*> captures;
};

LogState& state() {
  static LogState s;
  return s;
}

spdlog::logger& logger() {
  LogState& s = state();
  if (!s.logger) {
    s.logger = std::make_shared<spdlog::logger>(
        "grinhouse", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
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
  const std::string escaped = plain ? std::string() : printable(raw);
  const std::string_view line = plain ? raw : std::string_view(escaped);
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  logger().log(toSpd(level), "{}", line);
  for (LogCapture* c : s.captures) c->mLines.push_back({level, std::string(line)});
}

void log(std::string_view line) { logAt(LogLevel::Info, line); }
void logDebug(std::string_view line) { logAt(LogLevel::Debug, line); }
void logWarn(std::string_view line) { logAt(LogLevel::Warn, line); }
void logError(std::string_view line) { logAt(LogLevel::Error, line); }

void configureLog(bool verbose, bool quiet, const std::string& filePath) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  err->set_level(quiet ? spdlog::level::warn
                       : (verbose ? spdlog::level::debug : spdlog::level::info));
  std::vector<spdlog::sink_ptr> sinks{err};
  if (!filePath.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath, true));
    } catch (const spdlog::spdlog_ex&) {
      // The stderr sink still works; say so there.
      err->log(spdlog::details::log_msg("grinhouse", spdlog::level::warn,
                                        "cannot open the log file " + filePath));
    }
  }
  s.logger = std::make_shared<spdlog::logger>("grinhouse", sinks.begin(), sinks.end());
  s.logger->set_pattern("[%H:%M:%S.%e] %^%l%$: %v");
  s.logger->set_level(spdlog::level::debug);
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

size_t LogCapture::count(std::string_view text) const {
  return static_cast<size_t>(
      std::count_if(mLines.begin(), mLines.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
