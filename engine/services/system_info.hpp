// SystemInfo: what the game asks of the device — its total memory (ads are
// held back on small devices) and its kind (a handheld's touch look works
// differently from a mouse's). The input module sets the kind once it knows
// what drives the game.
//
// Threading: main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::services {

enum class DeviceKind { Desktop, Handheld, Console };
std::string_view toString(DeviceKind kind);

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Total system memory in megabytes (1 MB = 1024 kB).
  virtual int64_t systemMemoryMb() const = 0;
  virtual DeviceKind deviceKind() const = 0;
  virtual void setDeviceKind(DeviceKind kind) = 0;
};

// kB of the "MemTotal:" line of /proc/meminfo text.
std::optional<int64_t> parseMemTotalKb(std::string_view procMeminfo);

// The real one: memory read once from /proc/meminfo (0 and a log line when
// it cannot be read); a desktop until told otherwise.
class ProcSystemInfo : public SystemInfo {
 public:
  ProcSystemInfo();
  int64_t systemMemoryMb() const override { return mMemoryMb; }
  DeviceKind deviceKind() const override { return mKind; }
  void setDeviceKind(DeviceKind kind) override { mKind = kind; }

 private:
  int64_t mMemoryMb = 0;
  DeviceKind mKind = DeviceKind::Desktop;
};

// Tests: a device of the test's choosing ("1023 MB" is one below the ad limit).
class FixedSystemInfo : public SystemInfo {
 public:
  explicit FixedSystemInfo(int64_t memoryMb = 4096, DeviceKind kind = DeviceKind::Desktop)
      : mMemoryMb(memoryMb), mKind(kind) {}
  int64_t systemMemoryMb() const override { return mMemoryMb; }
  DeviceKind deviceKind() const override { return mKind; }
  void setDeviceKind(DeviceKind kind) override { mKind = kind; }
  void setSystemMemoryMb(int64_t mb) { mMemoryMb = mb; }

 private:
  int64_t mMemoryMb;
  DeviceKind mKind;
};

}  // namespace engine::services
