// EventOutbox: analytics design events waiting to be sent, in
// <data folder>/analytics.db (SQLite, WAL, a file apart from the settings so
// that neither can harm the other). Nothing sends them yet — there is no
// network to send to — so the outbox is the product: `grinhouse analytics
// export` prints it, and a sender can later drain it behind the same
// Analytics interface. It keeps at most a given number of events, dropping
// the oldest.
//
// A damaged file is moved aside (analytics.db.corrupt-<UTC time>) and a new
// outbox started, with one log line; events are not worth a backup copy.
//
// Threading: one outbox object is used by one thread at a time (the
// analytics worker); another process or object may read the file meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine::store {

inline constexpr const char* kOutboxFileName = "analytics.db";

struct OutboxEvent {
  int64_t id = 0;       // order of arrival, given by the outbox
  std::string timeUtc;  // "2025-06-07T10:15:30.123Z": sorts as text, compares as time
  std::string session;  // the run that sent it
  std::string build;    // the game's version that sent it
  std::string name;     // the design event ("Level Cleared 6")
};

class EventOutbox {
 public:
  // Opens (creating) the outbox of `dataDir`; null and `error` when the
  // folder or the file cannot be written.
  static std::unique_ptr<EventOutbox> open(const std::string& dataDir, std::string& error);
  // Opens an existing outbox without writing to it (export); null and
  // `error` when there is none or it cannot be read.
  static std::unique_ptr<EventOutbox> openForReading(const std::string& dataDir,
                                                     std::string& error);
  ~EventOutbox();
  EventOutbox(const EventOutbox&) = delete;
  EventOutbox& operator=(const EventOutbox&) = delete;

  // Appends `events` in one transaction, then drops the oldest beyond `limit`.
  bool append(std::span<const OutboxEvent> events, int64_t limit);
  // Events at or after `sinceUtc` (same text form; empty: all), oldest first.
  bool forEach(std::string_view sinceUtc, const std::function<void(const OutboxEvent&)>& fn);
  int64_t count();
  const std::string& path() const;
  // The last failure's words.
  std::string error() const;

 private:
  struct Impl;
  explicit EventOutbox(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine::store
