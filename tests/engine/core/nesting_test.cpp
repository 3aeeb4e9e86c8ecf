// Counting how deep a data file nests, before any parser sees it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/nesting.hpp"

using engine::jsonNesting;
using engine::tomlNesting;

namespace {
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

TEST(Nesting, JsonCountsListsAndObjectsButNotStrings) {
  struct Case {
    std::string text;
    size_t depth;
  };
  // An escaped quote does not end a string: in the fifth text the brackets after it are still
  // text, and the depth of 3 comes from object, list, object.
  for (const Case& c :
       {Case{"1", 0}, Case{"{}", 1}, Case{"[[1],[2,[3]]]", 3}, Case{R"({"a":"[[[[{{{{"})", 1},
        Case{R"({"a":"\"[[[","b":[{}]})", 3}, Case{repeat("[", 100) + repeat("]", 100), 100}}) {
    auto n = jsonNesting(c.text);
    EXPECT_EQ(n.depth, c.depth) << c.text.substr(0, 40);
    EXPECT_FALSE(n.tooDeep()) << c.text.substr(0, 40);
  }
  auto deep = jsonNesting("{\n\"a\":\n" + repeat("[", 101) + repeat("]", 101) + "}");
  EXPECT_TRUE(deep.tooDeep());
  EXPECT_EQ(deep.tooDeepAt, 3u) << "the line where it went too deep";
  // Counting stops at the first excess: a huge file costs one pass.
  EXPECT_TRUE(jsonNesting(repeat("[", 1000000)).tooDeep());
}

TEST(Nesting, TomlCountsHeadersDottedKeysInlineTablesAndArrays) {
  struct Case {
    const char* text;
    size_t depth;
  };
  // Each part of a key is a level and so is each array, while braces add none beyond their keys:
  // [a.b] then c.d is 2 + 2 = 4, and the last text reaches 4 with a, its array, b and c. Dots in
  // strings, comments, times and floats do not count.
  for (const Case& c :
       {Case{"a = 1", 1}, Case{"a.b.c = 1.5", 3}, Case{"[a.b]\nc.d = 2", 4},
        Case{"[[a.b]]\nx = 1", 3}, Case{"a = { b = { c = 1 } }", 3}, Case{"a = [[1, 2], [3]]", 3},
        Case{"a = \"x.y.z[{\"\nb = 'p.q.r'", 1}, Case{"a = \"\"\"\nx.y.z = [[[\n\"\"\"\nb = 1", 1},
        Case{"# x.y.z.w = 1\na = 2", 1}, Case{"\"a.b\".c = 1", 2},
        Case{"t = 07:32:00.999\nf = 1.25e3", 1},
        Case{"a = [\n  { b.c = 1 },\n  { d = [1] },\n]", 4}}) {
    auto n = tomlNesting(c.text);
    EXPECT_EQ(n.depth, c.depth) << c.text;
    EXPECT_FALSE(n.tooDeep()) << c.text;
  }
  EXPECT_EQ(tomlNesting("[" + repeat("a.", 100) + "a]\nx = 1").tooDeepAt, 1u);
  EXPECT_EQ(tomlNesting("x = 1\n" + repeat("a.", 32000) + "a = 1").tooDeepAt, 2u);
  EXPECT_TRUE(tomlNesting("x = " + repeat("{a = ", 200) + "1" + repeat("}", 200)).tooDeep());
}
