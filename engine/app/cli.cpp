// The only file that includes CLI11 (it costs seconds per including file).
#include <CLI/CLI.hpp>

#include "engine/app/options.hpp"
#include "engine/app/version.hpp"

namespace engine {

std::optional<int> parseCommandLine(int argc, char** argv, Options& o) {
  CLI::App app{"Grinhouse: escape the Ward without being caught by the clown.", "grinhouse"};
  app.set_version_flag("--version", std::string("grinhouse ") + kVersion);
  app.require_subcommand(0, 1);
  // `grinhouse store get KEY --data-dir D`: sub-commands pass the program's options up.
  app.fallthrough();

  app.add_flag("--headless", o.headless, "Run without a window or sound device at a fixed delta");
  app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--fixed-delta", o.fixedDelta, "Frame delta of headless runs in seconds")
      ->check(CLI::Range(1e-4, 0.25));
  app.add_option("--time-scale", o.timeScale, "Initial time scale")->check(CLI::Range(0.0, 100.0));
  app.add_option("--seed", o.seed, "Random seed of the run");
  app.add_option("--scene", o.scene, "Start at this build index (0 menu, 1 game)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--objective", o.objective, "Play this objective number (0-9)")
      ->check(CLI::Range(0, 9));
  app.add_flag("--autoplay", o.autoplay, "The bot plays the objective and reports the outcome");
  app.add_flag("--no-clown", o.noClown, "Developer switch: the clown stays out of the play");
  app.add_option("--light", o.light,
                 "Light in hand in the game: 0 none, 1 lighter, 2 candle, 3 torch, 4 lantern")
      ->check(CLI::Range(0, 4));
  app.add_option("--pose", o.pose,
                 "Put the player at X,Y,Z facing YAW (and PITCH) once the level starts");
  app.add_option("--ad-drill", o.adDrill,
                 "Play a road through the house ads with taps: menu-rewards, second-chance, "
                 "pause, interstitial, banner, app-open (with --screenshot: its picture)");
  app.add_option("--screenshot", o.screenshot, "Write a PNG of the frame after --frames frames");
  app.add_option("--scene-file", o.sceneFile,
                 "Start in this scene file (relative to assets/), e.g. scenes/render_demo.json");
  app.add_option("--map", o.map, "Write a top-down map PNG of the game scene");
  app.add_option("--dump-scene", o.dumpScene, "Print the loaded tree of a build index and exit")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 toggles)");
  app.add_flag("--no-vsync", o.noVsync, "Do not wait for the display's refresh");
  app.add_flag("--mute", o.mute, "No sound device");
  app.add_flag("--touch-ui", o.touchUi, "Show the on-screen touch controls on desktop too");
  app.add_option("--width", o.width, "Window width")->check(CLI::Range(160, 16384));
  app.add_option("--height", o.height, "Window height")->check(CLI::Range(120, 16384));
  app.add_option("--data-dir", o.dataDir, "Folder of the settings store and analytics outbox");
  app.add_option("--config", o.configFile, "Extra settings file (TOML) read after the others");
  app.add_option("--log-file", o.logFile, "Also write the log to this file");
  app.add_flag("-v,--verbose", o.verbose, "Debug log lines too");
  app.add_flag("-q,--quiet", o.quiet, "Only warnings and errors");

  CLI::App* store = app.add_subcommand("store", "Read or change the settings store");
  store->require_subcommand(1, 1);
  store->add_subcommand("dump", "Print every key and value")->callback([&] {
    o.command = Options::Command::StoreDump;
  });
  CLI::App* get = store->add_subcommand("get", "Print the value of KEY (0 when absent)");
  get->add_option("KEY", o.key)->required();
  get->callback([&] { o.command = Options::Command::StoreGet; });
  CLI::App* set = store->add_subcommand("set", "Store VALUE under KEY");
  set->add_option("KEY", o.key)->required();
  set->add_option("VALUE", o.value, "A signed 32-bit integer")->required();
  set->callback([&] { o.command = Options::Command::StoreSet; });

  CLI::App* analytics = app.add_subcommand("analytics", "The local analytics outbox");
  analytics->require_subcommand(1, 1);
  CLI::App* exp = analytics->add_subcommand("export", "Print the events as JSON lines");
  exp->add_option("--since", o.since, "Only events at or after this UTC time (ISO 8601)");
  exp->callback([&] { o.command = Options::Command::AnalyticsExport; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; bad input prints CLI11's message and exits 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace engine
