#include "engine/core/nesting.hpp"

#include <string>
#include <vector>

namespace engine {

namespace {

// Tracks the depth and the line; stops the count at the first excess.
struct Counter {
  size_t limit, line = 1;
  Nesting result;
  bool reach(size_t depth) {
    if (depth > result.depth) result.depth = depth;
    if (depth > limit && !result.tooDeepAt) result.tooDeepAt = line;
    return result.tooDeepAt != 0;
  }
};

// The index just past the string that opens at `i` (JSON or TOML quoting),
// counting the newlines it holds.
size_t skipString(std::string_view t, size_t i, Counter& c, bool toml) {
  const char q = t[i];
  const bool triple = toml && t.substr(i, 3) == std::string(3, q);
  const bool escapes = q == '"';
  for (i += triple ? 3 : 1; i < t.size(); ++i) {
    if (t[i] == '\n') {
      ++c.line;
      if (!triple && toml) return i;  // an unclosed one-line string: the parser says so
    }
    if (escapes && t[i] == '\\') {
      ++i;
      continue;
    }
    if (t[i] == q && (!triple || t.substr(i, 3) == std::string(3, q))) return i + (triple ? 3 : 1);
  }
  return t.size();
}

}  // namespace

Nesting jsonNesting(std::string_view t, size_t limit) {
  Counter c{limit};
  size_t depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == '"') {
      i = skipString(t, i, c, false) - 1;
    } else if (ch == '\n') {
      ++c.line;
    } else if (ch == '[' || ch == '{') {
      if (c.reach(++depth)) break;
    } else if ((ch == ']' || ch == '}') && depth > 0) {
      --depth;
    }
  }
  return c.result;
}

Nesting tomlNesting(std::string_view t, size_t limit) {
  Counter c{limit};
  enum class Mode { Key, Header, Value } mode = Mode::Key;
  struct Open {
    char kind;     // '{' inline table, '[' array
    size_t depth;  // the container's own depth
  };
  std::vector<Open> open;
  size_t header = 0;  // depth of the current [table]
  size_t key = 1;     // segments of the key being read
  size_t value = 0;   // depth of the value being read
  auto base = [&] { return open.empty() ? header : open.back().depth; };
  for (size_t i = 0; i < t.size() && !c.result.tooDeep(); ++i) {
    const char ch = t[i];
    if (ch == '"' || ch == '\'') {
      i = skipString(t, i, c, true) - 1;
      continue;
    }
    if (ch == '#') {
      while (i + 1 < t.size() && t[i + 1] != '\n') ++i;
      continue;
    }
    if (ch == '\n') ++c.line;
    switch (mode) {
      case Mode::Header:
        if (ch == '.') {
          c.reach(++key);
        } else if (ch == ']') {
          header = key;
          key = 1;
          mode = Mode::Key;
        }
        break;
      case Mode::Key:
        if (ch == '[' && open.empty()) {
          mode = Mode::Header;
          key = 1;
          c.reach(1);
        } else if (ch == '.') {
          c.reach(base() + ++key);
        } else if (ch == '=') {
          value = base() + key;
          c.reach(value);
          mode = Mode::Value;
        } else if (ch == '\n' || ch == '}') {
          key = 1;
          if (ch == '}' && !open.empty()) {  // an empty inline table
            value = open.back().depth;
            open.pop_back();
            mode = Mode::Value;
          }
        }
        break;
      case Mode::Value:
        if (ch == '{' || ch == '[') {
          open.push_back({ch, value});
          c.reach(value + 1);
          if (ch == '{') {
            mode = Mode::Key;
            key = 1;
          } else {
            ++value;
          }
        } else if ((ch == '}' || ch == ']') && !open.empty()) {
          value = open.back().depth;
          open.pop_back();
        } else if (ch == ',' && !open.empty()) {
          if (open.back().kind == '{') {
            mode = Mode::Key;
            key = 1;
          } else {
            value = open.back().depth + 1;
          }
        } else if (ch == '\n' && open.empty()) {
          mode = Mode::Key;
          key = 1;
        }
        break;
    }
  }
  return c.result;
}

}  // namespace engine
