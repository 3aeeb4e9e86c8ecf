// The engine a run needs, in one place: the platform services, the renderer
// (GL with a window, else the null renderer), UI and input, sound and the
// scene manager with the build list. The program, the tools and the game's
// tests all start the engine through installEngine(), so a test runs the
// same engine the player does.
#pragma once

#include <future>
#include <memory>

#include "engine/app/options.hpp"
#include "engine/app/platform_services.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::scene {
class SceneManager;
class SceneLoad;
}  // namespace engine::scene

namespace engine {

class Platform;

// Start-up work that needs no window, begun before the window opens so that
// it runs while SDL and the GL driver make theirs (~130 ms here): the
// settings files and store opened (their disk writes) on a thread of their
// own, and the first scene read and parsed on the loader thread.
struct EarlyStart {
  EarlyStart();
  ~EarlyStart();
  EarlyStart(EarlyStart&&) noexcept;
  EarlyStart& operator=(EarlyStart&&) noexcept;
  std::future<StoredServices> stored;
  std::shared_ptr<scene::SceneManager> scenes;  // the build list read (false: `listed`)
  bool listed = false;
  std::shared_ptr<scene::SceneLoad> firstScene;  // being read; null when none was asked for
};
// `firstScene`: the build index to read (-1: none).
EarlyStart beginStart(Runtime& rt, const Options& opts, int firstScene);

// Sets up `rt` for a run with these options; `platform` is the open window
// (nullptr: headless); `early`, what beginStart() began. False, with a log
// line, when the build list cannot be read (nothing can run then).
bool installEngine(Runtime& rt, const Options& opts, const std::shared_ptr<Platform>& platform,
                   EarlyStart* early = nullptr);

}  // namespace engine
