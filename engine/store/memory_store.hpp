// MemorySettingsStore: a settings store that keeps its values for the session
// only. Tests use it as the store's double; openSettingsStore() falls back to
// it (with a status saying why) when the data folder cannot be written.
// Threading: main thread only.
#pragma once

#include <map>

#include "engine/store/settings_store.hpp"

namespace engine::store {

class MemorySettingsStore : public SettingsStore {
 public:
  // A test double: empty, status InMemory with reason "a store for tests".
  MemorySettingsStore();
  // A fallback: starts from `values` (what could still be read) with `status`.
  MemorySettingsStore(std::vector<StoreEntry> values, StoreStatus status);

  std::vector<StoreEntry> all() override;
  const StoreStatus& status() const override { return mStatus; }

 protected:
  int32_t readInt(std::string_view key) override;
  void writeInt(std::string_view key, int32_t value) override;

 private:
  std::map<std::string, int32_t, std::less<>> mValues;
  StoreStatus mStatus;
};

}  // namespace engine::store
