#include "engine/app/app.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/app/platform_services.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
std::atomic<bool> gSignalled{false};
extern "C" void onSignal(int) { gSignalled = true; }
}  // namespace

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
  if (opts.command != Options::Command::Play) return runToolCommand(opts);

  Runtime rt;
  providePlatformServices(rt, opts);
  rt.ctx().random.setSeed(opts.seed);
  rt.clock().setTimeScale(opts.timeScale);
  // Sound: OpenAL Soft's default device, else (--headless, --mute, no device)
  // the silent backend with the same timing.
  audio::AudioDevice::install(rt, {.silent = opts.headless || opts.mute});
  if (hooks.start)
    if (int code = hooks.start(rt, opts); code != 0) return code;
  if (rt.quitRequested()) return rt.exitCode();

  // A run with a frame budget goes flat out; an open-ended one keeps wall time.
  log("Running headless: no window, no sound device, fixed frame delta");
  int code = runHeadlessLoop(rt, opts, hooks, /*paced=*/opts.frames == 0);
  if (hooks.finish) code = hooks.finish(rt, opts, code);
  return code;
}

}  // namespace engine
