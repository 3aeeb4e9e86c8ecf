// The navmesh cache: a baked mesh stored in a file, keyed by the hash of the
// bake input, so that a scene whose geometry and settings did not change loads
// its mesh instead of baking it again.
//
// Where: a file next to the scene (`game.json` -> `game.navmesh`) when that
// folder is writable (a developer's tree, where the file can ship with the
// game), else `$XDG_CACHE_HOME/grinhouse/navmesh/` (`~/.cache/...`). A scene
// found in the asset overlay (test fixtures, a player's own files) has its
// file beside it read but never rewritten: a fresh bake goes to the fallback. A file
// that is damaged, of another format or baked from other input is ignored
// with one log line and replaced by a fresh bake.
//
// Threading: loadOrBake() may run on a loader thread (it reads and writes only
// the two files it is given; writes go through a temporary file and a rename).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/nav/nav_bake.hpp"

namespace engine::nav {

struct NavCacheLocation {
  std::string primary;   // tried first for reading and writing ("" = none)
  std::string fallback;  // used when the primary is missing, stale or not writable ("" = none)
  bool primaryReadOnly = false;  // read the primary, never replace it (a folder not ours)
};

// Next to the scene file, with the user's cache folder as the fallback.
NavCacheLocation cacheLocationForScene(std::string_view sceneFile);
// Only the user's cache folder (scenes built in code): `<name>.navmesh` there.
NavCacheLocation cacheLocationForName(std::string_view name);
// `$XDG_CACHE_HOME/grinhouse/navmesh` or `$HOME/.cache/grinhouse/navmesh`; "" if neither is set.
std::string userCacheFolder();

// Writes `data` to `path` (folders are not created). False with `error` on failure.
bool writeNavMeshFile(const std::string& path, const NavMeshData& data, std::string* error);
// Reads a mesh file; nullptr with `error` when it is missing, damaged, of another
// format, or (when `expectedHash` is not 0) baked from other input.
std::shared_ptr<NavMeshData> readNavMeshFile(const std::string& path, uint64_t expectedHash,
                                             std::string* error);

// The cached mesh when its input hash matches, else a fresh bake that is then
// stored (primary first, else fallback). `milliseconds` is the load or the bake.
NavBakeResult loadOrBake(const NavBakeInput& input, const NavCacheLocation& cache,
                         const NavProgress& progress = {});

}  // namespace engine::nav
