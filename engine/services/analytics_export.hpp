// `grinhouse analytics export [--since T]`: the outbox as JSON lines, one
// event per line, oldest first:
//   {"id":1,"time":"2025-06-07T10:15:30.123Z","event":"Level Started
//   1","session":"3f..","build":"0.1.0"}
// Threading: any (it opens its own read-only connection).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace engine::services {

// "2025-06-07", "2025-06-07T10:15", "2025-06-07T10:15:30Z",
// "2025-06-07 10:15:30.5+02:00" -> "2025-06-07T08:15:30.500Z" (the outbox's
// form). A time without an offset is UTC. Nothing when it is not such a time.
std::optional<std::string> normalizeUtc(std::string_view text);

// Writes the events of `dataDir`'s outbox at or after `since` (empty: all) to
// `out`. Returns the exit code: 0 (also for an empty or missing outbox), 1
// when the outbox cannot be read, 2 when `since` is not a time (logged).
int exportEvents(const std::string& dataDir, std::string_view since, std::FILE* out);

}  // namespace engine::services
