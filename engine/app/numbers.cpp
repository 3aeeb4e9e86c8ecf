/*
 * Turns typed text into finite, range-checked doubles, and words the refusal for text that fails.
 * parseRealList cuts its text at the separator and runs parseReal on each part, so one bad part
 * refuses the whole list.
 */
#include "engine/app/numbers.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/printable.hpp"

namespace engine {

std::optional<double> parseReal(std::string_view text, double min, double max) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so the ptr test refuses "1.5x". NaN
  // compares false with both bounds and needs the isfinite test.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < min || v > max)
    return std::nullopt;
  return v;
}

std::optional<std::vector<double>> parseRealList(std::string_view text, char sep, size_t count,
                                                 size_t orCount) {
  std::vector<double> out;
  for (size_t start = 0;;) {
    size_t stop = text.find(sep, start);
    // With no separator left, npos as the length takes the rest. "1,,2" and "1,2," each yield an
    // empty part, which parseReal refuses.
    std::string_view part =
        text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    auto v =
        parseReal(part, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  if (out.size() != count && (orCount == 0 || out.size() != orCount)) return std::nullopt;
  return out;
}

std::string describeBadNumber(std::string_view text, bool integer, std::string_view min,
                              std::string_view max) {
  std::string shown = printable(text.substr(0, 40)) + (text.size() > 40 ? "..." : "");
  return fmt::format("\"{}\" is not a {} from {} to {}", shown,
                     integer ? "whole decimal number" : "finite decimal number", min, max);
}

}  // namespace engine
