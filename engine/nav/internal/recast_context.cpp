/*
 * Passes Recast's messages to the engine's log at a matching level and keeps the latest error.
 */
#include "engine/nav/internal/recast_context.hpp"

#include "engine/core/log.hpp"

namespace engine::nav {

void RecastContext::doLog(const rcLogCategory category, const char* msg, const int len) {
  // A negative length would become huge as size_t, so it counts as 0.
  const std::string text(msg, static_cast<size_t>(len > 0 ? len : 0));
  switch (category) {
    case RC_LOG_PROGRESS: logDebug(fmt::format("nav bake {}: {}", mName, text)); break;
    case RC_LOG_WARNING: warnf("nav bake {}: {}", mName, text); break;
    case RC_LOG_ERROR:
      mLastError = text;
      errorf("nav bake {}: {}", mName, text);
      break;
  }
}

}  // namespace engine::nav
