// Fuzzes the settings-file reader (TOML) and what the game reads from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/ui/input_config.hpp"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A fresh config per input, so no key from an earlier run carries over and a failing input can
  // be replayed alone.
  services::Config config;
  // Text that does not merge ends the run here; only accepted settings reach the readers below.
  if (!config.mergeString(text, "fuzz.toml")) return 0;
  (void)services::adUnitIds(config, services::AdIdSet::Release);
  (void)services::outboundLinks(config);
  (void)config.linkAddresses();
  (void)ui::bindingsFromConfig(config);
  (void)ui::touchControlsFromConfig(config);
  return 0;
}
