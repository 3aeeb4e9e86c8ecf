/*
 * Stamps the game's design events with their time and moves them to the on-disk outbox on a worker
 * thread. designEvent checks the name and appends to mQueue under mMutex; run swaps the whole
 * queue out, writes it unlocked and counts a failed batch in mDropped. mWake tells the worker of
 * new events or of mStop, while mIdle tells flush that the queue is empty and no write is under
 * way. Nothing is written before initialize starts the worker, and the worker stops only once the
 * queue is drained.
 */
#include "engine/services/analytics.hpp"

#include <ctime>
#include <random>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/store/event_outbox.hpp"
#include "engine/store/settings_store.hpp"

namespace engine::services {

namespace {
// Enough refused names to show a pattern, not enough to flood the log.
constexpr size_t kMaxWarnedNames = 16;

std::string_view describeName(store::KeyProblem p) {
  switch (p) {
    case store::KeyProblem::None: return "a good name";
    case store::KeyProblem::Empty: return "the name is empty";
    case store::KeyProblem::TooLong: return "the name is too long";
    case store::KeyProblem::ControlCharacter: return "the name contains a control character";
    case store::KeyProblem::NotUtf8: return "the name is not UTF-8 text";
  }
  return "a bad name";
}
}  // namespace

std::string formatUtc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Division truncates toward zero, so times before 1970 need one second less and a remainder made
  // positive: -1 ms gives second -1 and 999 ms, hence 1969-12-31T23:59:59.999Z.
  std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0));
  int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

std::string newSessionId() {
  std::random_device rd;
  return fmt::format("{:08x}{:08x}{:08x}{:08x}", rd(), rd(), rd(), rd());
}

OutboxAnalytics::OutboxAnalytics(std::string dataDir, int64_t limit, std::string build)
    : mDataDir(std::move(dataDir)),
      mBuild(std::move(build)),
      mSession(newSessionId()),
      mLimit(limit > 0 ? limit : 1) {}

OutboxAnalytics::~OutboxAnalytics() {
  if (!mWorker.joinable()) {
    if (!mQueue.empty())
      logDebug(fmt::format("Analytics: {} design events not recorded: never initialised",
                           mQueue.size()));
    return;
  }
  {
    // mStop is set under the lock so the worker cannot miss it between testing its condition and
    // going to sleep.
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_one();
  mWorker.join();
}

void OutboxAnalytics::initialize() {
  if (mInitialized) return;
  mInitialized = true;
  // The outbox opens on the worker: a slow disk never stalls start-up.
  mWorker = std::thread([this] { run(); });
}

void OutboxAnalytics::designEvent(std::string_view name) {
  if (store::KeyProblem p = store::checkText(name, kMaxEventNameLength);
      p != store::KeyProblem::None) {
    // Only the first 16 refusals are logged, and refused names are not counted in mDropped.
    if (mWarnedNames++ < kMaxWarnedNames)
      warnf("Analytics: refused design event {}: {} (names are 1 to {} bytes of plain text)",
            store::quoteKey(name), describeName(p), kMaxEventNameLength);
    return;
  }
  {
    std::lock_guard lock(mMutex);
    // Before initialize() the worker is not there yet: events wait for it,
    // a bounded number of them.
    if (!mInitialized && mQueue.size() >= kMaxEarlyEvents) {
      ++mDropped;
      return;
    }
    // Stamped here rather than when written, so an event that waits for initialize keeps the time
    // it was sent.
    mQueue.push_back({std::chrono::system_clock::now(), std::string(name)});
  }
  mWake.notify_one();
}

void OutboxAnalytics::flush() {
  std::unique_lock lock(mMutex);
  if (!mWorker.joinable()) return;
  // An empty queue is not enough: during a write the batch has already left mQueue, and only
  // mWriting shows it.
  mIdle.wait(lock, [this] { return mQueue.empty() && !mWriting; });
}

int64_t OutboxAnalytics::dropped() const {
  std::lock_guard lock(mMutex);
  return mDropped;
}

void OutboxAnalytics::run() {
  std::string error;
  std::unique_ptr<store::EventOutbox> outbox = store::EventOutbox::open(mDataDir, error);
  // Without an outbox the loop still runs, emptying the queue and counting the events as dropped,
  // so flush and the destructor can finish.
  if (!outbox) warnf("Analytics: {}; design events of this session are not recorded", error);
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
    if (mQueue.empty() && mStop) break;
    std::vector<Pending> batch;
    batch.swap(mQueue);
    mWriting = true;
    lock.unlock();

    std::vector<store::OutboxEvent> events;
    events.reserve(batch.size());
    for (Pending& p : batch)
      events.push_back({0, formatUtc(p.time), mSession, mBuild, std::move(p.name)});
    bool written = outbox && outbox->append(events, mLimit);
    if (outbox && !written)
      warnf("Analytics: {} events could not be written to {} ({})", events.size(), outbox->path(),
            outbox->error());

    lock.lock();
    if (!written) mDropped += static_cast<int64_t>(events.size());
    mWriting = false;
    if (mQueue.empty()) mIdle.notify_all();
  }
  mIdle.notify_all();
}

}  // namespace engine::services
