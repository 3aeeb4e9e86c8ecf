// What several benchmark programs share: finding the project's assets, and
// the median of a run of samples.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"

namespace benchsupport {

// $GRINHOUSE_ROOT/assets, else where the game itself would look.
inline std::string findAssets() {
  if (const char* root = std::getenv("GRINHOUSE_ROOT"))
    return (std::filesystem::path(root) / "assets").string();
  return engine::findAssetFolder();
}

// Reorders `v`; the upper median for an even count.
inline double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace benchsupport
