/*
 * Reads JSON text into a Document, and checks its values through a Reader that records each
 * refusal with its path. Text goes from readAssetText() or readFileText() to Reader::parse(), and
 * Document::root() then gives the first Node, a view into that document. Refusing helpers record
 * the error and throw Stop, so they have to run under part() or another catch of it. Seg and
 * Member extend the shared mPath and cut it back when destroyed, during that unwinding too. Out
 * goes the other way and sets values in a JSON tree in place.
 */
#include "engine/core/data_file.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/asset.hpp"
#include "engine/core/field_type.hpp"
#include "engine/core/nesting.hpp"

namespace engine::data {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------
// Errors

std::string Error::text() const { return file + ": " + path + ": " + message; }

void Errors::add(std::string file, std::string path, std::string message) {
  list.push_back({std::move(file), path.empty() ? "/" : std::move(path), std::move(message)});
}

std::string Errors::text() const {
  std::string out;
  for (const Error& e : list) out += (out.empty() ? "" : "\n") + e.text();
  return out;
}

// ---------------------------------------------------------------------------
// Node

bool Node::isNull() const { return mJson->is_null(); }
bool Node::isBool() const { return mJson->is_boolean(); }
bool Node::isNumber() const { return mJson->is_number(); }
// Signed and unsigned storage both count. 1.0 is stored as a float and gives false, so
// Reader::integer() tests for it separately.
bool Node::isInteger() const { return mJson->is_number_integer(); }
bool Node::isString() const { return mJson->is_string(); }
bool Node::isList() const { return mJson->is_array(); }
bool Node::isObject() const { return mJson->is_object(); }
bool Node::asBool() const { return mJson->get<bool>(); }
double Node::asNumber() const { return mJson->get<double>(); }
int64_t Node::asInteger() const { return mJson->get<int64_t>(); }
const std::string& Node::asString() const { return mJson->get_ref<const std::string&>(); }

// nlohmann reports size 1 for a number, string or boolean, so those are turned into 0 here.
size_t Node::size() const { return mJson->is_array() || mJson->is_object() ? mJson->size() : 0; }
Node Node::operator[](size_t index) const { return Node(&(*mJson)[index]); }

// ordered_json keeps an object's members in a vector of pairs, so stepping to an index is constant
// time. The index is not checked and must be below size().
std::string_view Node::keyAt(size_t index) const {
  return (mJson->get_ref<const Json::object_t&>().begin() + static_cast<ptrdiff_t>(index))->first;
}
Node Node::valueAt(size_t index) const {
  return Node(
      &(mJson->get_ref<const Json::object_t&>().begin() + static_cast<ptrdiff_t>(index))->second);
}

// An empty Node is accepted and gives an empty Node back, so lookups can be chained without a test
// between them.
Node Node::find(std::string_view key) const {
  if (!mJson || !mJson->is_object()) return Node();
  auto it = mJson->find(key);
  return it == mJson->end() ? Node() : Node(&*it);
}

std::string Node::describe() const {
  switch (mJson->type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return mJson->get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      // The replace handler swaps invalid UTF-8 for a substitute character. The default handler
      // would throw while an error message is being built.
      std::string s = mJson->dump(-1, ' ', false, Json::error_handler_t::replace);
      // A long string shrinks to 60 bytes: the first 56, opening quote included, then three dots
      // and a closing quote.
      return s.size() > 60 ? s.substr(0, 56) + "...\"" : s;
    }
    case Json::value_t::array:
      return mJson->empty() ? "an empty list" : fmt::format("a list of {}", mJson->size());
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return fmt::format("{:g}", mJson->get<double>());
    default: return mJson->dump();
  }
}

// ---------------------------------------------------------------------------
// Document

Document::Document() = default;
// Defaulted here because the header only forward-declares the JSON type, and unique_ptr needs the
// full type to delete it.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Node Document::root() const { return Node(mJson.get()); }

// ---------------------------------------------------------------------------
// Out

void Out::null() { *mJson = nullptr; }
void Out::boolean(bool b) { *mJson = b; }
void Out::integer(int64_t i) { *mJson = i; }
void Out::string(std::string_view s) { *mJson = std::string(s); }
// fmt prints the shortest text that reads back to the same float, and that text is parsed as a
// double. Assigning the float directly would widen it and show its rounding error.
void Out::number(float f) { *mJson = std::stod(fmt::format("{}", f)); }
void Out::number(double d) { *mJson = d; }

void Out::numbers(const float* v, int count) {
  *mJson = Json::array();
  for (int i = 0; i < count; ++i) append().number(v[i]);
}

void Out::list() { *mJson = Json::array(); }

// The returned Out points into the list's vector, and the next append() to the same list may move
// the elements. Finish one element before adding another.
Out Out::append() {
  if (!mJson->is_array()) *mJson = Json::array();
  mJson->push_back(nullptr);
  return Out(mJson->back());
}

// An existing key gives its present value to overwrite. A new key may move the members already
// there, so an Out taken earlier from this object must not be used afterwards.
Out Out::member(std::string_view key) {
  if (!mJson->is_object()) *mJson = Json::object();
  return Out((*mJson)[std::string(key)]);
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// Builds the document as nlohmann's own parse does, but stops at the first
// list or object deeper than kMaxNesting (the count costs nothing extra).
class LimitedDom {
 public:
  explicit LimitedDom(Json& root) : mDom(root) {}
  bool tooDeep() const { return mTooDeep; }

  bool start_object(std::size_t n) { return enter() && mDom.start_object(n); }
  bool start_array(std::size_t n) { return enter() && mDom.start_array(n); }
  // Leaving a level lowers the depth again, so siblings do not add up: only lists and objects open
  // at the same time count.
  bool end_object() { return --mDepth, mDom.end_object(); }
  bool end_array() { return --mDepth, mDom.end_array(); }
  bool null() { return mDom.null(); }
  bool boolean(bool b) { return mDom.boolean(b); }
  bool number_integer(Json::number_integer_t v) { return mDom.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return mDom.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return mDom.number_float(v, s);
  }
  bool string(std::string& s) { return mDom.string(s); }
  bool binary(Json::binary_t& b) { return mDom.binary(b); }
  bool key(std::string& k) { return mDom.key(k); }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return mDom.parse_error(at, token, e);  // throws e
  }

 private:
  // Returning false makes sax_parse() stop without an exception. The flag is what tells parse()
  // about it afterwards. Exactly kMaxNesting open levels pass, and one more is refused.
  bool enter() {
    mTooDeep = ++mDepth > kMaxNesting;
    return !mTooDeep;
  }
  nlohmann::detail::json_sax_dom_parser<Json> mDom;
  size_t mDepth = 0;
  bool mTooDeep = false;
};

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string withoutPrefix(const char* what) {
  std::string_view s(what);
  if (!s.empty() && s.front() == '[')
    if (size_t end = s.find("] "); end != std::string_view::npos) s.remove_prefix(end + 2);
  return std::string(s);
}

}  // namespace

// The Errors object is held by reference and must outlive the reader. Several readers can collect
// into the same one.
Reader::Reader(std::string file, Errors& errors, std::string basePath)
    : mFile(std::move(file)), mErrors(errors), mPath(std::move(basePath)) {}

void Reader::push(std::string_view key) {
  mPath += '/';
  // Most keys need no escaping and are appended whole. Otherwise "a/b" becomes "a~1b", so that its
  // slash is not taken for a step in the path.
  if (key.find_first_of("~/") == std::string_view::npos) {
    mPath += key;
    return;
  }
  // JSON pointer escapes, so a path can always be pasted into a tool.
  for (char c : key) {
    if (c == '~')
      mPath += "~0";
    else if (c == '/')
      mPath += "~1";
    else
      mPath += c;
  }
}

Reader::Seg::Seg(Reader& r, std::string_view key) : mReader(r), mLength(r.mPath.size()) {
  r.push(key);
}

// mLength is taken before anything is appended. At "/objects" it is 8, index 3 makes the path
// "/objects/3", and the destructor resizes it back to 8.
Reader::Seg::Seg(Reader& r, size_t index) : mReader(r), mLength(r.mPath.size()) {
  r.mPath += '/';
  r.mPath += std::to_string(index);
}

bool Reader::parse(std::string_view text, Document& out) {
  try {
    // Parsing fills a separate tree that is moved into `out` only on success, so a failed parse
    // leaves the caller's document as it was.
    auto json = std::make_unique<Json>();
    LimitedDom dom(*json);
    Json::sax_parse(text.begin(), text.end(), &dom);
    if (dom.tooDeep()) {
      // The DOM builder has no text position, so the text is scanned again to find the line.
      mErrors.add(mFile, fmt::format("line {}", jsonNesting(text, kMaxNesting).tooDeepAt),
                  fmt::format("nested deeper than {} levels of lists and objects", kMaxNesting));
      return false;
    }
    out.mJson = std::move(json);
    return true;
  } catch (const Json::parse_error& e) {
    size_t line = 1, col = 1;
    // When the text ends too early, the reported byte can lie one past the end: for "{" it is 2
    // while the size is 1. Hence the second bound. Columns count bytes.
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    // Drops the library's prefix and its own position, since the line and column are already in
    // the error's path.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    mErrors.add(mFile, fmt::format("line {}, column {}", line, col), "not valid JSON: " + what);
  } catch (const Json::exception& e) {  // a number out of range, ...
    // These exceptions carry no byte offset, so the error is placed at the top of the file.
    mErrors.add(mFile, "/", "not valid JSON: " + withoutPrefix(e.what()));
  }
  return false;
}

Reader::Member::Member(Reader& r, const Node& object, std::string_view key, bool optional)
    : mReader(r), mLength(r.mPath.size()) {
  mNode = object.find(key);
  if (!mNode && !optional) {
    // find() also returns an empty Node when `object` is not an object. Checking that first gives
    // "expected an object" rather than a misleading "missing".
    r.expectObject(object);
    r.fail(fmt::format("missing \"{}\"", key));
  }
  // Entered last, so that the refusals above name the parent's path. If one throws, the destructor
  // does not run, and there is nothing to undo.
  if (mNode) r.push(key);
}

void Reader::error(std::string_view message) { mErrors.add(mFile, mPath, std::string(message)); }

void Reader::fail(std::string_view message) {
  error(message);
  throw Stop{};
}

void Reader::failExpected(std::string_view what, const Node& got) {
  fail(fmt::format("expected {}, got {}", what, got.describe()));
}

void Reader::unknownKey(std::string_view key, std::string_view keys, std::string_view what) {
  fail(fmt::format("unknown key \"{}\"{}{} (expected one of: {})", key, what.empty() ? "" : " of ",
                   what, keys));
}

void Reader::expectObject(const Node& n, std::string_view what) {
  if (!n.isObject()) failExpected(what, n);
}

void Reader::expectList(const Node& n, std::string_view what) {
  if (!n.isList()) failExpected(what, n);
}

bool Reader::boolean(const Node& n) {
  if (!n.isBool()) failExpected("true or false", n);
  return n.asBool();
}

double Reader::number(const Node& n) {
  if (!n.isNumber()) failExpected("a number", n);
  const double d = n.asNumber();
  if (!std::isfinite(d)) failExpected("a finite number", n);
  return d;
}

double Reader::numberIn(const Node& n, double lo, double hi) {
  const double d = number(n);
  // Both bounds are allowed. NaN would pass both comparisons, but number() has already refused it.
  if (d < lo || d > hi)
    fail(fmt::format("expected a number from {:g} to {:g}, got {:g}", lo, hi, d));
  return d;
}

int64_t Reader::integer(const Node& n) {
  if (n.isInteger()) return n.asInteger();
  if (n.isNumber()) {
    const double d = n.asNumber();
    // Accepts 1.0 or 2e3 and refuses 1.5. The limit lies below 2^53, about 9.007e15, where a
    // double still holds each whole number exactly, so the cast loses nothing.
    if (std::floor(d) == d && std::abs(d) < 9e15) return static_cast<int64_t>(d);
  }
  failExpected("an integer", n);
}

int64_t Reader::integerIn(const Node& n, int64_t lo, int64_t hi) {
  const int64_t v = integer(n);
  if (v < lo || v > hi) failExpected(fmt::format("an integer from {} to {}", lo, hi), n);
  return v;
}

std::string Reader::string(const Node& n) {
  if (!n.isString()) failExpected("a string", n);
  return n.asString();
}

std::string Reader::nonEmptyString(const Node& n) {
  std::string s = string(n);
  if (s.empty()) fail("expected a non-empty string");
  return s;
}

// `out` needs room for `count` floats. A refusal at a later element leaves the earlier ones
// already written. The index is put on the path only for an element that fails, so good lists
// build no path text.
void Reader::numbers(const Node& n, int count, float* out) {
  if (!n.isList() || n.size() != static_cast<size_t>(count))
    failExpected(fmt::format("a list of {} numbers", count), n);
  for (int i = 0; i < count; ++i) {
    const Node e = n[static_cast<size_t>(i)];
    if (!e.isNumber()) {
      Seg s(*this, static_cast<size_t>(i));
      failExpected("a number", e);
    }
    const double d = e.asNumber();
    if (!std::isfinite(d) || std::abs(d) > 1e9) {
      Seg s(*this, static_cast<size_t>(i));
      failExpected("a finite number of at most 1e9", e);
    }
    out[i] = static_cast<float>(d);
  }
}

int64_t Reader::enumValue(const Node& n, const EnumInfo& e) {
  int64_t v = 0;
  // A string is looked up by name. An integer is stored in v first, then accepted if the enum
  // lists no values or has a name for it. 1.0 is refused here, unlike in integer().
  if (n.isString() ? e.valueOf(n.asString(), v)
                   : n.isInteger() && (v = n.asInteger(), e.values.empty() || e.nameOf(v)))
    return v;
  std::string names;
  for (const auto& [name, value] : e.values) names += (names.empty() ? "" : ", ") + name;
  failExpected("a value of " + e.name + (names.empty() ? "" : " (" + names + ")"), n);
}

// Unlike the Member class, this does not enter the member: later refusals name the object's path
// unless the caller adds a Seg.
Node Reader::member(const Node& object, std::string_view key) {
  expectObject(object);
  Node m = object.find(key);
  if (!m) fail(fmt::format("missing \"{}\"", key));
  return m;
}

void Reader::onlyKeys(const Node& object, std::initializer_list<std::string_view> keys) {
  expectObject(object);
  for (size_t i = 0; i < object.size(); ++i) {
    const std::string_view key = object.keyAt(i);
    bool known = false;
    for (std::string_view k : keys) known = known || k == key;
    if (known) continue;
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    // Puts the unknown key itself on the path. unknownKey() throws, so only the first unknown key
    // of an object is reported.
    Seg s(*this, key);
    unknownKey(key, list, {});
  }
}

bool readAssetText(const AssetLibrary& assets, std::string_view relative, std::string& out,
                   Errors& errors) {
  const std::string full = assets.resolve(relative);
  if (full.empty()) {
    errors.add(std::string(relative), "/", "refused: asset paths stay inside the asset folder");
    return false;
  }
  return readFileText(full, out, errors, std::string(relative));
}

bool readFileText(const std::string& path, std::string& out, Errors& errors,
                  const std::string& shownAs) {
  const std::string& name = shownAs.empty() ? path : shownAs;
  // With an error_code these calls return false instead of throwing. A path that does not exist
  // passes this test and is refused below when the stream fails to open.
  std::error_code ec;
  // A FIFO or a device would block or never end: data files are plain files.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    errors.add(name, "/", "not a plain file (" + path + ")");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  if (in) ss << in.rdbuf();
  // The test is on `in`, not on `ss`: copying an empty file sets the fail bit of `ss` only, so an
  // empty file is read as empty text and succeeds.
  if (!in || in.bad()) {
    errors.add(name, "/", "cannot read the file (" + path + ")");
    return false;
  }
  out = ss.str();
  return true;
}

}  // namespace engine::data
