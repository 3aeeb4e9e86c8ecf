#include "engine/app/app.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/app/engine_setup.hpp"
#include "engine/app/freed_memory.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/app/platform_services.hpp"
#include "engine/app/record_replay.hpp"
#include "engine/app/sdl_input.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/render_service.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_writer.hpp"
#include "engine/services/config.hpp"
#include "engine/ui/input_config.hpp"
#include "engine/ui/ui_module.hpp"

namespace engine {

namespace {
std::atomic<bool> gSignalled{false};
extern "C" void onSignal(int) { gSignalled = true; }

// A store and outbox for one run, removed after it: developer switches never
// change the player's save, nor count in the player's analytics.
class ScratchDataDir {
 public:
  ScratchDataDir() = default;
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  ~ScratchDataDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  // The new folder, or "" when none can be made.
  const std::string& make() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "grinhouse-run-XXXXXX").string();
    if (mkdtemp(tmpl.data())) mPath = tmpl;
    return mPath;
  }

 private:
  std::string mPath;
};

}  // namespace

double processAgeMs() {
  // Field 22 of /proc/self/stat: the start, in clock ticks after boot.
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string stat(buf, n);
  size_t at = stat.rfind(')');  // the name may hold spaces
  if (at == std::string::npos) return -1;
  std::istringstream rest(stat.substr(at + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 || startTicks == 0) return -1;
  double started = static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - started) * 1000;
}

void logFirstFrame(int frame) {
  if (frame != 1) return;
  logf("First frame done {:.0f} ms after the program started", processAgeMs());
}

int runHeadlessLoop(Runtime& rt, const Options& opts, const GameHooks& hooks, bool paced) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  const auto step =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(opts.fixedDelta));
  int frame = 0;
  while (!rt.quitRequested() && !gSignalled && (opts.frames == 0 || frame < opts.frames)) {
    rt.frame(opts.fixedDelta);
    ++frame;
    logFirstFrame(frame);
    if (hooks.afterFrame) hooks.afterFrame(rt, opts);
    if (paced) {
      next += step;
      std::this_thread::sleep_until(next);
    }
  }
  logf("Headless run ended after {} frames", frame);
  return rt.quitRequested() ? rt.exitCode() : 0;
}

int runApp(int argc, char** argv, const GameHooks& hooks) {
  Options opts;
  if (auto code = parseCommandLine(argc, argv, opts)) return *code;
  configureLog(opts.verbose, opts.quiet, opts.logFile);
  if (opts.command != Options::Command::Play) return runToolCommand(opts, hooks.storeKeys);

  std::optional<Recording> replay;
  if (!opts.replay.empty() && !(replay = prepareReplay(opts))) return 2;
  ScratchDataDir scratch;
  if (opts.dataDir.empty() && opts.developerRun()) {
    opts.dataDir = scratch.make();
    if (opts.dataDir.empty()) {
      logError(
          "Developer switches need a temporary store and none can be made: add --data-dir DIR");
      return 1;
    }
    logf("Developer switches: a temporary store ({}); the player's save is untouched",
         opts.dataDir);
  }

  Runtime rt;
  rt.addModule(std::make_shared<FreedMemory>());
  AssetLibrary& assets = rt.services().require<AssetLibrary>();
  assets.setRoot(findAssetFolder());
  logDebug("Assets: " + assets.root());
  // The first scene is read, and the store opened, while the window opens.
  const bool firstSceneIsOurs = opts.dumpScene < 0 && opts.sceneFile.empty();
  EarlyStart early = beginStart(rt, opts, firstSceneIsOurs ? std::max(opts.scene, 0) : -1);
  // The window and its renderer, unless headless (or no GL can be had).
  std::shared_ptr<Platform> platform;
  if (!opts.headless && opts.dumpScene < 0) {
    Platform::Config config;
    config.width = opts.width;
    config.height = opts.height;
    config.fullscreen = opts.fullscreen;
    config.vsync = !opts.noVsync;
    // A run that ends by itself may draw off screen, or go on without a window.
    const bool ends = opts.frames > 0 || !opts.screenshot.empty() || !opts.map.empty() ||
                      opts.autoplay || !opts.adDrill.empty() || opts.monkeyMinutes > 0;
    config.offscreenFallback = ends;
    std::string error;
    platform = Platform::open(config, error);
    if (!platform) {
      logError(error);
      // A picture was asked for and cannot be had: say so by the exit code.
      // An open-ended run with no window would be a game no one can see.
      if (!opts.screenshot.empty() || !ends) return 1;
      log("Falling back to a headless run");
    }
  }
  if (!installEngine(rt, opts, platform, &early)) return 1;
  auto scenes = rt.services().get<scene::SceneManager>();
  if (replay) installReplay(rt, std::move(*replay));
  // A replay recorded again is the same play with this build's hashes.
  if (!opts.record.empty() && !startRecording(rt, opts)) return 1;

  if (hooks.start)
    if (int code = hooks.start(rt, opts); code != 0) return code;
  if (rt.quitRequested()) return rt.exitCode();

  if (opts.dumpScene >= 0) {
    auto load = scenes->loadScene(opts.dumpScene);
    if (load->status() != scene::LoadStatus::Ready) return 1;
    std::fputs(scene::dumpScene(*rt.world().activeScene()).c_str(), stdout);
    return 0;
  }
  if (!opts.sceneFile.empty()) {
    auto load = scenes->loadNamedSceneFile(opts.sceneFile);
    if (load->status() != scene::LoadStatus::Ready) return 1;
  }
  // The game starts at the menu unless told otherwise.
  if (scenes->activeBuildIndex() < 0 && opts.sceneFile.empty()) {
    std::shared_ptr<scene::SceneLoad> load = early.firstScene;
    if (load && load->status() == scene::LoadStatus::Loading) scenes->finishNow();
    if (!load || load->status() == scene::LoadStatus::Superseded)
      load = scenes->loadScene(opts.scene >= 0 ? opts.scene : 0);
    if (load->status() != scene::LoadStatus::Ready) return 1;
  }

  int code = 0;
  if (!opts.replay.empty()) {
    code = runReplay(rt, opts, hooks);
  } else if (platform) {
    code = runWindowedLoop(rt, *platform, opts, hooks);
  } else {
    if (!opts.screenshot.empty())
      warnf("--screenshot {} needs a window: a headless run draws nothing", opts.screenshot);
    // A run with a frame budget, a bot's, a drill's or the monkey's goes flat out; an
    // open-ended one keeps wall time.
    log("Running headless: no window, no sound device, fixed frame delta");
    code = runHeadlessLoop(rt, opts, hooks,
                           /*paced=*/opts.frames == 0 && !opts.autoplay && opts.adDrill.empty() &&
                               opts.monkeyMinutes == 0);
  }
  finishRecording(rt);
  if (hooks.finish) code = hooks.finish(rt, opts, code);
  return code;
}

}  // namespace engine
