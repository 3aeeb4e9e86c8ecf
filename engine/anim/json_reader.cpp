/*
 * Parses JSON text and hands out typed values through nodes that carry their path and file name,
 * so a refusal can say where it happened and what was expected. readAssetFile fetches the text,
 * parseDocument turns it into a tree, and callers walk down from a root Node with at and
 * operator[]. Bad content is thrown as a ReadError, while a file that cannot be read is reported
 * by a false return and an error text. Nodes only point into the tree and at the file name, so
 * both must outlive them.
 */
#include "engine/anim/json_reader.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/asset.hpp"
#include "engine/core/nesting.hpp"

namespace engine::anim::detail {

namespace {

// Escaping "~" as well keeps the result unambiguous: the key "a/b" becomes "a~1b", while a key
// written "a~1b" becomes "a~01b".
std::string childPath(const std::string& parent, std::string_view key) {
  std::string out = parent + "/";
  // JSON pointer escapes, so a path can always be pasted into a tool.
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string withoutPrefix(const char* what) {
  // A message that does not start with "[" or has no "] " is returned whole.
  std::string_view s(what);
  if (!s.empty() && s.front() == '[')
    if (size_t end = s.find("] "); end != std::string_view::npos) s.remove_prefix(end + 2);
  return std::string(s);
}

}  // namespace

// Always throws, and the checks below depend on that: they go on to use the value without a return
// of their own. The root has an empty path, which is left out of the message.
void Node::fail(std::string_view what) const {
  if (path.empty()) throw ReadError{fmt::format("{}: {}", *file, what)};
  throw ReadError{fmt::format("{}: {}: {}", *file, path, what)};
}

// On anything but an object this answers false instead of failing.
bool Node::has(std::string_view key) const {
  return json->is_object() && json->find(key) != json->end();
}

// A missing key is reported at the parent's path, since the child has none.
Node Node::at(std::string_view key) const {
  expectObject();
  auto it = json->find(key);
  if (it == json->end()) fail(fmt::format("missing \"{}\"", key));
  return Node{&*it, childPath(path, key), file};
}

// Makes no check itself: the node must be a list, with i below its size.
Node Node::operator[](size_t i) const {
  return Node{&(*json)[i], path + "/" + std::to_string(i), file};
}

void Node::onlyKeys(std::initializer_list<std::string_view> keys) const {
  expectObject();
  for (auto it = json->begin(); it != json->end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || k == it.key();
    if (known) continue;
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    // Fails at the unknown key's own path, not the object's, so the message points at the entry to
    // correct.
    Node{&it.value(), childPath(path, it.key()), file}.fail(
        fmt::format("unknown key \"{}\" (expected one of: {})", it.key(), list));
  }
}

void Node::expectObject() const {
  if (!json->is_object()) fail("expected an object, got " + describeJson(*json));
}

void Node::expectArray() const {
  if (!json->is_array()) fail("expected a list, got " + describeJson(*json));
}

double Node::number() const {
  if (!json->is_number()) fail("expected a number, got " + describeJson(*json));
  double d = json->get<double>();
  if (!std::isfinite(d)) fail("expected a finite number, got " + describeJson(*json));
  return d;
}

// Both ends are included. NaN would pass the two comparisons, but number() has already refused it.
double Node::numberIn(double lo, double hi) const {
  double d = number();
  if (d < lo || d > hi)
    fail(fmt::format("expected a number from {:g} to {:g}, got {:g}", lo, hi, d));
  return d;
}

bool Node::boolean() const {
  if (!json->is_boolean()) fail("expected true or false, got " + describeJson(*json));
  return json->get<bool>();
}

std::string Node::string() const {
  if (!json->is_string()) fail("expected a string, got " + describeJson(*json));
  return json->get<std::string>();
}

std::string Node::nonEmptyString() const {
  std::string s = string();
  if (s.empty()) fail("expected a non-empty string");
  return s;
}

// Keeps messages short: a list shows only its size and an object none of its content. Strings are
// dumped, so they appear quoted and escaped.
std::string describeJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: return j.dump();
    case Json::value_t::array:
      return j.empty() ? "an empty list" : fmt::format("a list of {}", j.size());
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return fmt::format("{:g}", j.get<double>());
    default: return j.dump();
  }
}

Json parseDocument(std::string_view text, const std::string& file) {
  // Nesting is counted on the raw text, so a document that is too deep is refused before a tree is
  // built.
  if (Nesting n = jsonNesting(text); n.tooDeep())
    throw ReadError{fmt::format("{}: line {}: nested deeper than {} levels of lists and objects",
                                file, n.tooDeepAt, kMaxDataNesting)};
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw ReadError{file + ": not valid JSON: " + withoutPrefix(e.what())};
  }
}

bool readAssetFile(const AssetLibrary& assets, std::string_view name, std::string& out,
                   std::string& error) {
  const std::string full = assets.resolve(name);
  if (full.empty()) {
    error = fmt::format("{}: refused: asset paths stay inside the asset folder", name);
    return false;
  }
  // Binary mode keeps the bytes as they are on disk. An empty file still succeeds with empty text,
  // because copying nothing marks ss as failed, not in.
  std::ifstream in(full, std::ios::binary);
  std::ostringstream ss;
  if (in) ss << in.rdbuf();
  if (!in || in.bad()) {
    error = fmt::format("{}: cannot read the file ({})", name, full);
    return false;
  }
  out = ss.str();
  return true;
}

}  // namespace engine::anim::detail
