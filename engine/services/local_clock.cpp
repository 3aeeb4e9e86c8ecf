/*
 * Formats a time point as local date and time, to the second, with localtime_r filling a
 * caller-owned struct.
 */
#include "engine/services/local_clock.hpp"

#include <ctime>

namespace engine::services {

std::string formatLocalTime(LocalClock::TimePoint t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace engine::services
