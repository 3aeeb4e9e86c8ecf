/*
 * Turns a baked navmesh into one flat byte buffer and back, and decides whether a stored mesh can
 * stand in for a bake. loadOrBake tries both places of a NavCacheLocation through readNavMeshFile,
 * compares the hashes itself, and on a miss bakes and hands the result to writeNavMeshFile. Writer
 * and Reader walk the buffer front to back, so the order of the put and get calls is the file
 * format. A change to that order or to a field's width needs the same change on the other side and
 * a new kFileVersion.
 */
#include "engine/nav/nav_cache.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.hpp"
#include "engine/nav/internal/hash.hpp"

namespace engine::nav {

namespace fs = std::filesystem;

namespace {

// File layout (native byte order; the file is a cache, never moved between machines):
//   "GHNAVMSH", u32 version, u64 input hash, settings, i32 polygons, i32 vertices,
//   6 f32 bounds, u64 tile size, u64 tile checksum, tile bytes.
constexpr char kMagic[8] = {'G', 'H', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFileVersion = 1;

// Packs values with no padding between them. The part in front of the tile is 124 bytes: 20 for
// magic, version and hash, 56 for the settings, 8 for the two counts, 24 for the bounds, 16 for
// size and checksum.
class Writer {
 public:
  // The memory of T is copied as it stands, so T must be trivially copyable. Its width becomes
  // part of the format, which is why callers cast to fixed-width types first.
  template <class T>
  void put(const T& v) {
    // resize + memcpy rather than insert: GCC 12 at -O3 warns falsely
    // (stringop-overflow) on a one-byte range insert.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof v);
    std::memcpy(bytes.data() + at, &v, sizeof v);
  }
  std::vector<uint8_t> bytes;
};

// Keeps a reference to the buffer, which must outlive the reader and stay unchanged while it is in
// use.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : mBytes(b) {}
  template <class T>
  bool get(T& v) {
    // mAt never passes the end, so the subtraction cannot wrap. On short input neither v nor the
    // position changes.
    if (mBytes.size() - mAt < sizeof v) return false;
    std::memcpy(&v, mBytes.data() + mAt, sizeof v);
    mAt += sizeof v;
    return true;
  }
  size_t remaining() const { return mBytes.size() - mAt; }
  const uint8_t* here() const { return mBytes.data() + mAt; }

 private:
  const std::vector<uint8_t>& mBytes;
  size_t mAt = 0;
};

// Covers the tile bytes alone. The writer stores the result and the reader computes it again to
// detect damage.
uint64_t checksum(const std::vector<uint8_t>& tile) {
  Hasher h;
  h.bytes(tile.data(), tile.size());
  return h.digest();
}

// Ten floats, three ints, one partition byte and three flag bytes: 40 + 12 + 1 + 3 = 56 bytes, in
// the order getSettings expects.
void putSettings(Writer& w, const NavBakeSettings& s) {
  for (float f :
       {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
        s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    w.put(f);
  for (int32_t i : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly}) w.put(i);
  w.put(static_cast<uint8_t>(s.partition));
  for (bool b : {s.filterLowHangingObstacles, s.filterLedgeSpans, s.filterWalkableLowHeightSpans})
    w.put(static_cast<uint8_t>(b));
}

// Once a read fails, ok stays false and the && skips every later read, so the ints and flags after
// that point become 0 and false. The caller must drop s when this returns false.
bool getSettings(Reader& r, NavBakeSettings& s) {
  bool ok = true;
  for (float* f : {&s.agentRadius, &s.agentHeight, &s.agentMaxClimb, &s.agentMaxSlope, &s.cellSize,
                   &s.cellHeight, &s.edgeMaxLength, &s.edgeMaxError, &s.detailSampleDistance,
                   &s.detailSampleMaxError})
    ok = ok && r.get(*f);
  for (int* i : {&s.regionMinSize, &s.regionMergeSize, &s.vertsPerPoly}) {
    int32_t v = 0;
    ok = ok && r.get(v);
    *i = v;
  }
  uint8_t partition = 0;
  ok = ok && r.get(partition);
  s.partition = static_cast<NavPartition>(partition);
  for (bool* b :
       {&s.filterLowHangingObstacles, &s.filterLedgeSpans, &s.filterWalkableLowHeightSpans}) {
    // Read as a byte and compared with 0, because copying an arbitrary byte straight into a bool
    // is undefined.
    uint8_t v = 0;
    ok = ok && r.get(v);
    *b = v != 0;
  }
  return ok;
}

// Padded to 16 digits, so 0x1a2b gives 0000000000001a2b and cutting off the first 8 characters
// works for any value.
std::string hex(uint64_t v) { return fmt::format("{:016x}", v); }

}  // namespace

std::string userCacheFolder() {
  fs::path base;
  // A variable that is set but empty counts as unset; otherwise the result would be a path
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".cache";
  else
    return {};
  return (base / "grinhouse" / "navmesh").string();
}

NavCacheLocation cacheLocationForScene(std::string_view sceneFile) {
  NavCacheLocation loc;
  fs::path scene(sceneFile);
  loc.primary = fs::path(scene).replace_extension(".navmesh").string();
  if (std::string folder = userCacheFolder(); !folder.empty()) {
    // Two scenes of one name in different folders must not share a file.
    std::error_code ec;
    fs::path absolute = fs::absolute(scene, ec);
    Hasher h;
    // The normal form gives different spellings of one path the same key:
    // scenes/../scenes/game.json hashes like scenes/game.json. If the absolute path cannot be
    // found, the path is hashed as given.
    const std::string key = (ec ? scene : absolute).lexically_normal().string();
    h.bytes(key.data(), key.size());
    // For game.json this is "game-", the top 32 bits of the hash as eight hex digits, then
    // ".navmesh".
    loc.fallback = (fs::path(folder) /
                    (scene.stem().string() + "-" + hex(h.digest()).substr(0, 8) + ".navmesh"))
                       .string();
  }
  return loc;
}

NavCacheLocation cacheLocationForName(std::string_view name) {
  NavCacheLocation loc;
  if (std::string folder = userCacheFolder(); !folder.empty())
    loc.fallback = (fs::path(folder) / (std::string(name) + ".navmesh")).string();
  return loc;
}

bool writeNavMeshFile(const std::string& path, const NavMeshData& data, std::string* error) {
  Writer w;
  for (char c : kMagic) w.put(c);
  w.put(kFileVersion);
  w.put(data.inputHash);
  putSettings(w, data.settings);
  w.put(static_cast<int32_t>(data.polygons));
  w.put(static_cast<int32_t>(data.vertices));
  for (float f : {data.bounds.min.x, data.bounds.min.y, data.bounds.min.z, data.bounds.max.x,
                  data.bounds.max.y, data.bounds.max.z})
    w.put(f);
  w.put(static_cast<uint64_t>(data.tile.size()));
  w.put(checksum(data.tile));
  w.bytes.insert(w.bytes.end(), data.tile.begin(), data.tile.end());

  // A reader never sees half a file: write aside, then rename over.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. The process id in its name keeps two running processes from writing to the same one.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = fmt::format("cannot create {}: {}", temp, std::strerror(errno));
      return false;
    }
    out.write(reinterpret_cast<const char*>(w.bytes.data()),
              static_cast<std::streamsize>(w.bytes.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state before the rename can
    // put a short file in place.
    out.close();
    if (!out) {
      if (error) *error = fmt::format("cannot write {}", temp);
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    // The message is built first because the remove below overwrites ec.
    if (error) *error = fmt::format("cannot replace {}: {}", path, ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::shared_ptr<NavMeshData> readNavMeshFile(const std::string& path, uint64_t expectedHash,
                                             std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMeshData> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("no such file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  Reader r(bytes);
  char magic[8] = {};
  for (char& c : magic)
    if (!r.get(c)) return fail("too short to be a navmesh file");
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) return fail("not a navmesh file");
  uint32_t version = 0;
  // Judged before anything further is parsed, since the layout of what follows depends on the
  // version.
  if (!r.get(version) || version != kFileVersion)
    return fail(fmt::format("file format {} (expected {})", version, kFileVersion));

  auto data = std::make_shared<NavMeshData>();
  int32_t polygons = 0, vertices = 0;
  float b[6] = {};
  uint64_t size = 0, sum = 0;
  bool ok = r.get(data->inputHash) && getSettings(r, data->settings) && r.get(polygons) &&
            r.get(vertices);
  for (float& f : b) ok = ok && r.get(f);
  ok = ok && r.get(size) && r.get(sum);
  if (!ok) return fail("the header is cut short");
  if (expectedHash != 0 && data->inputHash != expectedHash)
    return fail(fmt::format("baked from other input (hash {}, the scene's is {})",
                            hex(data->inputHash), hex(expectedHash)));
  // Must come before the copy: size is read from the file, and a value larger than the rest of the
  // buffer would make assign read past its end. Extra bytes after the tile are refused too.
  if (size != r.remaining())
    return fail(fmt::format("the mesh is {} bytes but {} follow the header", size, r.remaining()));
  data->tile.assign(r.here(), r.here() + size);
  if (checksum(data->tile) != sum) return fail("the checksum does not match (damaged file)");
  data->polygons = polygons;
  data->vertices = vertices;
  data->bounds = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
  return data;
}

NavBakeResult loadOrBake(const NavBakeInput& input, const NavCacheLocation& cache,
                         const NavProgress& progress) {
  using Clock = std::chrono::steady_clock;
  // Started before the hash is computed, so the time reported for a load includes hashing the
  // input.
  const auto began = Clock::now();
  const uint64_t hash = input.hash();

  for (const std::string* path : {&cache.primary, &cache.fallback}) {
    if (path->empty()) continue;
    std::error_code ec;
    if (!fs::exists(*path, ec)) continue;
    std::string why;
    // With 0 as the expected hash a stale mesh comes back as data, not as an error. That lets the
    // loop log this ordinary case as information and keep the warning for files that cannot be
    // read.
    auto data = readNavMeshFile(*path, 0, &why);
    if (data && data->inputHash != hash) {
      logAt(LogLevel::Info,
            fmt::format("nav cache {}: out of date (the input changed); ignored", *path));
      continue;
    }
    if (data) {
      NavBakeResult r;
      r.status = BakeStatus::Loaded;
      r.data = std::move(data);
      r.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
      if (progress) progress(1.0f);
      logDebug(fmt::format("nav cache {}: loaded in {:.2f} ms", *path, r.milliseconds));
      return r;
    }
    warnf("nav cache {}: {}; ignored", *path, why);
  }

  NavBakeResult r = bakeNavMesh(input, progress);
  if (r.status != BakeStatus::Baked) return r;
  std::string primaryError, fallbackError;
  // Once one place has taken the mesh the other is left as it is. A read-only primary goes
  // straight to the fallback and leaves primaryError empty, so the warning below then prints no
  // separator.
  if (!cache.primary.empty() && !cache.primaryReadOnly &&
      writeNavMeshFile(cache.primary, *r.data, &primaryError))
    return r;
  if (!cache.fallback.empty()) {
    std::error_code ec;
    fs::create_directories(fs::path(cache.fallback).parent_path(), ec);
    if (writeNavMeshFile(cache.fallback, *r.data, &fallbackError)) return r;
  }
  // With both paths empty no cache was asked for, so there is nothing to warn about.
  if (!cache.primary.empty() || !cache.fallback.empty())
    warnf("nav cache: the baked mesh of {} was not stored ({}{}{}); it will be baked again",
          input.name.empty() ? "(unnamed)" : input.name, primaryError,
          primaryError.empty() || fallbackError.empty() ? "" : "; ", fallbackError);
  return r;
}

}  // namespace engine::nav
