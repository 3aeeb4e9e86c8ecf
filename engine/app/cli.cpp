// The only file that includes CLI11 (it costs seconds per including file).
#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include "engine/app/numbers.hpp"
#include "engine/app/options.hpp"
#include "engine/app/version.hpp"

namespace engine {

namespace {

// A number option (or positional) held to numbers.hpp's rules; CLI11's own
// conversion would take "010" as octal, "0x10" as hex and "nan" as a number.
template <class T>
CLI::Option* addNumber(CLI::App& app, const std::string& name, T& out, T min, T max,
                       const std::string& help) {
  // Runs only inside app.parse(), after addNumber has returned, so the name and bounds are copied.
  // The variable behind out is held by reference and must outlive the parse.
  auto parse = [&out, name, min, max](const std::string& text) {
    std::optional<T> v;
    if constexpr (std::is_integral_v<T>) {
      v = parseInteger<T>(text, min, max);
    } else if (auto r = parseReal(text, min, max)) {
      // A float target is parsed and range-checked as a double, then narrowed: for --time-scale,
      // "1.5" lies within 0 to 100 and is stored as 1.5f.
      v = static_cast<T>(*r);
    }
    // A refusal leaves out as it was. ValidationError is a ParseError, so the catch in
    // parseCommandLine turns it into exit code 2.
    if (!v)
      throw CLI::ValidationError(
          name, describeBadNumber(text, std::is_integral_v<T>, fmt::format("{}", min),
                                  fmt::format("{}", max)));
    out = *v;
  };
  // Registered as a string option so that CLI11 hands over the raw text and converts nothing
  // itself; type_name then shows INT or NUMBER in the help.
  return app.add_option_function<std::string>(name, parse, help)
      ->type_name(std::is_integral_v<T> ? "INT" : "NUMBER");
}

constexpr int kIntMax = std::numeric_limits<int>::max();

}  // namespace

// Writes straight into o, so options not given keep the values o came with, command included when
// no subcommand is named. An empty result means carry on; a value is the exit code to end with at
// once.
std::optional<int> parseCommandLine(int argc, char** argv, Options& o) {
  CLI::App app{"Grinhouse: escape the Ward without being caught by the clown.", "grinhouse"};
  app.set_version_flag("--version", std::string("grinhouse ") + kVersion);
  app.require_subcommand(0, 1);
  // `grinhouse store get KEY --data-dir D`: sub-commands pass the program's options up.
  app.fallthrough();

  app.add_flag("--headless", o.headless, "Run without a window or sound device at a fixed delta");
  addNumber(app, "--frames", o.frames, 0, kIntMax, "Stop after N frames");
  addNumber(app, "--fixed-delta", o.fixedDelta, 1e-4, 0.25,
            "Frame delta of headless runs in seconds");
  // T is deduced from the field and both bounds together, so all three must share one type: hence
  // 0.0f and 100.0f here, and uint64_t{0} for the seed.
  addNumber(app, "--time-scale", o.timeScale, 0.0f, 100.0f,
            "Speed of the run: 2 plays twice as fast (pauses stay pauses)");
  addNumber(app, "--seed", o.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max(),
            "Random seed of the run");
  addNumber(app, "--scene", o.scene, 0, kIntMax, "Start at this build index (0 menu, 1 game)");
  addNumber(app, "--objective", o.objective, 1, 10,
            "Play this objective, numbered as the game shows it (1-10)");
  app.add_flag("--autoplay", o.autoplay, "The bot plays the objective and reports the outcome");
  app.add_flag("--no-clown", o.noClown, "Developer switch: the clown stays out of the play");
  addNumber(app, "--monkey", o.monkeyMinutes, 0.0, 24.0 * 60,
            "Random play through every screen for MINUTES of game time (a soak test)");
  addNumber(app, "--light", o.light, 0, 4,
            "Light in hand in the game: 0 none, 1 lighter, 2 candle, 3 torch, 4 lantern");
  app.add_option("--pose", o.pose,
                 "Put the player at X,Y,Z facing YAW (and PITCH) once the level starts")
      ->check([](const std::string& text) {
        // The check returns an error text, empty when the value is accepted. "1,0,2,90" passes
        // with four numbers and "1,0,2,90,-10" with five, while "1,0,2" is refused.
        return parseRealList(text, ',', 4, 5) ? std::string()
                                              : "expected X,Y,Z,YAW[,PITCH]: finite numbers";
      });
  app.add_option("--ad-drill", o.adDrill,
                 "Play a road through the house ads with taps: menu-rewards, second-chance, "
                 "pause, interstitial, banner, app-open (with --screenshot: its picture)");
  app.add_option("--record", o.record,
                 "Write this play's inputs to FILE, to be played back with --replay");
  app.add_option("--replay", o.replay,
                 "Play a recording back headless, printing the state hash each second; exit 0 "
                 "when it ends as recorded, 1 when not (with --record NEW: the same play with "
                 "this build's hashes)");
  app.add_option("--screenshot", o.screenshot, "Write a PNG of the frame after --frames frames");
  app.add_option("--scene-file", o.sceneFile,
                 "Start in this scene file: any readable path, or one under assets/ such as "
                 "scenes/render_demo.json");
  app.add_option("--map", o.map, "Write a top-down map PNG of the game scene");
  // The minimum of 0 keeps negative numbers from being typed, because runApp reads a negative
  // dumpScene as no dump asked for.
  addNumber(app, "--dump-scene", o.dumpScene, 0, kIntMax,
            "Print the loaded tree of a build index and exit");
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 toggles)");
  app.add_flag("--no-vsync", o.noVsync, "Do not wait for the display's refresh");
  app.add_flag("--mute", o.mute, "No sound device");
  app.add_flag("--touch-ui", o.touchUi, "Show the on-screen touch controls on desktop too");
  addNumber(app, "--width", o.width, 160, 16384, "Window width");
  addNumber(app, "--height", o.height, 120, 16384, "Window height");
  app.add_option("--data-dir", o.dataDir, "Folder of the settings store and analytics outbox");
  app.add_option("--config", o.configFile, "Extra settings file (TOML) read after the others");
  app.add_option("--log-file", o.logFile, "Also write the log to this file");
  app.add_flag("-v,--verbose", o.verbose, "Debug log lines too");
  app.add_flag("-q,--quiet", o.quiet, "Only warnings and errors");

  CLI::App* store = app.add_subcommand("store", "Read or change the settings store");
  // Exactly one of dump, get and set must follow, so a bare "store" is a parse error and does not
  // start the game.
  store->require_subcommand(1, 1);
  // The subcommand callbacks run during app.parse() and only note the command in o; runApp carries
  // it out later, once the log is configured.
  store->add_subcommand("dump", "Print every key and value")->callback([&] {
    o.command = Options::Command::StoreDump;
  });
  CLI::App* get = store->add_subcommand("get", "Print the value of KEY (0 when absent)");
  get->add_option("KEY", o.key)->required();
  get->callback([&] { o.command = Options::Command::StoreGet; });
  CLI::App* set = store->add_subcommand("set", "Store VALUE under KEY");
  set->add_option("KEY", o.key)->required();
  // Without leading dashes the name makes VALUE a positional. It goes through the same strict
  // parse, so 2147483648 is refused and never wraps.
  addNumber(*set, "VALUE", o.value, std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max(), "A whole decimal number")
      ->required();
  set->add_flag("--force", o.force, "Store a key the game does not know, or any value");
  set->callback([&] { o.command = Options::Command::StoreSet; });

  CLI::App* analytics = app.add_subcommand("analytics", "The local analytics outbox");
  analytics->require_subcommand(1, 1);
  CLI::App* exp = analytics->add_subcommand("export", "Print the events as JSON lines");
  exp->add_option("--since", o.since, "Only events at or after this UTC time (ISO 8601)");
  exp->callback([&] { o.command = Options::Command::AnalyticsExport; });

  try {
    // The number checks and callbacks above run inside this call. --help and --version also leave
    // it by a ParseError, which is why the catch looks at app.exit's code to choose between 0 and
    // 2.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; bad input prints CLI11's message and exits 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace engine
