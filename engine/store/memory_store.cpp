/*
 * Holds the settings in an ordered map, so they last as long as the object and all() lists them
 * sorted by key.
 */
#include "engine/store/memory_store.hpp"

namespace engine::store {

MemorySettingsStore::MemorySettingsStore() {
  mStatus.mode = StoreMode::InMemory;
  mStatus.reason = "a store for tests";
}

MemorySettingsStore::MemorySettingsStore(std::vector<StoreEntry> values, StoreStatus status)
    : mStatus(std::move(status)) {
  // When a key occurs twice in the list, the later value wins.
  for (StoreEntry& e : values) mValues[std::move(e.key)] = e.value;
}

std::vector<StoreEntry> MemorySettingsStore::all() {
  std::vector<StoreEntry> out;
  out.reserve(mValues.size());
  for (auto& [k, v] : mValues) out.push_back({k, v});
  return out;
}

int32_t MemorySettingsStore::readInt(std::string_view key) {
  auto it = mValues.find(key);
  // The lookup inserts nothing, so reading an unknown key does not add it to all().
  return it == mValues.end() ? 0 : it->second;
}

void MemorySettingsStore::writeInt(std::string_view key, int32_t value) {
  auto it = mValues.find(key);
  if (it == mValues.end())
    mValues.emplace(std::string(key), value);
  else
    it->second = value;
}

}  // namespace engine::store
