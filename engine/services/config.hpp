// Config: the game's settings that are not scene layout — ad identifiers per
// format and set, the ad request keyword, outbound link addresses, the ad
// controller's print and style switches, input bindings — read from TOML
// files in layers:
//
//   assets/config/grinhouse.toml              shipped with the game
//   $XDG_CONFIG_HOME/grinhouse/grinhouse.toml  the player's (~/.config/...)
//   --config FILE                             a tester's
//
// A later file overrides the keys it sets. Every key the program reads is
// declared once in config_schema.cpp with its type; a key in a file that is
// not declared is warned about (with file and line) and ignored, a value of
// the wrong type is refused (file and line) and the earlier layer's value
// stays. Getters take the value to use when no file sets the key.
//
//   const Config& cfg = rt.services().require<Config>();
//   bool print = cfg.getBool("ads.is_print", false);
//   for (auto& action : cfg.keysUnder("input.bindings")) ...
//
// Threading: built at start-up on the main thread, read-only afterwards;
// reading from any thread is then safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::services {

enum class ConfigType { Bool, Int, Float, String, StringList };
std::string_view toString(ConfigType type);  // "a boolean", "an integer", ...

class Config {
 public:
  // Nothing read yet: every getter gives its fallback.
  Config() = default;

  // Reads the layers above: `builtInFile` (a warning when it is missing),
  // the player's file when it exists, then `extraFile` when not empty (an
  // error when it is missing). Never fails: what cannot be read is said in
  // the log and left out.
  static Config loadLayers(const std::string& builtInFile, const std::string& extraFile);
  // $XDG_CONFIG_HOME/grinhouse/grinhouse.toml (default ~/.config/...); empty
  // when neither variable is set.
  static std::string userFilePath();

  // Merges one file or text over what is there. False (and one log line
  // "file:line:column: what") when it cannot be read or does not parse; then
  // nothing of it is taken. Bad keys inside a good file are logged and
  // skipped (the first few named, the rest counted); the rest of the file
  // is taken. Only a regular file up to kMaxFileBytes is read: a folder, a
  // pipe or a device is refused at once with its name.
  static constexpr int64_t kMaxFileBytes = 1 << 20;
  bool mergeFile(const std::string& path);
  bool mergeString(std::string_view text, std::string_view sourceName);

  // Typed getters. The key must be declared in config_schema.cpp with this
  // type (an assert says so otherwise). Ints and floats are interchangeable
  // where the value is whole.
  bool getBool(std::string_view key, bool fallback) const;
  int64_t getInt(std::string_view key, int64_t fallback) const;
  double getFloat(std::string_view key, double fallback) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  std::vector<std::string> getStringList(std::string_view key,
                                         const std::vector<std::string>& fallback = {}) const;

  bool has(std::string_view key) const;
  // Keys set directly below a table ("input.bindings" -> "interact", ...), sorted.
  std::vector<std::string> keysUnder(std::string_view table) const;
  // "assets/config/grinhouse.toml:12" for a value a file set; empty otherwise.
  std::string sourceOf(std::string_view key) const;
  // The files taken so far, in order.
  const std::vector<std::string>& files() const { return mFiles; }

  // Every address of the [links] table (single links and lists): the only
  // ones the URL opener will open.
  std::vector<std::string> linkAddresses() const;

 private:
  using Value = std::variant<bool, int64_t, double, std::string, std::vector<std::string>>;
  struct Entry {
    Value value;
    std::string source;  // file:line
  };
  const Entry* find(std::string_view key, ConfigType type) const;

  std::map<std::string, Entry, std::less<>> mValues;
  std::vector<std::string> mFiles;
};

// ---- Typed views of the sections the game reads -------------------------

// One set of ad identifiers (the release set or the test set).
struct AdUnitIds {
  std::string appId;   // the ad application identifier
  std::string banner;  // both banners (standard and medium rectangle)
  std::string interstitial;
  std::string rewarded;
  std::string appOpen;
};
enum class AdIdSet { Release, Test };
AdUnitIds adUnitIds(const Config& config, AdIdSet set);

struct OutboundLinks {
  std::string storePage;      // the game's page in the app store (rate us)
  std::string developerPage;  // the developer's page in the app store (more games)
  std::string privacyPolicy;
  std::string facebook, youtube, instagram, twitter;
  std::vector<std::string> promotedApps;  // store pages of the cross-promoted apps
};
OutboundLinks outboundLinks(const Config& config);

}  // namespace engine::services
