// The house ads: the game's own advertising, read from assets/ads/house_ads.json
// — the light items, the gem and diamond packs, and the promoted apps, whose
// store pages are the settings file's links.promoted_apps. Each card names
// its icon (a painted one, "ui/torch", or a picture, "ads/promoted_1.png"),
// a title, its text, a short line for banners, an accent colour and, for an
// app, the label of the button that opens its page.
//
// Bad data is refused card by card with one line naming the file and the
// card: a card without title, an app whose link index is not in the settings,
// an icon file that is not there (the card is kept, drawn as a plain tile).
//
// Threading: pure data; built on any thread, read-only afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class AssetLibrary;
}

namespace engine::ads {

struct HouseAdCard {
  std::string id;
  std::string title;
  std::string text;
  std::string line;  // the banner's short line (empty: the text)
  std::string icon;  // sprite name; empty: a tile of the accent colour
  Color accent{0.95f, 0.7f, 0.2f, 1};
  std::string link;    // a promoted app's store page; empty for the game's own
  std::string action;  // the label of the link's button ("Get it")
  bool app() const { return !link.empty(); }
};

struct HouseAdCatalog {
  std::vector<HouseAdCard> cards;
  std::vector<std::string> problems;  // what was refused, one line each (also logged)

  // Reads `file` (a path under the asset folder); an unreadable file gives
  // no cards. Icons are looked for in the same folder.
  static HouseAdCatalog load(const AssetLibrary& assets, std::string_view file,
                             const std::vector<std::string>& promotedApps);
  static HouseAdCatalog parse(const AssetLibrary& assets, std::string_view json,
                              std::string_view fileName,
                              const std::vector<std::string>& promotedApps);
  size_t apps() const;
};

}  // namespace engine::ads
