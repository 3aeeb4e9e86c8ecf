// The program's entry: parses the command line, sets up the log and the
// runtime, lets the game add its part, then runs the loop — headless at a
// fixed delta, or (with the platform module) in a window.
#pragma once

#include <functional>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {

struct GameHooks {
  // After the engine's services and modules exist: the game adds its own and
  // loads its first scene. A non-zero return stops the program with that code.
  std::function<int(Runtime&, const Options&)> start;
  // After every frame (bots, screenshots after N frames).
  std::function<void(Runtime&, const Options&)> afterFrame;
  // At the end of the run, before the runtime goes: the exit code to use.
  std::function<int(Runtime&, const Options&, int exitCode)> finish;
  // The keys of the game's record and their ranges: `store set` refuses a
  // key or value outside them unless --force.
  std::vector<StoreKeyRule> storeKeys;
};

int runApp(int argc, char** argv, const GameHooks& hooks);

// Milliseconds since this process was started (its start as the kernel
// counts it, so loading the program's libraries is included).
double processAgeMs();
// Says once how long the program took to its first frame.
void logFirstFrame(int frame);

// The headless loop alone: `frames` frames (0: until quit) of `delta` seconds;
// paced to the wall clock when `paced`.
int runHeadlessLoop(Runtime& rt, const Options& opts, const GameHooks& hooks, bool paced);

}  // namespace engine
