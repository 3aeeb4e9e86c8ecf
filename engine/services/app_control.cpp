/*
 * Logs the game's quit request and passes it with its exit code to the runtime.
 */
#include "engine/services/app_control.hpp"

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::services {

void RuntimeAppControl::quit(int exitCode) {
  logf("Quit requested (exit code {})", exitCode);
  mRuntime.requestQuit(exitCode);
}

}  // namespace engine::services
