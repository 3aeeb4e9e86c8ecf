// Internal to engine/store: the file chores around our database files —
// moving a damaged file aside (keeping the newest few), a verified copy made
// under a name no other process uses, synced and renamed into place, and
// checking that a copy can stand in for the live file.
#pragma once

#include <string>

#include "engine/store/internal/sqlite_db.hpp"

namespace engine::store::internal {

// Moved-aside files of one name kept; older ones (and their -wal, -shm) go.
inline constexpr int kKeepMovedAside = 3;

// "20250607T101530Z", for the names of files moved aside.
std::string utcStamp();

// Renames `path` (and its -wal and -shm files) to `path.corrupt-<UTC time>`,
// keeping the newest kKeepMovedAside of those; returns the new name, or
// empty (and `error`) when the rename failed.
std::string moveAside(const std::string& path, std::string& error);

// Empty when the file at `path` can stand in as the last good copy of a file
// of `kind` (not empty, a database that passes quick_check, ours), else why not.
std::string checkCopy(const std::string& path, const FileKind& kind);

// A consistent copy of the open database `db` at `target`, in rollback-journal
// mode so the copy is one file. Written under a name of this process's own,
// checked, synced, then renamed over `target`: a failed or concurrent copy
// never leaves `target` empty or half written.
bool copyDatabase(Db& db, const std::string& target, const FileKind& kind, std::string& error);

// `from` copied to `target` the same way (restoring the last good copy).
bool copyFile(const std::string& from, const std::string& target, const FileKind& kind,
              std::string& error);

// Removes the temporary copies beside `target` of processes that are gone
// (killed mid-copy).
void removeStaleTemporaries(const std::string& target);

}  // namespace engine::store::internal
