// The one reader of the game's JSON data files (scenes, prefabs, the build
// list, animation clips and controllers, materials). It keeps a stack of
// where it is in the file and collects every refusal with the file, that
// path and what was expected:
//
//   game.json: /objects/3/components/1/fields/speed: expected a number, got "fast"
//
// A reader walks Nodes, entering each member or element with a Seg, and
// checks values with the expect helpers. A helper that refuses records the
// error and ends the current part (it throws; part() and read() catch), so
// the reader's code reads as the happy path and sibling parts are still
// read: one pass shows every independent mistake of a file. Texts nested
// deeper than kMaxNesting are refused before they are parsed.
//
// Threading: a Reader belongs to one thread; Documents are read-only once
// parsed and may be read from any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/nesting.hpp"

namespace engine {
struct EnumInfo;
class AssetLibrary;
}  // namespace engine

namespace engine::data {

// Lists and objects a data file may nest (nesting.hpp): deeper than any file
// we ship, shallow enough that no reader's recursion can overflow.
inline constexpr size_t kMaxNesting = kMaxDataNesting;

// One refusal: the file, the path in it ("/objects/3/name", "line 2,
// column 7" for text that is not JSON) and what was expected.
struct Error {
  std::string file;
  std::string path;
  std::string message;
  // "game.json: /objects/3/components/1/fields/speed: expected a number, got \"fast\""
  std::string text() const;
};

struct Errors {
  std::vector<Error> list;
  bool ok() const { return list.empty(); }
  // An empty path is the file's top ("/").
  void add(std::string file, std::string path, std::string message);
  // Every error, one per line.
  std::string text() const;
};

// A value in a parsed document; a pointer, cheap to copy. Members keep the
// order of the file.
class Node {
 public:
  Node() = default;
  explicit Node(const nlohmann::ordered_json* json) : mJson(json) {}
  // False for the Node of a member that is not there (find()).
  explicit operator bool() const { return mJson != nullptr; }

  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;  // written without a fraction or exponent
  bool isString() const;
  bool isList() const;
  bool isObject() const;

  // Unchecked reads (test first, or use the Reader's expect helpers).
  bool asBool() const;
  double asNumber() const;
  int64_t asInteger() const;
  const std::string& asString() const;

  size_t size() const;                  // of a list or an object; 0 otherwise
  Node operator[](size_t index) const;  // of a list
  // Members of an object, in file order.
  std::string_view keyAt(size_t index) const;
  Node valueAt(size_t index) const;
  Node find(std::string_view key) const;  // empty Node when absent (or not an object)
  bool has(std::string_view key) const { return static_cast<bool>(find(key)); }

  // Short rendering for "got ...": strings quoted, numbers as written, lists
  // by their length ("a list of 2"), objects as "an object".
  std::string describe() const;
  const nlohmann::ordered_json* json() const { return mJson; }

 private:
  const nlohmann::ordered_json* mJson = nullptr;
};

// A parsed file. Nodes point into it: keep it while they are read.
class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Node root() const;

 private:
  friend class Reader;
  std::unique_ptr<nlohmann::ordered_json> mJson;
};

// A value being written into a document (the scene dump): each call sets it.
class Out {
 public:
  explicit Out(nlohmann::ordered_json& json) : mJson(&json) {}
  void null();
  void boolean(bool b);
  void integer(int64_t i);
  void string(std::string_view s);
  // A float at its shortest exact form ("0.1", not 0.10000000149011612).
  void number(float f);
  void number(double d);
  void numbers(const float* v, int count);
  void list();  // an empty list
  // This becomes a list (if it is not one) and gets a new last element.
  Out append();
  // This becomes an object (if it is not one); its member `key`.
  Out member(std::string_view key);

 private:
  nlohmann::ordered_json* mJson;
};

class Reader {
 public:
  // `basePath`: where the text read sits in its file (a prefab template is
  // "/prefabs/Door" of its prefab file).
  Reader(std::string file, Errors& errors, std::string basePath = {});
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  const std::string& file() const { return mFile; }
  const std::string& path() const { return mPath; }

  // Parses `text`; false (with an error naming the line and column, or the
  // nesting) when it is not JSON a reader can walk.
  bool parse(std::string_view text, Document& out);

  // One step down the path stack while it lives: a member by key or an
  // element by index. Segs nest like the scopes they live in.
  class Seg {
   public:
    Seg(Reader& r, std::string_view key);
    Seg(Reader& r, size_t index);
    ~Seg() { mReader.mPath.resize(mLength); }
    Seg(const Seg&) = delete;
    Seg& operator=(const Seg&) = delete;
    size_t pathLength() const { return mLength; }

   private:
    Reader& mReader;
    size_t mLength;
  };

  // A member of an object, entered (a Seg) while it lives. A required one
  // that is missing is refused at the object ("missing \"keys\""); an
  // optional one that is missing is false and enters nothing:
  //   if (Reader::Member in{r, curve, "interp", Reader::kOptional}) ... *in ...
  static constexpr bool kOptional = true;
  class Member {
   public:
    Member(Reader& r, const Node& object, std::string_view key, bool optional = false);
    ~Member() {
      if (mNode) mReader.mPath.resize(mLength);
    }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    explicit operator bool() const { return static_cast<bool>(mNode); }
    const Node& operator*() const { return mNode; }
    const Node* operator->() const { return &mNode; }

   private:
    Reader& mReader;
    Node mNode;
    size_t mLength;
  };

  // --- refusals, at the current path
  // Collected; the reading goes on.
  void error(std::string_view message);
  // Collected; ends the current part.
  [[noreturn]] void fail(std::string_view message);
  // fail("expected <what>, got <got>").
  [[noreturn]] void failExpected(std::string_view what, const Node& got);
  // fail("unknown key \"<key>\" of <what> (expected one of: <keys>)"), for a
  // reader whose keys are not all in one table (a material's "_Name" colours).
  [[noreturn]] void unknownKey(std::string_view key, std::string_view keys, std::string_view what);
  // Runs `f`; a refusal inside ends `f` only. False when `f` was ended so.
  template <class F>
  bool part(F&& f) {
    try {
      f();
      return true;
    } catch (const Stop&) {
      return false;
    }
  }
  // Errors so far (of this reader's list, other readers' included).
  size_t errorCount() const { return mErrors.list.size(); }
  Errors& errors() { return mErrors; }

  // --- expect helpers: the value, or a refusal that ends the part
  void expectObject(const Node& n, std::string_view what = "an object");
  void expectList(const Node& n, std::string_view what = "a list");
  bool boolean(const Node& n);
  double number(const Node& n);  // finite
  double numberIn(const Node& n, double lo, double hi);
  int64_t integer(const Node& n);  // a whole number (1 and 1.0 alike)
  int64_t integerIn(const Node& n, int64_t lo, int64_t hi);
  std::string string(const Node& n);
  std::string nonEmptyString(const Node& n);
  // A list of `count` finite numbers of at most 1e9 (positions, colours).
  void numbers(const Node& n, int count, float* out);
  // An enum value by its name or its number, checked against the enum's values.
  int64_t enumValue(const Node& n, const EnumInfo& e);
  // The member `key` of an object; "missing" when it is not there.
  Node member(const Node& object, std::string_view key);
  // Refuses members of `object` other than `keys` (a typo: "lenght"), at the member.
  void onlyKeys(const Node& object, std::initializer_list<std::string_view> keys);

  // Reads every member of `object` through the row of its key, each member
  // its own part: `unknown key "x" of <what> (expected one of: ...)` for a
  // key no row has. A row with no handler accepts its key and skips it
  // ("comment", and keys read before the table runs).
  template <class T>
  struct Key {
    std::string_view key;
    void (*read)(Reader&, const Node& value, T& out);
  };
  template <class T>
  bool readKeys(const Node& object, std::span<const Key<T>> table, T& out, std::string_view what);

  // Thrown by a refusal to end the part; caught by part() (never leaves a reader).
  struct Stop {};

 private:
  void push(std::string_view key);

  std::string mFile;
  Errors& mErrors;
  std::string mPath;
};

template <class T>
bool Reader::readKeys(const Node& object, std::span<const Key<T>> table, T& out,
                      std::string_view what) {
  if (!object.isObject()) {
    error("expected " + std::string(what) + ", got " + object.describe());
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < object.size(); ++i) {
    const std::string_view key = object.keyAt(i);
    Seg s(*this, key);
    const Key<T>* row = nullptr;
    for (const Key<T>& k : table)
      if (k.key == key) row = &k;
    ok = part([&] {
           if (!row) {
             std::string keys;
             for (const Key<T>& k : table)
               if (k.key != "comment") keys += (keys.empty() ? "" : ", ") + std::string(k.key);
             unknownKey(key, keys, what);
           }
           if (row->read) row->read(*this, object.valueAt(i), out);
         }) &&
         ok;
  }
  return ok;
}

// Reads the file `relative` under the library's asset folder; false with an
// error naming it when it is outside the asset folder or cannot be read.
bool readAssetText(const AssetLibrary& assets, std::string_view relative, std::string& out,
                   Errors& errors);
// Reads a file by its own path (one a user named); errors name it as
// `shownAs` when given.
bool readFileText(const std::string& path, std::string& out, Errors& errors,
                  const std::string& shownAs = {});

}  // namespace engine::data
