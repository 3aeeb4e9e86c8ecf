/*
 * Makes verified copies of database files and clears away damaged or abandoned ones.
 * copyDatabase() and copyFile() both write to a temporary name beside the target and pass it to
 * install(), which checks, syncs and renames it, so the target is replaced whole or left
 * untouched. moveAside() renames a damaged file together with its log and index, then prunes older
 * ones. removeStaleTemporaries() deletes what processes that no longer run left behind, using the
 * pid in the temporary name.
 */
#include "engine/store/internal/store_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

namespace engine::store::internal {

namespace fs = std::filesystem;

namespace {

// temporaryName() and removeStaleTemporaries() share this mark, and the pid must come directly
// after it.
constexpr const char* kTempMark = ".tmp-";

// "<target>.tmp-<pid>-<n>": unique among the processes sharing the folder.
std::string temporaryName(const std::string& target) {
  // The counter separates copies made by one process: "a.db.tmp-4210-0", then "a.db.tmp-4210-1".
  // Staying in the target's folder keeps the final rename within one file system.
  static std::atomic<unsigned> counter{0};
  return fmt::format("{}{}{}-{}", target, kTempMark, ::getpid(), counter.fetch_add(1));
}

// `flags` lets the same code sync a file or, with O_DIRECTORY, a folder. The error text is built
// before close(), which may change errno.
bool syncPath(const std::string& path, int flags, std::string& error) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    error = fmt::format("cannot open {} to sync it: {}", path, std::strerror(errno));
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = fmt::format("cannot sync {}: {}", path, std::strerror(errno));
  ::close(fd);
  return ok;
}

// Checked, on disk, then in place of `target`; the rename itself on disk too.
bool install(const std::string& tmp, const std::string& target, const FileKind& kind,
             std::string& error) {
  // The order matters: the content is synced before the rename, or a power cut could leave the
  // target's name on data that never reached the disk. On any failure the temporary is removed
  // here, so callers have nothing to clean up.
  std::error_code ec;
  if (std::string why = checkCopy(tmp, kind); !why.empty()) {
    error = "the copy is not usable: " + why;
  } else if (syncPath(tmp, O_RDONLY, error)) {
    if (std::rename(tmp.c_str(), target.c_str()) == 0) {
      std::string dir = fs::path(target).parent_path().string();
      std::string ignored;  // the copy is complete either way; only its durability waits
      syncPath(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY, ignored);
      return true;
    }
    error = std::strerror(errno);
  }
  fs::remove(tmp, ec);
  return false;
}

}  // namespace

// Fixed width and largest unit first, as in "20250607T101530Z", so text order is time order. It
// resolves only to the second, hence the numbering in moveAside().
std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

namespace {
// Keeps the newest kKeepMovedAside `<path>.corrupt-*` files (their names sort by time).
void pruneMovedAside(const std::string& path) {
  fs::path p(path);
  std::string prefix = p.filename().string() + ".corrupt-";
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e :
       fs::directory_iterator(p.parent_path().empty() ? "." : p.parent_path(), ec)) {
    std::string name = e.path().filename().string();
    // Log and index files are not counted as entries of their own; they are deleted with their
    // main file below.
    if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
      found.push_back(e.path().string());
  }
  // By time, then by the "-N" a second's later files carry.
  auto order = [&prefix](const std::string& path) {
    // For "20250607T101530Z-10" this gives the stamp and 10; without a suffix the number is 1, as
    // moveAside() starts numbering at 2. Compared as plain text, "-10" would sort before "-2".
    std::string rest = fs::path(path).filename().string().substr(prefix.size());
    size_t dash = rest.find('-');
    long n = dash == std::string::npos ? 1 : std::strtol(rest.c_str() + dash + 1, nullptr, 10);
    return std::make_pair(rest.substr(0, dash), n);
  };
  std::sort(found.begin(), found.end(),
            [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  // Written as a sum because size() minus the limit would wrap around when fewer files exist. Were
  // the limit 3, five files would lose indexes 0 and 1, the two oldest.
  for (size_t i = 0; i + kKeepMovedAside < found.size(); ++i)
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(found[i] + suffix, ec);
}
}  // namespace

// Returns the new name, or an empty string with `error` set, in which case the side files have not
// been touched. Close the connection first. A log left behind could be taken for that of the new
// database made at `path`.
std::string moveAside(const std::string& path, std::string& error) {
  std::string base = path + ".corrupt-" + utcStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = fmt::format("{}-{}", base, n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    return {};
  }
  // The log and index files belong to the damaged file; they travel with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    // SQLite finds these files by adding the suffix to the database's name, so the moved set can
    // still be opened together.
    if (fs::exists(side, ec)) std::rename(side.c_str(), (target + suffix).c_str());
  }
  pruneMovedAside(path);
  return target;
}

// An empty result means usable; otherwise it is the reason. The schema version is not compared.
std::string checkCopy(const std::string& path, const FileKind& kind) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return ec.message();
  // SQLite accepts a zero-length file as a valid blank database, so the integrity check would pass
  // it.
  if (size == 0) return "the file is empty";
  Db db;
  if (db.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) return db.errorText();
  if (std::string check = checkDatabase(db); check != "ok") return check;
  if (db.queryInt("PRAGMA application_id", -1) != kind.applicationId)
    return fmt::format("it is not a Grinhouse {}", kind.description);
  return {};
}

bool copyDatabase(Db& db, const std::string& target, const FileKind& kind, std::string& error) {
  const std::string tmp = temporaryName(target);
  std::error_code ec;
  {
    Db out;
    if (out.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
      error = out.errorText();
      fs::remove(tmp, ec);
      return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(out.get(), "main", db.get(), "main");
    if (!b) {
      error = sqlite3_errmsg(out.get());
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
    // -1 copies all remaining pages in a single call. Anything but SQLITE_DONE, a busy source
    // included, counts as failure and is not retried.
    int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    // A copy of a WAL database is marked WAL; make it a single, self-contained file.
    if (rc == SQLITE_DONE && out.exec("PRAGMA journal_mode=DELETE") != SQLITE_OK) rc = SQLITE_IOERR;
    if (rc != SQLITE_DONE) {
      error = sqlite3_errstr(rc);
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  return install(tmp, target, kind, error);
}

// Copies the bytes of one file, so commits still in a "-wal" beside `from` are not included.
// Copies made by copyDatabase() are self-contained and suit it.
bool copyFile(const std::string& from, const std::string& target, const FileKind& kind,
              std::string& error) {
  const std::string tmp = temporaryName(target);
  std::error_code ec;
  if (!fs::copy_file(from, tmp, ec)) {
    error = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return install(tmp, target, kind, error);
}

void removeStaleTemporaries(const std::string& target) {
  fs::path p(target);
  const std::string prefix = p.filename().string() + kTempMark;
  std::error_code ec;
  for (const auto& e :
       fs::directory_iterator(p.parent_path().empty() ? "." : p.parent_path(), ec)) {
    std::string name = e.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // strtol stops at the next dash, so "a.db.tmp-4210-0" gives 4210.
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 only asks whether the process exists. ESRCH means it does not; EPERM means it runs
    // under another user, so its file stays. Zero and negative pids are excluded because kill()
    // would address process groups.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      fs::remove(e.path(), ec);
  }
}

}  // namespace engine::store::internal
