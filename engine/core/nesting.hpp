// How deep a data file nests, counted on its text before any parser sees it.
// Parsers and the readers behind them recurse once per level (toml++ on
// dotted keys, the scene reader on children, JSON printing and copying), and
// a few thousand levels overflow the stack; every reader of nested data
// refuses a text past its limit with the line where it went too deep.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The nesting the data files of this game may use (arrays and objects or
// tables together); the deepest shipped file uses about a quarter of it.
inline constexpr size_t kMaxDataNesting = 100;

struct Nesting {
  size_t depth = 0;      // the deepest level reached (up to limit + 1: counting stops there)
  size_t tooDeepAt = 0;  // the 1-based line where it first went past the limit, 0 if never
  bool tooDeep() const { return tooDeepAt != 0; }
};

// JSON: arrays and objects (text inside strings does not count).
Nesting jsonNesting(std::string_view text, size_t limit = kMaxDataNesting);

// TOML: table-header and dotted-key segments, inline tables and arrays.
Nesting tomlNesting(std::string_view text, size_t limit = kMaxDataNesting);

}  // namespace engine
