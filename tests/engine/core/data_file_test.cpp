// The data-file reader: where a refusal is, every independent one at once,
// and texts it will not walk.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/data_file.hpp"

using namespace engine;
using data::Node;
using data::Reader;

namespace {

struct Door {
  double speed = 0;
  std::string label;
};

// The lambdas capture nothing, so they can be kept as plain function pointers in a constexpr
// table. A null reader marks a key that is allowed but ignored: "comment" may hold any value, here
// a number, and is left out of the list of expected keys.
constexpr Reader::Key<Door> kDoorKeys[] = {
    {"speed", [](Reader& r, const Node& v, Door& d) { d.speed = r.numberIn(v, 0, 10); }},
    {"label", [](Reader& r, const Node& v, Door& d) { d.label = r.nonEmptyString(v); }},
    {"comment", nullptr},
};

// The reader writes into `errors` as it goes. Keys are read only when the text parsed, so after a
// syntax error the door keeps its defaults and the list holds just that error.
data::Errors readDoor(const std::string& text, Door& door) {
  data::Errors errors;
  Reader r("door.json", errors, "/prefabs/Door");
  data::Document doc;
  if (r.parse(text, doc)) r.readKeys<Door>(doc.root(), kDoorKeys, door, "a door");
  return errors;
}

}  // namespace

TEST(DataFile, EveryIndependentMistakeIsNamedWithItsFileAndPath) {
  Door d;
  data::Errors e = readDoor(R"({"speed": 12, "colour": "red", "label": "front", "comment": 1})", d);
  EXPECT_EQ(e.text(),
            "door.json: /prefabs/Door/speed: expected a number from 0 to 10, got 12\n"
            "door.json: /prefabs/Door/colour: unknown key \"colour\" of a door (expected one of: "
            "speed, label)");
  EXPECT_EQ(d.label, "front") << "the keys after a refused one are still read";
}

TEST(DataFile, PathsEscapeTheirKeysAndTheTopIsASlash) {
  data::Errors errors;
  Reader r("a.json", errors);
  {
    // Each Seg adds one step to the path for as long as it lives. Both end with the block, so
    // "top" is reported at the root. Inside a step "~" becomes "~0" and "/" becomes "~1", as in
    // JSON Pointer, which keeps a slash in a key from looking like two steps.
    Reader::Seg s(r, "a/b~c");
    Reader::Seg i(r, size_t{2});
    r.error("here");
  }
  r.error("top");
  EXPECT_EQ(errors.text(), "a.json: /a~1b~0c/2: here\na.json: /: top");
}

TEST(DataFile, AMissingMemberIsNamedAtItsObject) {
  data::Errors errors;
  Reader r("clip.json", errors);
  data::Document doc;
  ASSERT_TRUE(r.parse(R"({"curves": [{"property": "scale"}]})", doc));
  // The path grows to /curves and then /curves/0. The absent "keys" is named in the message and
  // not in the path, since there is nothing at that place to point to.
  r.part([&] {
    Reader::Member curves(r, doc.root(), "curves");
    Reader::Seg s(r, size_t{0});
    Reader::Member keys(r, (*curves)[0], "keys");
  });
  EXPECT_EQ(errors.text(), "clip.json: /curves/0: missing \"keys\"");
}

TEST(DataFile, TextThatIsNotJsonNamesItsLineAndColumn) {
  Door d;
  const data::Errors e = readDoor("{\n  \"speed\": 1,\n  oops\n}", d);
  ASSERT_EQ(e.list.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the column and the parser's own wording
  // free to vary.
  EXPECT_EQ(e.list[0].path.rfind("line 3, column ", 0), 0u) << e.text();
  EXPECT_EQ(e.list[0].message.rfind("not valid JSON: syntax error", 0), 0u) << e.text();
}

TEST(DataFile, NestingPastTheLimitIsRefusedBeforeItIsParsed) {
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  data::Errors ok, deep;
  data::Document doc;
  EXPECT_TRUE(Reader("a.json", ok).parse(nested(data::kMaxNesting), doc));
  EXPECT_FALSE(
      Reader("a.json", deep)
          .parse("{\"skipped\": \"[[[[\",\n \"deep\": " + nested(data::kMaxNesting) + "}", doc));
  EXPECT_EQ(deep.text(), "a.json: line 2: nested deeper than 100 levels of lists and objects");
  data::Errors huge;
  EXPECT_FALSE(Reader("a.json", huge).parse(nested(100000), doc)) << "no stack to overflow";
}
