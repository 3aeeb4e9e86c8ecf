// The command line of the game, parsed once at start-up (cli.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Options {
  enum class Command { Play, StoreDump, StoreGet, StoreSet, AnalyticsExport };
  Command command = Command::Play;

  // Running
  bool headless = false;         // no window, no GL context, no sound device
  int frames = 0;                // stop after N frames (0: run until quit)
  double fixedDelta = 1.0 / 60;  // frame delta of headless runs
  float timeScale = 1;           // speed of the run: multiplies every scale the game sets
  uint64_t seed = 1;             // random seed of the run
  int scene = -1;                // build index to start at (-1: the menu)
  std::string sceneFile;         // a scene file outside the build list (assets/ relative)
  int objective = -1;            // objective number to play, 1-10 as shown (-1: as stored)
  bool autoplay = false;         // the bot plays
  bool noClown = false;          // the game scene's clown stays out of the play (tests, the bot)
  double monkeyMinutes = 0;      // the monkey plays this long (0: no monkey)
  int light = -1;                // light in hand when starting in the game (-1: as chosen)
  std::string pose;              // "x,y,z,yaw[,pitch]": the player's pose once the level starts
  std::string adDrill;           // a road through the house ads, played with taps (tools/autoplay)

  // Recordings
  std::string record;  // write this play's inputs here (--record FILE)
  std::string replay;  // play a recording back headless (--replay FILE)

  // Output
  std::string screenshot;  // PNG written after --frames frames
  std::string map;         // top-down map PNG of the game scene
  int dumpScene = -1;      // print the loaded tree of this build index

  // Window, sound, input
  bool fullscreen = false;
  bool noVsync = false;
  bool mute = false;
  bool touchUi = false;
  int width = 1280, height = 720;

  // Files
  std::string dataDir;     // settings store and analytics outbox
  std::string configFile;  // extra config file read after the built-in one
  std::string logFile;
  bool verbose = false, quiet = false;

  // Switches of developers, not players (--autoplay, --objective, --pose,
  // --light, --no-clown, --monkey, --ad-drill, --replay): without
  // --data-dir they play on a temporary store.
  bool developerRun() const {
    return autoplay || objective > 0 || !pose.empty() || light >= 0 || noClown ||
           monkeyMinutes > 0 || !adDrill.empty() || !replay.empty();
  }

  // Sub-command arguments
  std::string key;
  int32_t value = 0;
  bool force = false;  // store set: a key or value outside the game's rules
  std::string since;
};

// A key of the game's record and the values it may hold (`store set` refuses others).
struct StoreKeyRule {
  std::string_view key;
  int32_t min, max;
};

// Parses argv. Returns an exit code when the program must stop now (help,
// version, a bad option: CLI11's message and code 2), nothing to go on.
std::optional<int> parseCommandLine(int argc, char** argv, Options& out);

}  // namespace engine
