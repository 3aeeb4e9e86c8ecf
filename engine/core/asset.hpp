// Assets: shared, read-mostly resources named by a path (a clip, a material,
// a mesh, a font, a sprite, an animator controller). Modules define the asset
// types and register a loader per kind; scene files refer to assets by path.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& path() const { return mPath; }
  void setPath(std::string p) { mPath = std::move(p); }
  virtual std::string_view assetKind() const = 0;

 private:
  std::string mPath;
};

// A reference to an asset of type T (T defines `static constexpr std::string_view kKind`).
template <class T>
using AssetRef = std::shared_ptr<T>;

// The loader result: the asset, or an error text naming what was expected.
struct AssetLoad {
  std::shared_ptr<Asset> asset;
  std::string error;
};

// Where the game's assets are, for a program of this build: $GRINHOUSE_ASSETS;
// else the installed layout beside the program (PREFIX/bin/grinhouse ->
// PREFIX/share/grinhouse/assets); else an assets/ folder above the program (a
// build folder inside the checkout); else the source's assets/ the build was
// made from (a build folder anywhere); else "assets" in the working folder.
// Each candidate must hold scenes/build.json.
std::string findAssetFolder();

// Loads and caches assets by (kind, path) under one asset folder. One per
// runtime (a service: ctx.services.require<AssetLibrary>()); a tool or a test
// without a runtime makes its own. Thread-safe: scene loads resolve assets on
// a worker thread.
class AssetLibrary {
 public:
  // `lib` is the library loading: the loader resolves its files and loads
  // the assets it refers to (a material's texture) through it.
  using Loader = std::function<AssetLoad(AssetLibrary& lib, std::string_view path)>;

  // A kind every library can load, registered by the module that owns it at
  // static initialisation (type information, like the component registry).
  static void registerKind(std::string kind, Loader loader);
  // A loader of this library only, over the registered kind (the scene
  // module's prefabs, which read through one project; test kinds).
  void registerLoader(std::string kind, Loader loader);
  bool hasLoader(std::string_view kind) const;
  // Cached load; the error names the kind and the path.
  AssetLoad load(std::string_view kind, std::string_view path);
  template <class T>
  AssetRef<T> get(std::string_view path) {
    AssetLoad r = load(T::kKind, path);
    return std::dynamic_pointer_cast<T>(r.asset);
  }
  // Puts an asset built in code under a path, so scenes can name it.
  void put(const std::string& kind, std::shared_ptr<Asset> asset);
  void clearCache();

  // The folder asset paths are relative to (the project's assets/). Setting
  // it drops any overlay.
  void setRoot(std::string root);
  const std::string& root() const { return mRoot; }
  // A folder searched before the root: a file there wins over the root's
  // (test fixtures, a player's own sounds). Empty: none.
  void setOverlay(std::string folder);
  // `relative` under the overlay when the file is there, else under the root;
  // "" (refused) when it is absolute or climbs out: data files never name
  // arbitrary files of the system.
  std::string resolve(std::string_view relative) const;
  // True when resolve() finds `relative` in the overlay: a folder that is not
  // the game's own, so nothing is ever written beside such a file.
  bool inOverlay(std::string_view relative) const;

 private:
  std::string mRoot = "assets";
  std::string mOverlay;
  mutable std::mutex mMutex;
  std::unordered_map<std::string, Loader> mLoaders;
  std::unordered_map<std::string, std::shared_ptr<Asset>> mCache;  // "kind:path"
};

}  // namespace engine
