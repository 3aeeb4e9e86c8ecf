// Numbers as a person types them on the command line: decimal digits only
// (a leading '-' for negatives), the whole text, within [min, max]; reals
// also finite. No octal ("010" is ten), no hex, no '+', no spaces, no
// "nan" or "inf". Every number the program takes from a user goes through
// these (cli.cpp, the developer switches).
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <std::integral T>
std::optional<T> parseInteger(std::string_view text, T min = std::numeric_limits<T>::min(),
                              T max = std::numeric_limits<T>::max()) {
  T v{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
  if (text.empty() || ec != std::errc() || ptr != end || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<double> parseReal(std::string_view text, double min, double max);

// "1.5,2,-3": `count` (or, when `orCount` > 0, that many) finite reals
// separated by `sep`; nothing when any part is not one.
std::optional<std::vector<double>> parseRealList(std::string_view text, char sep, size_t count,
                                                 size_t orCount = 0);

// "... is not a whole number from 0 to 9": the refusal, with the text shown safely.
std::string describeBadNumber(std::string_view text, bool integer, std::string_view min,
                              std::string_view max);

}  // namespace engine
