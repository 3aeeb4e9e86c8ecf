/*
 * Prints the events of the outbox as JSON lines, optionally from a given time on. exportEvents
 * first passes the since text through normalizeUtc, which gives the same fixed form that formatUtc
 * writes, then opens the outbox for reading and prints each event that forEach hands it.
 * normalizeUtc walks the text with one index that digits and expect move forward, so the order of
 * those calls is the grammar. A bad time ends the export before the outbox is opened.
 */
#include "engine/services/analytics_export.hpp"

#include <cctype>
#include <chrono>
#include <ctime>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/store/event_outbox.hpp"

namespace engine::services {

namespace {

// Reads exactly `n` digits at `i`.
bool digits(std::string_view s, size_t& i, size_t n, int& out) {
  // The index moves only when all n digits are there; after a failure out may hold a partial
  // number and must not be used.
  if (i + n > s.size()) return false;
  out = 0;
  for (size_t k = 0; k < n; ++k) {
    char c = s[i + k];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = out * 10 + (c - '0');
  }
  i += n;
  return true;
}

bool expect(std::string_view s, size_t& i, char c) {
  if (i < s.size() && s[i] == c) {
    ++i;
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> normalizeUtc(std::string_view s) {
  size_t i = 0;
  int year, month, day, hour = 0, minute = 0, second = 0, millis = 0;
  if (!digits(s, i, 4, year) || !expect(s, i, '-') || !digits(s, i, 2, month) ||
      !expect(s, i, '-') || !digits(s, i, 2, day))
    return std::nullopt;
  // The time part is optional, and an offset may follow a bare date: 2025-06-07+02:00 means
  // midnight at that offset and gives 2025-06-06T22:00:00.000Z.
  if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
    ++i;
    if (!digits(s, i, 2, hour) || !expect(s, i, ':') || !digits(s, i, 2, minute))
      return std::nullopt;
    if (expect(s, i, ':')) {
      if (!digits(s, i, 2, second)) return std::nullopt;
      if (expect(s, i, '.') || expect(s, i, ',')) {
        // Up to milliseconds count; further digits are read and dropped.
        int scale = 100;
        size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
          // The scale goes 100, 10, 1, 0: .5 adds 500, and .1239 adds 100, 20 and 3, the 9 being
          // ignored.
          if (scale > 0) millis += (s[i] - '0') * scale;
          scale /= 10;
          ++i;
        }
        if (i == start) return std::nullopt;
      }
    }
  }
  int offsetMinutes = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i] == '-' ? -1 : 1, oh, om;
    ++i;
    if (!digits(s, i, 2, oh)) return std::nullopt;
    // The colon is optional, so +0200 and +02:00 both give 120 minutes.
    expect(s, i, ':');
    if (!digits(s, i, 2, om) || oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = sign * (oh * 60 + om);
  }
  if (i != s.size()) return std::nullopt;
  // The day has no upper limit here because that depends on the month; the check after timegm
  // catches it.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  std::time_t t = timegm(&tm);
  // timegm rolls 31 June over to 1 July: such a date is not a date.
  if (tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;
  // Formatted from time_t, not a clock's time point: nanosecond clocks end
  // in 2262, and "--since 2999-01-01" is a fair thing to ask.
  std::time_t utc = t - static_cast<std::time_t>(offsetMinutes) * 60;
  std::tm out{};
  gmtime_r(&utc, &out);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", out.tm_year + 1900,
                     out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec, millis);
}

int exportEvents(const std::string& dataDir, std::string_view since, std::FILE* out) {
  std::string from;
  if (!since.empty()) {
    std::optional<std::string> n = normalizeUtc(since);
    if (!n) {
      errorf(
          "analytics export: --since \"{}\" is not a time (expected ISO 8601 such as "
          "2025-06-07 or 2025-06-07T10:15:30Z)",
          since.substr(0, 80));
      return 2;
    }
    from = *n;
  }
  std::string error;
  std::unique_ptr<store::EventOutbox> outbox = store::EventOutbox::openForReading(dataDir, error);
  if (!outbox) {
    // No outbox yet is an empty one; an unreadable one is a failure.
    if (error.starts_with("there is no outbox")) {
      log("analytics export: " + error);
      return 0;
    }
    errorf("analytics export: {}", error);
    return 1;
  }
  bool ok = outbox->forEach(from, [&](const store::OutboxEvent& e) {
    nlohmann::ordered_json j;
    j["id"] = e.id;
    j["time"] = e.timeUtc;
    j["event"] = e.name;
    j["session"] = e.session;
    j["build"] = e.build;
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped.
    // The replace handler puts U+FFFD for bytes that are not UTF-8, where the default would throw.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(out, "%s\n", line.c_str());
  });
  if (!ok) {
    errorf("analytics export: reading {} failed ({})", outbox->path(), outbox->error());
    return 1;
  }
  return 0;
}

}  // namespace engine::services
