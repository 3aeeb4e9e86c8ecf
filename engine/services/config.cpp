// toml++ stays in this file: the rest of the program sees plain values.
#include "engine/services/config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <variant>

#include <toml++/toml.h>

#include "engine/core/log.hpp"
#include "engine/core/nesting.hpp"
#include "engine/services/config_schema.hpp"
#include "engine/services/url_check.hpp"

namespace engine::services {

namespace {

std::string_view nodeTypeName(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "a list";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time: return "a date or time";
    case toml::node_type::none: break;
  }
  return "nothing";
}

// A table of the files that holds declared keys ("ads", "ads.release", "input.bindings").
bool isDeclaredTable(std::string_view path) {
  // A path counts when a declared key continues it after a dot: "ads.release" matches
  // "ads.release.banner", since the character at index 11 is a dot, but "ads.rel" does not, as
  // index 7 holds an e.
  for (const ConfigKeySpec& s : configSchema()) {
    std::string_view k = s.key;
    if (k.size() > path.size() + 1 && k.substr(0, path.size()) == path && k[path.size()] == '.')
      return true;
  }
  return false;
}

constexpr size_t kUnknownShown = 5;

// The bound lies below 2^63, about 9.22e18, so a double that passes can be cast to int64_t without
// overflow. Infinities and NaN fail first; 3.0 passes, 3.5 does not.
bool isWhole(double d) { return std::isfinite(d) && std::floor(d) == d && std::abs(d) < 9.0e18; }

// Config::Value: what a setting holds.
using SettingValue = std::variant<bool, int64_t, double, std::string, std::vector<std::string>>;

std::string lineOf(std::string_view sourceName, const toml::node& n) {
  return fmt::format("{}:{}", sourceName, n.source().begin.line);
}

// The leaf as the type the schema declares; nothing (and a warning) when it is not one.
std::optional<SettingValue> settingValue(const toml::node& node, const std::string& key,
                                         ConfigType type, std::string_view sourceName) {
  auto refuse = [&](const toml::node& at) {
    warnf("{}: setting '{}' must be {}, not {} (ignored)", lineOf(sourceName, at), key,
          toString(type), nodeTypeName(at));
    return std::nullopt;
  };
  switch (type) {
    case ConfigType::Bool:
      if (!node.is_boolean()) return refuse(node);
      return *node.value<bool>();
    case ConfigType::Int:
      if (node.is_integer()) return *node.value<int64_t>();
      // 3.0 is taken as the integer 3, while 3.5 is refused rather than rounded.
      if (node.is_floating_point() && isWhole(*node.value<double>()))
        return static_cast<int64_t>(*node.value<double>());
      return refuse(node);
    case ConfigType::Float:
      // An integer will do: 1 is stored as 1.0, so getFloat finds a double whichever way the file
      // writes it.
      if (!node.is_number()) return refuse(node);
      return *node.value<double>();
    case ConfigType::String:
      if (!node.is_string()) return refuse(node);
      return *node.value<std::string>();
    case ConfigType::StringList: {
      const toml::array* arr = node.as_array();
      if (!arr) return refuse(node);
      std::vector<std::string> list;
      for (const toml::node& e : *arr) {
        // One wrong entry refuses the whole list, so a shortened list is not passed on.
        if (!e.is_string()) {
          warnf("{}: every entry of '{}' must be a string, not {} (ignored)", lineOf(sourceName, e),
                key, nodeTypeName(e));
          return std::nullopt;
        }
        list.push_back(*e.value<std::string>());
      }
      return list;
    }
  }
  return std::nullopt;
}

// Link addresses are checked here, so a bad one is named with its line at
// start-up rather than refused later when a player taps a button.
bool linksAccepted(const std::string& key, const SettingValue& value, const std::string& where) {
  if (key.rfind("links.", 0) != 0) return true;
  std::vector<std::string> addresses;
  if (const auto* s = std::get_if<std::string>(&value)) {
    // An empty string passes without a check, and linkAddresses leaves it out as well.
    if (!s->empty()) addresses.push_back(*s);
  } else if (const auto* l = std::get_if<std::vector<std::string>>(&value)) {
    addresses = *l;
  }
  for (const std::string& a : addresses) {
    // One bad address refuses the whole setting, so a list with one bad entry is dropped as a unit
    // and the value from an earlier file stays.
    UrlCheck check = checkUrlForm(a);
    if (!check.accepted()) {
      warnf("{}: link '{}': the address \"{}\" {} (ignored)", where, key, a, describe(check, a));
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view toString(ConfigType type) {
  switch (type) {
    case ConfigType::Bool: return "a boolean";
    case ConfigType::Int: return "an integer";
    case ConfigType::Float: return "a number";
    case ConfigType::String: return "a string";
    case ConfigType::StringList: return "a list of strings";
  }
  return "a value";
}

// An absolute XDG_CONFIG_HOME wins, then .config under HOME. With neither, the result is empty and
// loadLayers skips the user's file.
std::string Config::userFilePath() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute())
    return (fs::path(xdg) / "grinhouse" / "grinhouse.toml").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".config" / "grinhouse" / "grinhouse.toml").string();
  return {};
}

// Later files win setting by setting, since each merge writes into the same mValues: the built-in
// file, then the user's, then the extra one. A file that is missing or refused leaves the values
// so far as they are.
Config Config::loadLayers(const std::string& builtInFile, const std::string& extraFile) {
  Config c;
  std::error_code ec;
  if (!builtInFile.empty() && std::filesystem::exists(builtInFile, ec))
    c.mergeFile(builtInFile);
  else
    warnf("Settings file {} is missing: every setting takes its built-in default",
          builtInFile.empty() ? std::string("assets/config/grinhouse.toml") : builtInFile);
  std::string user = userFilePath();
  if (!user.empty() && std::filesystem::exists(user, ec)) c.mergeFile(user);
  if (!extraFile.empty()) {
    if (std::filesystem::exists(extraFile, ec))
      c.mergeFile(extraFile);
    else
      errorf("Settings file {} (--config) does not exist: ignored", extraFile);
  }
  return c;
}

bool Config::mergeFile(const std::string& path) {
  // Opened without blocking (a FIFO would wait for a writer for ever), then
  // checked for what it is before a byte is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    errorf("Settings file {} cannot be read ({}): ignored", path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  // The open descriptor is examined, not the path, so what is checked is the very file that is
  // read. From here on, why is both the message and the refusal flag: empty means no objection so
  // far.
  std::string why;
  if (::fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    why = "it is a folder";
  else if (!S_ISREG(st.st_mode))
    why = "it is not a regular file (a pipe, socket or device)";
  else if (st.st_size > kMaxFileBytes)
    why = fmt::format("it is larger than {} KiB", kMaxFileBytes / 1024);
  std::string text;
  while (why.empty()) {
    char buf[8192];
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is tried again; this test must come first, or the next line
    // would take it for a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    // The size from fstat is only a first check. The text can pass the limit by at most one buffer
    // before the loop ends.
    if (text.size() > static_cast<size_t>(kMaxFileBytes))  // grew while read
      why = fmt::format("it is larger than {} KiB", kMaxFileBytes / 1024);
  }
  ::close(fd);
  if (!why.empty()) {
    errorf("Settings file {} is refused: {}; ignored", path, why);
    return false;
  }
  return mergeString(text, path);
}

// A file that cannot be parsed changes nothing, while a bad setting in a good file is skipped
// alone. True therefore means that the file was parsed, not that every setting was taken.
bool Config::mergeString(std::string_view text, std::string_view sourceName) {
  toml::table root;
  // Checked before parsing, so that toml::parse and the recursive walk below only meet text of
  // bounded depth.
  if (Nesting n = tomlNesting(text); n.tooDeep()) {
    errorf(
        "{}:{}: nested deeper than {} levels of tables, keys and lists; the whole file is "
        "ignored",
        sourceName, n.tooDeepAt, kMaxDataNesting);
    return false;
  }
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    errorf("{}:{}:{}: {}; the whole file is ignored", sourceName, e.source().begin.line,
           e.source().begin.column, e.description());
    return false;
  }
  auto where = [&](const toml::node& n) { return lineOf(sourceName, n); };

  // The first few unknown names are shown; the rest are counted (a wrong
  // file handed to --config would otherwise flood the log).
  size_t unknown = 0;
  // Depth-first over the file; each leaf is checked against the schema.
  std::function<void(const toml::table&, const std::string&)> walk =
      [&](const toml::table& table, const std::string& prefix) {
        for (auto&& [k, node] : table) {
          // Builds the dotted name that the schema uses: banner under [ads.release] is reached as
          // "ads", then "ads.release", then "ads.release.banner".
          std::string key =
              prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
          if (isDeclaredTable(key)) {
            if (const toml::table* sub = node.as_table())
              walk(*sub, key);
            else
              warnf("{}: setting '{}' must be a table of settings, not {} (ignored)", where(node),
                    key, nodeTypeName(node));
            continue;
          }
          const ConfigKeySpec* declared = findConfigKey(key);
          // An undeclared table also ends here: it counts as one unknown name and its contents are
          // not visited.
          if (!declared) {
            if (++unknown <= kUnknownShown)
              warnf("{}: unknown setting '{}' (ignored)", where(node), key);
            continue;
          }
          std::optional<SettingValue> value = settingValue(node, key, declared->type, sourceName);
          // Skipping leaves mValues untouched, so a refused value does not erase what an earlier
          // file set.
          if (!value || !linksAccepted(key, *value, where(node))) continue;
          // Value and source are replaced together, so sourceOf names the file and line that won.
          // A list replaces the older list; entries are not joined.
          mValues[key] = Entry{std::move(*value), where(node)};
        }
      };
  walk(root, "");
  if (unknown > kUnknownShown)
    warnf("{}: {} more unknown settings and tables (ignored)", sourceName, unknown - kUnknownShown);
  mFiles.emplace_back(sourceName);
  return true;
}

// The typed getters come through here. The asserts catch an undeclared key or a wrong type in
// debug builds; with NDEBUG they vanish, which is why type and declared are marked as maybe
// unused. Null means that no file set the key.
const Config::Entry* Config::find(std::string_view key, [[maybe_unused]] ConfigType type) const {
  [[maybe_unused]] const ConfigKeySpec* declared = findConfigKey(key);
  assert(declared && "Unknown settings key: declare it in engine/services/config_schema.cpp");
  assert((!declared || declared->type == type) &&
         "Settings key read with another type than config_schema.cpp declares");
  auto it = mValues.find(key);
  return it == mValues.end() ? nullptr : &it->second;
}

bool Config::getBool(std::string_view key, bool fallback) const {
  const Entry* e = find(key, ConfigType::Bool);
  // get_if gives null for a value of another type instead of throwing, so a missing key and a
  // mismatch both end in the fallback. The other typed getters work the same way.
  const bool* v = e ? std::get_if<bool>(&e->value) : nullptr;
  return v ? *v : fallback;
}

int64_t Config::getInt(std::string_view key, int64_t fallback) const {
  const Entry* e = find(key, ConfigType::Int);
  const int64_t* v = e ? std::get_if<int64_t>(&e->value) : nullptr;
  return v ? *v : fallback;
}

double Config::getFloat(std::string_view key, double fallback) const {
  const Entry* e = find(key, ConfigType::Float);
  const double* v = e ? std::get_if<double>(&e->value) : nullptr;
  return v ? *v : fallback;
}

std::string Config::getString(std::string_view key, std::string_view fallback) const {
  const Entry* e = find(key, ConfigType::String);
  const std::string* v = e ? std::get_if<std::string>(&e->value) : nullptr;
  return v ? *v : std::string(fallback);
}

std::vector<std::string> Config::getStringList(std::string_view key,
                                               const std::vector<std::string>& fallback) const {
  const Entry* e = find(key, ConfigType::StringList);
  const auto* v = e ? std::get_if<std::vector<std::string>>(&e->value) : nullptr;
  return v ? *v : fallback;
}

bool Config::has(std::string_view key) const { return mValues.find(key) != mValues.end(); }

std::vector<std::string> Config::keysUnder(std::string_view table) const {
  std::vector<std::string> out;
  std::string prefix = std::string(table) + ".";
  // mValues is sorted, so the keys that share the prefix lie side by side: start at the first one
  // not less than it and stop at the first that differs.
  for (auto it = mValues.lower_bound(prefix); it != mValues.end(); ++it) {
    const std::string& k = it->first;
    if (k.compare(0, prefix.size(), prefix) != 0) break;
    // Only direct children count: "ads.release.banner" gives "banner" for the table "ads.release"
    // but nothing for "ads", where another dot follows the prefix.
    if (k.find('.', prefix.size()) == std::string::npos) out.push_back(k.substr(prefix.size()));
  }
  return out;
}

// The place is file and line as lineOf wrote it; empty means that no file set the key.
std::string Config::sourceOf(std::string_view key) const {
  auto it = mValues.find(key);
  return it == mValues.end() ? std::string() : it->second.source;
}

// Gathers the addresses of the link settings, in key order and with duplicates kept, by the same
// sorted scan as keysUnder.
std::vector<std::string> Config::linkAddresses() const {
  std::vector<std::string> out;
  for (auto it = mValues.lower_bound("links."); it != mValues.end(); ++it) {
    if (it->first.rfind("links.", 0) != 0) break;
    if (auto* s = std::get_if<std::string>(&it->second.value)) {
      if (!s->empty()) out.push_back(*s);
    } else if (auto* l = std::get_if<std::vector<std::string>>(&it->second.value)) {
      for (const std::string& a : *l) out.push_back(a);
    }
  }
  return out;
}

AdUnitIds adUnitIds(const Config& config, AdIdSet set) {
  // One prefix serves all five lookups, so release and test ids are never mixed. The values match
  // the fields by position: swapping two would still compile.
  std::string p = set == AdIdSet::Release ? "ads.release." : "ads.test.";
  return AdUnitIds{config.getString(p + "app_id"), config.getString(p + "banner"),
                   config.getString(p + "interstitial"), config.getString(p + "rewarded"),
                   config.getString(p + "app_open")};
}

// Each key must be declared in the schema with the type read here, or find asserts; promoted_apps
// is the one list among them.
OutboundLinks outboundLinks(const Config& config) {
  OutboundLinks l;
  l.storePage = config.getString("links.store_page");
  l.developerPage = config.getString("links.developer_page");
  l.privacyPolicy = config.getString("links.privacy_policy");
  l.facebook = config.getString("links.facebook");
  l.youtube = config.getString("links.youtube");
  l.instagram = config.getString("links.instagram");
  l.twitter = config.getString("links.twitter");
  l.promotedApps = config.getStringList("links.promoted_apps");
  return l;
}

}  // namespace engine::services
