// Internal to engine/anim's file readers: walks a parsed JSON document while
// keeping the JSON path of where it is, so that every refusal names the file
// and the place ("door.anim.json: /curves/2/keys/1/value: expected a number,
// got "x""). Only the readers include this (it brings nlohmann/json along).
//
// The first problem found ends the read: fail() throws a ReadError that the
// reader's entry point catches and turns into its error text. Nothing thrown
// here ever leaves the module.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class AssetLibrary;
}

namespace engine::anim::detail {

using Json = nlohmann::json;

struct ReadError {
  std::string text;  // "file: /path: what was expected"
};

// A JSON value and where it sits in its file.
struct Node {
  const Json* json = nullptr;
  std::string path;  // JSON pointer ("" for the document itself)
  const std::string* file = nullptr;

  const Json& operator*() const { return *json; }
  const Json* operator->() const { return json; }

  [[noreturn]] void fail(std::string_view what) const;

  // Object members. has() tests presence; at() refuses a missing member.
  bool has(std::string_view key) const;
  Node at(std::string_view key) const;
  Node operator[](size_t i) const;
  size_t size() const { return json->size(); }
  // Refuses members other than these (catches typos such as "lenght").
  void onlyKeys(std::initializer_list<std::string_view> keys) const;

  // Typed reads; each refuses anything else with "expected ..., got ...".
  void expectObject() const;
  void expectArray() const;
  double number() const;  // finite
  double numberIn(double lo, double hi) const;
  bool boolean() const;
  std::string string() const;
  std::string nonEmptyString() const;
};

// Short rendering of a JSON value for "got ..." (strings quoted, lists by size).
std::string describeJson(const Json& j);

// Parses `text`; refuses (with a ReadError) what is not JSON, naming line and column.
Json parseDocument(std::string_view text, const std::string& file);

// Reads the file `name` under the library's asset folder; false with `error`
// naming it when it is outside the asset folder or cannot be read.
bool readAssetFile(const AssetLibrary& assets, std::string_view name, std::string& out,
                   std::string& error);

}  // namespace engine::anim::detail

namespace engine::anim {
class AnimClip;
struct AnimEvent;
}  // namespace engine::anim

namespace engine::anim::detail {

// Reads a clip object (a clip file's document, or a clip written inline in a
// controller); throws ReadError. The clip's path is left for the caller to set.
std::shared_ptr<AnimClip> readClip(const Node& root);
// Reads a list of events, sorted by their normalised time.
std::vector<AnimEvent> readEvents(const Node& list);

}  // namespace engine::anim::detail
