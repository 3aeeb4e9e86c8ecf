/*
 * Turns a JSON list of house ads into cards ready to draw. load() resolves and reads the file,
 * then hands its text to parse(), which checks each entry in turn. Trouble never throws on
 * purpose: it is logged and added to `problems`, and the catalogue keeps whatever cards were
 * usable. A bad entry, title or app number costs the card, while a bad accent or icon costs only
 * that detail.
 */
#include "engine/ads/house_ad_catalog.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"

namespace engine::ads {

namespace {

using nlohmann::json;

// "#rrggbb" or "#rrggbbaa".
bool parseColor(const std::string& s, Color& out) {
  // `out` is written only after every digit pair has passed, so on failure the caller keeps the
  // colour it had. "#ff8000" gives 255, 128, 0 and the preset alpha 255, or about (1, 0.5, 0, 1).
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const std::string part = s.substr(1 + i * 2, 2);
    // Checked before std::stoul, which would throw on "zz" and accept a sign or leading space.
    if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    v[i] = static_cast<unsigned>(std::stoul(part, nullptr, 16));
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

// A key that is missing or holds something other than a string reads as empty, so callers test for
// empty alone.
std::string text(const json& card, const char* key) {
  auto it = card.find(key);
  return it != card.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool iconExists(const AssetLibrary& assets, const std::string& icon) {
  if (icon.starts_with("ui/")) return true;  // painted when the UI starts
  const std::string file = assets.resolve(icon);
  return !file.empty() && std::ifstream(file).good();
}

}  // namespace

HouseAdCatalog HouseAdCatalog::parse(const AssetLibrary& assets, std::string_view source,
                                     std::string_view fileName,
                                     const std::vector<std::string>& promotedApps) {
  HouseAdCatalog c;
  auto refuse = [&](std::string line) {
    warnf("{}", line);
    c.problems.push_back(std::move(line));
  };
  // With exceptions off, malformed text comes back as a discarded value, which the next test
  // catches.
  json doc = json::parse(source, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("ads") || !doc["ads"].is_array()) {
    refuse(std::string(fileName) + ": expected an object with an \"ads\" list: no house ads");
    return c;
  }
  const json& ads = doc["ads"];
  for (size_t i = 0; i < ads.size(); ++i) {
    const std::string where = fmt::format("{}: /ads/{}", fileName, i);
    const json& a = ads[i];
    if (!a.is_object()) {
      refuse(where + ": expected an object; the card is left out");
      continue;
    }
    HouseAdCard card;
    card.id = text(a, "id");
    card.title = text(a, "title");
    card.text = text(a, "text");
    card.line = text(a, "line");
    if (card.line.empty()) card.line = card.text;
    card.icon = text(a, "icon");
    card.action = text(a, "action");
    if (card.id.empty() || card.title.empty()) {
      refuse(where + ": expected an \"id\" and a \"title\"; the card is left out");
      continue;
    }
    const std::string accent = text(a, "accent");
    if (!accent.empty() && !parseColor(accent, card.accent))
      refuse(fmt::format("{} ({}): accent \"{}\" is not #rrggbb; the game's amber is used", where,
                         card.id, accent));
    if (a.contains("app")) {
      const json& app = a["app"];
      // The sign is tested before the unsigned comparison. With two promoted apps only 0 and 1
      // pass.
      if (!app.is_number_integer() || app.get<int64_t>() < 0 ||
          app.get<size_t>() >= promotedApps.size()) {
        refuse(
            fmt::format("{} ({}): app {} is not an entry of links.promoted_apps ({} in the "
                        "settings file); the card is left out",
                        where, card.id, app.dump(), promotedApps.size()));
        continue;
      }
      card.link = promotedApps[app.get<size_t>()];
      if (card.action.empty()) card.action = "Get it";
    }
    if (card.icon.empty() || !iconExists(assets, card.icon)) {
      refuse(where + " (" + card.id +
             "): " + (card.icon.empty() ? std::string("no icon") : "no icon file " + card.icon) +
             "; drawn as a plain tile");
      // Cleared so that later code sees no icon instead of a path that can't be opened.
      card.icon.clear();
    }
    c.cards.push_back(std::move(card));
  }
  return c;
}

// An unreadable file gives an empty catalogue with one problem recorded, so the caller needs no
// separate error path.
HouseAdCatalog HouseAdCatalog::load(const AssetLibrary& assets, std::string_view file,
                                    const std::vector<std::string>& promotedApps) {
  const std::string path = assets.resolve(file);
  std::ifstream in(path);
  if (path.empty() || !in) {
    HouseAdCatalog c;
    c.problems.push_back(std::string(file) + ": cannot be read: no house ads");
    warnf("{}", c.problems.back());
    return c;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  return parse(assets, buf.str(), file, promotedApps);
}

size_t HouseAdCatalog::apps() const {
  size_t n = 0;
  for (const HouseAdCard& c : cards) n += c.app() ? 1 : 0;
  return n;
}

}  // namespace engine::ads
