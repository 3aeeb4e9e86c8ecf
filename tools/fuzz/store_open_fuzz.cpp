// Fuzzes the settings store's open and recovery: the input is split into the
// bytes of settings.db, of its -wal and of the .bak copy (the first three
// bytes say how long each is); the store must open (on disk or in memory),
// read, write and report what it did, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/store/sqlite_store.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::string gDir;

void put(const std::string& path, std::string_view bytes, bool present) {
  std::error_code ec;
  fs::remove(path, ec);
  if (present) std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  std::string tmpl = (fs::temp_directory_path() / "grinhouse-store-fuzz-XXXXXX").string();
  gDir = mkdtemp(tmpl.data());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  // Each length byte: 0 no such file, else that many 256-byte units (capped by what is there).
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    size_t n = std::min<size_t>(static_cast<size_t>(data[i]) * 256, rest.size());
    parts[i] = rest.substr(0, n);
    rest.remove_prefix(n);
  }
  std::error_code ec;
  for (auto& e : fs::directory_iterator(gDir, ec)) fs::remove_all(e.path(), ec);
  const std::string db = gDir + "/" + store::kSettingsFileName;
  put(db, parts[0], data[0] != 0);
  put(db + "-wal", parts[1], data[1] != 0);
  put(db + ".bak", parts[2], data[2] != 0);
  auto s = store::openSettingsStore(gDir);
  (void)s->all();
  const int32_t before = s->getInt("gems");
  const int32_t next = before == INT32_MAX ? 0 : before + 1;
  s->setInt("gems", next);
  if (s->getInt("gems") != next) std::abort();  // a write lost, on disk or in memory
  return 0;
}
