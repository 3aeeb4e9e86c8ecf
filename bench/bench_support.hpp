// What several benchmark programs share: finding the project's assets from
// the program's folder, and the median of a run of samples.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// $GRINHOUSE_ROOT/assets, else the first assets/ above the program that holds
// `probe` (a path under assets/, e.g. "scenes/game.json").
inline std::string findAssets(const std::string& probe) {
  namespace fs = std::filesystem;
  if (const char* root = std::getenv("GRINHOUSE_ROOT")) return (fs::path(root) / "assets").string();
  std::error_code ec;
  for (fs::path dir = fs::canonical("/proc/self/exe", ec).parent_path();
       !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
    if (fs::exists(dir / "assets" / probe, ec)) return (dir / "assets").string();
  return "assets";
}

// Reorders `v`; the upper median for an even count.
inline double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace benchsupport
