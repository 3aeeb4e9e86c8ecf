/*
 * Reads the machine's total memory once, at construction, from the text of /proc/meminfo; the
 * parser works on text alone and gives no value for input it does not recognise.
 */
#include "engine/services/system_info.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine::services {

std::string_view toString(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Desktop: return "desktop";
    case DeviceKind::Handheld: return "handheld";
    case DeviceKind::Console: return "console";
  }
  return "unknown";
}

std::optional<int64_t> parseMemTotalKb(std::string_view text) {
  constexpr std::string_view key = "MemTotal:";
  size_t at = text.find(key);
  // Only the first match counts, and it must begin the text or a line.
  if (at == std::string_view::npos || (at > 0 && text[at - 1] != '\n')) return std::nullopt;
  size_t i = at + key.size();
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t kb = 0;
  // Padding was skipped because from_chars accepts no leading spaces; overflow sets ec.
  auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), kb);
  if (ec != std::errc() || kb <= 0) return std::nullopt;
  std::string_view rest = text.substr(static_cast<size_t>(end - text.data()));
  if (rest.substr(0, 3) != " kB") return std::nullopt;
  return kb;
}

ProcSystemInfo::ProcSystemInfo() {
  std::ifstream in("/proc/meminfo");
  std::ostringstream s;
  s << in.rdbuf();
  // Division rounds down: 1048575 kB becomes 1023 MB.
  if (auto kb = parseMemTotalKb(s.str()))
    mMemoryMb = *kb / 1024;
  else
    logWarn("System info: cannot read the total memory from /proc/meminfo; taking it as 0 MB");
}

}  // namespace engine::services
