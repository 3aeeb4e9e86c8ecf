/*
 * Finds the asset folder, and loads assets by kind and path, sharing what is already cached.
 * Loaders come from two tables: the library's own, asked first, and a process-wide one that
 * registerKind() fills. Each table has its own mutex, and a loader is copied out so that it runs
 * with neither held. File names are checked as text before they are joined to the overlay or the
 * root.
 */
#include "engine/core/asset.hpp"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string findAssetFolder() {
  namespace fs = std::filesystem;
  // A variable that is set wins before any folder is searched; an empty one counts as unset.
  if (const char* env = std::getenv("GRINHOUSE_ASSETS"); env && *env) return env;
  auto holdsAssets = [](const fs::path& dir) {
    std::error_code ec;
    // With the error_code overload, a folder that cannot be examined counts as not holding assets
    // instead of throwing.
    return fs::exists(dir / "scenes" / "build.json", ec);
  };
  std::error_code ec;
  const fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (!ec) {
    if (fs::path installed = exe.parent_path().parent_path() / "share" / "grinhouse" / "assets";
        holdsAssets(installed))
      return installed.string();
    // For /a/b/bin/game this tries /a/b/bin/assets, /a/b/assets, then /a/assets; the file system
    // root itself is not tried.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path())
      if (holdsAssets(dir / "assets")) return (dir / "assets").string();
  }
#ifdef GRINHOUSE_SOURCE_ASSETS
  if (holdsAssets(GRINHOUSE_SOURCE_ASSETS)) return GRINHOUSE_SOURCE_ASSETS;
#endif
  return "assets";
}

namespace {
struct Kinds {
  std::mutex mutex;
  std::unordered_map<std::string, AssetLibrary::Loader> loaders;
};
Kinds& kinds() {
  // Built on first use, so registerKind() works from static initialisers whatever order they run
  // in.
  static Kinds k;
  return k;
}
AssetLibrary::Loader kindLoader(const std::string& kind) {
  Kinds& k = kinds();
  std::lock_guard lock(k.mutex);
  auto it = k.loaders.find(kind);
  return it == k.loaders.end() ? AssetLibrary::Loader{} : it->second;
}
}  // namespace

void AssetLibrary::registerKind(std::string kind, Loader loader) {
  Kinds& k = kinds();
  std::lock_guard lock(k.mutex);
  k.loaders[std::move(kind)] = std::move(loader);
}

void AssetLibrary::registerLoader(std::string kind, Loader loader) {
  std::lock_guard lock(mMutex);
  mLoaders[std::move(kind)] = std::move(loader);
}

bool AssetLibrary::hasLoader(std::string_view kind) const {
  {
    std::lock_guard lock(mMutex);
    if (mLoaders.count(std::string(kind))) return true;
  }
  return static_cast<bool>(kindLoader(std::string(kind)));
}

AssetLoad AssetLibrary::load(std::string_view kind, std::string_view path) {
  // The path goes into the key as written: "a.wav" and "./a.wav" are cached as two assets.
  std::string key = std::string(kind) + ":" + std::string(path);
  Loader loader;
  {
    std::lock_guard lock(mMutex);
    if (auto it = mCache.find(key); it != mCache.end()) return {it->second, {}};
    if (auto lit = mLoaders.find(std::string(kind)); lit != mLoaders.end()) loader = lit->second;
  }
  if (!loader) loader = kindLoader(std::string(kind));
  if (!loader) return {nullptr, "no loader for assets of kind \"" + std::string(kind) + "\""};
  // Loaded outside the lock: a loader may load other assets (a material its texture).
  AssetLoad result = loader(*this, path);
  // Failures are not cached, so the next load of the same path runs the loader again.
  if (!result.asset) {
    if (result.error.empty())
      result.error = "cannot load " + std::string(kind) + " \"" + std::string(path) + "\"";
    return result;
  }
  // Set before the asset enters the cache, where other threads can find it.
  result.asset->setPath(std::string(path));
  std::lock_guard lock(mMutex);
  // Two threads may have loaded the same asset meanwhile. emplace keeps the first, and both
  // callers get that one.
  auto [it, inserted] = mCache.emplace(key, result.asset);
  return {it->second, {}};
}

void AssetLibrary::put(const std::string& kind, std::shared_ptr<Asset> asset) {
  std::lock_guard lock(mMutex);
  // The key is read from the asset, so its path must be set before the call. An entry already
  // under that key is replaced.
  mCache[kind + ":" + asset->path()] = std::move(asset);
}

void AssetLibrary::setRoot(std::string root) {
  std::lock_guard lock(mMutex);
  mRoot = std::move(root);
  // Because of this, an overlay has to be set after the root.
  mOverlay.clear();
}

void AssetLibrary::setOverlay(std::string folder) {
  std::lock_guard lock(mMutex);
  mOverlay = std::move(folder);
}

namespace {
// `relative` normalised, or empty when it is absolute or climbs out.
std::filesystem::path insideFolder(std::string_view relative) {
  std::filesystem::path p(relative);
  if (relative.empty() || p.is_absolute() || p.has_root_name()) return {};
  int depth = 0;
  // Normalising leaves ".." only where the path really climbs: "a/../b" becomes "b" and passes,
  // "a/../../b" becomes "../b" and is refused.
  for (const auto& part : p.lexically_normal()) {
    if (part == "..") {
      if (--depth < 0) return {};
    } else if (part != ".") {
      ++depth;
    }
  }
  return p.lexically_normal();
}

bool existsUnder(const std::string& folder, const std::filesystem::path& p) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / p, ec);
}
}  // namespace

std::string AssetLibrary::resolve(std::string_view relative) const {
  const std::filesystem::path p = insideFolder(relative);
  if (p.empty()) return {};
  std::lock_guard lock(mMutex);
  if (existsUnder(mOverlay, p)) return (std::filesystem::path(mOverlay) / p).string();
  // Returned whether or not the file exists there; the caller finds out on opening it.
  return (std::filesystem::path(mRoot) / p).string();
}

bool AssetLibrary::inOverlay(std::string_view relative) const {
  const std::filesystem::path p = insideFolder(relative);
  std::lock_guard lock(mMutex);
  return !p.empty() && existsUnder(mOverlay, p);
}

void AssetLibrary::clearCache() {
  std::lock_guard lock(mMutex);
  // Assets still referenced elsewhere live on, but a later load makes a new object.
  mCache.clear();
}

}  // namespace engine
