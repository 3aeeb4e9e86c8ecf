/*
 * Checks the analytics service together with the outbox it writes and the export that prints it.
 * Events are queued by designEvent() and reach the outbox on flush() or when the service is
 * destroyed, but only once initialize() has been called. Tests therefore flush or close a block
 * before reading the folder back, either as stored events or as exported text. The rest covers
 * refused names, trimming, damaged or unwritable storage, and the forms of time the export
 * accepts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/analytics_export.hpp"
#include "engine/store/event_outbox.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::services;
using engine::LogCapture;
namespace fs = std::filesystem;

namespace {

// An outbox that cannot be opened gives an empty list, just as one without events does, so an
// emptiness check alone cannot tell the two apart.
std::vector<engine::store::OutboxEvent> eventsIn(const std::string& dir, std::string since = "") {
  std::string error;
  auto outbox = engine::store::EventOutbox::openForReading(dir, error);
  std::vector<engine::store::OutboxEvent> out;
  if (!outbox) return out;
  outbox->forEach(since, [&](const engine::store::OutboxEvent& e) { out.push_back(e); });
  return out;
}

// The export as text, through a temporary file.
std::pair<int, std::string> exportText(const std::string& dir, std::string_view since) {
  std::FILE* f = std::tmpfile();
  int code = exportEvents(dir, since, f);
  // The export leaves the position at the end of the file; without going back, the read loop would
  // find nothing.
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // Closing a tmpfile() also deletes it.
  std::fclose(f);
  return {code, text};
}

}  // namespace

TEST(Analytics, EventsReachTheOutboxWithTimeSessionAndBuild) {
  testsupport::TempDir dir;
  std::string session;
  {
    OutboxAnalytics a(dir.path(), 1000, "1.2.3");
    a.initialize();
    a.designEvent("Level Started 1");
    a.designEvent("Level Cleared 1");
    a.flush();
    // Copied out because the service is gone by the time the stored events are compared with it.
    session = a.sessionId();
  }
  auto events = eventsIn(dir.path());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "Level Started 1");
  EXPECT_EQ(events[1].name, "Level Cleared 1");
  EXPECT_EQ(events[0].session, session);
  EXPECT_EQ(session.size(), 32u);
  EXPECT_EQ(events[0].build, "1.2.3");
  // "2025-06-07T10:15:30.123Z": 24 characters, UTC.
  EXPECT_EQ(events[0].timeUtc.size(), 24u);
  EXPECT_EQ(events[0].timeUtc.back(), 'Z');
  // The fixed-width UTC form makes text order the same as time order. Equal is allowed, as both
  // events can fall in the same millisecond.
  EXPECT_LE(events[0].timeUtc, events[1].timeUtc);
}

TEST(Analytics, TheQueueIsWrittenOutWhenTheServiceEnds) {
  testsupport::TempDir dir;
  {
    // The limit is far above 500, so a shortfall would mean lost events and not trimming.
    OutboxAnalytics a(dir.path(), 100000, "b");
    a.initialize();
    for (int i = 0; i < 500; ++i) a.designEvent("Item Purchased lighter");
  }  // no flush: the destructor is the exit path
  EXPECT_EQ(eventsIn(dir.path()).size(), 500u);
}

TEST(Analytics, EachRunHasItsOwnSession) {
  testsupport::TempDir dir;
  for (int run = 0; run < 2; ++run) {
    // A new service on the same folder stands for a new run: the events pile up in one outbox
    // while the session changes.
    OutboxAnalytics a(dir.path(), 1000, "b");
    a.initialize();
    a.designEvent("Rewards Doubled");
  }
  auto events = eventsIn(dir.path());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].session, events[1].session);
}

// The menu's first-run gift is counted before the menu initialises analytics:
// such events wait for initialize() in the order they came, and say nothing.
TEST(Analytics, EventsBeforeInitializeWaitForIt) {
  testsupport::TempDir dir;
  LogCapture log;
  OutboxAnalytics a(dir.path(), 1000, "b");
  a.designEvent("Item Purchased lighter");
  a.designEvent("Level Started 2");
  // Holding events back before initialisation is normal use, so it must not log anything.
  EXPECT_TRUE(log.lines().empty());
  a.initialize();
  a.designEvent("Level Started 3");
  a.flush();
  auto events = eventsIn(dir.path());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Item Purchased lighter");
  EXPECT_EQ(events[2].name, "Level Started 3");
}

TEST(Analytics, BadNamesAreRefusedAndNamed) {
  testsupport::TempDir dir;
  OutboxAnalytics a(dir.path(), 1000, "b");
  a.initialize();
  // Capturing starts after initialize(), so the three lines counted below come from the refusals.
  LogCapture log;
  a.designEvent("");
  a.designEvent("Level\nCleared");
  // One byte over the limit of 256.
  a.designEvent(std::string(257, 'x'));
  a.flush();
  EXPECT_TRUE(eventsIn(dir.path()).empty());
  ASSERT_EQ(log.lines().size(), 3u);
  // The newline is written as \x0a, which keeps the message on a single log line.
  EXPECT_EQ(log.lines()[1].text,
            "Analytics: refused design event \"Level\\x0aCleared\": the name contains a control "
            "character (names are 1 to 256 bytes of plain text)");
}

TEST(Analytics, TheOutboxKeepsTheNewestEventsUpToItsLimit) {
  testsupport::TempDir dir;
  OutboxAnalytics a(dir.path(), 10, "b");
  a.initialize();
  for (int i = 0; i < 25; ++i) {
    a.designEvent("e" + std::to_string(i));
    // Flushes after e0, e7, e14 and e21, so the limit must hold across batches and not just within
    // one; the last flush writes e22 to e24.
    if (i % 7 == 0) a.flush();  // several batches
  }
  a.flush();
  auto events = eventsIn(dir.path());
  ASSERT_EQ(events.size(), 10u);
  // Of 25 events the newest 10 remain: 25 - 10 = 15, so e0 to e14 are gone.
  EXPECT_EQ(events.front().name, "e15");
  EXPECT_EQ(events.back().name, "e24");
}

TEST(Analytics, ADamagedOutboxIsMovedAsideAndANewOneStarted) {
  testsupport::TempDir dir;
  // Puts 5000 bytes that are no database where the outbox is expected.
  std::ofstream(dir.path() + "/analytics.db", std::ios::binary) << std::string(5000, '\x33');
  LogCapture log;
  {
    OutboxAnalytics a(dir.path(), 1000, "b");
    a.initialize();
    a.designEvent("Footsteps Used");
    a.flush();
  }
  EXPECT_TRUE(
      log.containsSubstring("analytics.db was damaged (file is not a database): moved it to"));
  // The event went into the fresh outbox, so recording goes on in the same session that found the
  // damage.
  EXPECT_EQ(eventsIn(dir.path()).size(), 1u);
  size_t aside = 0;
  // The comparison adds 1 for each matching file name; exactly one file must have been set aside.
  for (auto& e : fs::directory_iterator(dir.path()))
    aside += e.path().filename().string().starts_with("analytics.db.corrupt-");
  EXPECT_EQ(aside, 1u);
}

TEST(Analytics, AFolderThatCannotBeWrittenLosesTheEventsWithALine) {
  LogCapture log;
  // Ordinary folders cannot be created under /proc, so opening the outbox there fails whatever the
  // user's rights.
  OutboxAnalytics a("/proc/grinhouse-nowhere", 1000, "b");
  a.initialize();
  a.designEvent("Level Failed 1");
  a.flush();
  // The event is counted as dropped; the caller sees no exception.
  EXPECT_EQ(a.dropped(), 1);
  EXPECT_TRUE(log.containsSubstring("design events of this session are not recorded"));
}

TEST(AnalyticsExport, PrintsOneJsonObjectPerLineOldestFirst) {
  testsupport::TempDir dir;
  {
    OutboxAnalytics a(dir.path(), 1000, "0.1.0");
    a.initialize();
    a.designEvent("Level Started 1");
    a.designEvent("Reward Ad \"Gems\"");
  }
  auto [code, text] = exportText(dir.path(), "");
  EXPECT_EQ(code, 0);
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  // Parsing line by line also proves that each line is a complete JSON object, since parse()
  // throws on anything else.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["id"], 1);
  EXPECT_EQ(lines[0]["event"], "Level Started 1");
  EXPECT_EQ(lines[1]["event"], "Reward Ad \"Gems\"") << "quotes survive the JSON";
  EXPECT_EQ(lines[1]["build"], "0.1.0");
  EXPECT_EQ(lines[0]["session"], lines[1]["session"]);
  EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 24u);
}

TEST(AnalyticsExport, SinceKeepsEventsAtOrAfterTheTime) {
  testsupport::TempDir dir;
  std::string error;
  // Writes through the store itself, because the service would stamp events with the current time
  // and the test needs times on both sides of the limit.
  auto outbox = engine::store::EventOutbox::open(dir.path(), error);
  ASSERT_TRUE(outbox) << error;
  std::vector<engine::store::OutboxEvent> events{
      {0, "2025-06-07T09:59:59.999Z", "s", "b", "early"},
      {0, "2025-06-07T10:00:00.000Z", "s", "b", "on the dot"},
      {0, "2025-06-08T00:00:00.000Z", "s", "b", "next day"}};
  ASSERT_TRUE(outbox->append(events, 100));
  // Closes the writer before the export opens the same folder.
  outbox.reset();
  // 12:00 at +02:00 is 10:00 UTC.
  auto [code, text] = exportText(dir.path(), "2025-06-07T12:00:00+02:00");
  EXPECT_EQ(code, 0);
  // The event at exactly 10:00 is kept and the one a millisecond earlier is not, so the limit is
  // inclusive.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.find("early"), std::string::npos);
  // A bare date means midnight UTC, which is exactly the time of the last event, so one line
  // remains.
  std::string nextDay = exportText(dir.path(), "2025-06-08").second;
  EXPECT_EQ(std::count(nextDay.begin(), nextDay.end(), '\n'), 1);
}

TEST(AnalyticsExport, ABadSinceIsRefusedAndAMissingOutboxIsEmpty) {
  testsupport::TempDir dir;
  LogCapture log;
  // A time that cannot be read gives 2 and a log line, while a folder without an outbox, below,
  // counts as success with no text.
  EXPECT_EQ(exportText(dir.path(), "yesterday").first, 2);
  EXPECT_TRUE(log.containsSubstring("--since \"yesterday\" is not a time"));
  auto [code, text] = exportText(dir.path(), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, "");
}

namespace {
struct SinceCase {
  const char* name;
  const char* text;
  const char* utc;  // "" when refused
};
class SinceForms : public testing::TestWithParam<SinceCase> {};
}  // namespace

TEST_P(SinceForms, NormaliseToTheOutboxForm) {
  // An unexpected refusal shows up as the word "refused" in the comparison, so the optional is
  // never read while empty.
  std::optional<std::string> n = normalizeUtc(GetParam().text);
  if (*GetParam().utc)
    EXPECT_EQ(n.value_or("refused"), GetParam().utc);
  else
    EXPECT_FALSE(n) << *n;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SinceForms,
    testing::Values(
        SinceCase{"date", "2025-06-07", "2025-06-07T00:00:00.000Z"},
        SinceCase{"minutes", "2025-06-07T10:15", "2025-06-07T10:15:00.000Z"},
        SinceCase{"zulu", "2025-06-07T10:15:30Z", "2025-06-07T10:15:30.000Z"},
        SinceCase{"fraction", "2025-06-07 10:15:30.5", "2025-06-07T10:15:30.500Z"},
        SinceCase{"long_fraction", "2025-06-07T10:15:30.123456Z", "2025-06-07T10:15:30.123Z"},
        SinceCase{"offset", "2025-06-07T01:00:00+02:00", "2025-06-06T23:00:00.000Z"},
        SinceCase{"negative_offset", "2025-06-07T23:30:00-0130", "2025-06-08T01:00:00.000Z"},
        SinceCase{"far_future", "2999-01-01", "2999-01-01T00:00:00.000Z"},
        SinceCase{"leap_day", "2024-02-29", "2024-02-29T00:00:00.000Z"},
        SinceCase{"not_a_leap_day", "2025-02-29", ""}, SinceCase{"month_13", "2025-13-01", ""},
        SinceCase{"words", "last week", ""}, SinceCase{"trailing", "2025-06-07x", ""},
        SinceCase{"hour_24", "2025-06-07T24:00", ""}),
    [](const auto& info) { return std::string(info.param.name); });
