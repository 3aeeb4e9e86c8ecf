// Platform: the SDL2 window of a windowed run — the window and its GL
// context, the event pump, the GL renderer — as the first RuntimeModule of
// every frame. --headless never makes one (no window, no GL context).
//
// Events: input() pumps SDL's queue at step 1 of the frame. The platform
// itself handles quit (Runtime::requestQuit), focus (Runtime::setFocus),
// resizes and minimising (the renderer follows), and the developer keys F2
// (frame stats), F3 (debug lines), F11 (full screen), F12 (screenshot); then
// it hands EVERY event, those included, to each registered sink in order of
// registration. The input glue (engine/app/sdl_input.*) registers one:
//
//   auto* platform = rt.findModule<engine::Platform>();   // null when headless
//   int id = platform->addEventSink([&](const SDL_Event& e) { ... });
//
// Pointer positions in SDL events are window coordinates; the draw list and
// the cameras work in drawable pixels: multiply by pixelRatio() (high-DPI).
//
// Threading: main thread only; sinks run inside input(), within the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/runtime/runtime.hpp"

union SDL_Event;
struct SDL_Window;

namespace engine {

namespace render {
class GlRenderer;
}

class Platform final : public RuntimeModule {
 public:
  using EventSink = std::function<void(const SDL_Event&)>;

  struct Config {
    std::string title = "Grinhouse";
    int width = 1280, height = 720;  // window size in window coordinates
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    // SDL falls back to its off-screen driver when no display answers; that
    // is no window for a player, only for runs that end on their own (frames,
    // pictures). Asked for by name in SDL_VIDEODRIVER, it is always taken.
    bool offscreenFallback = false;
  };

  // Why open() failed: this machine has no window or GL to give (a status:
  // run headless), no display to put a window on, or the renderer could not
  // start on the context it got (a defect: a shader that does not compile).
  enum class Failure { None, NoVideo, NoDisplay, NoGlContext, RendererFailed };

  // Opens the window with an OpenGL ES 3.0 context, else desktop GL 3.3 core
  // (GRINHOUSE_GL=desktop tries desktop GL first), and the GL renderer. Null, with `error` naming
  // the video driver, what was tried and SDL's answer, when no context can be had.
  static std::shared_ptr<Platform> open(const Config& config, std::string& error,
                                        Failure* failure = nullptr);
  ~Platform() override;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  int order() const override { return -1000; }
  void input(Runtime& rt) override;

  // Sinks see every SDL event, in registration order; the id removes one.
  int addEventSink(EventSink sink);
  void removeEventSink(int id);

  // Window size in window coordinates (SDL's pointer space).
  glm::ivec2 windowSize() const;
  // Drawable size in pixels (the renderer's and the UI's space): the GL
  // surface's own, which SDL's record can disagree with (full screen asked of
  // no window manager).
  glm::ivec2 drawableSize() const;
  // Drawable pixels per window coordinate (1 unless high-DPI).
  float pixelRatio() const;
  bool minimised() const { return mMinimised; }
  bool focused() const { return mFocused; }

  // Full screen on the window's display, and back to the window as it was.
  // Where no window manager grants it, the window is made to cover the
  // display instead (borderless), so F11 works on a bare X server too.
  void setFullscreen(bool on);
  bool fullscreen() const { return mFullscreen; }
  // Called after each change of mode, the F11 key's too.
  void onModeChange(std::function<void(bool)> fn) { mModeChanged = std::move(fn); }
  bool vsync() const { return mVsync; }
  // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)", for the log.
  const std::string& glDescription() const { return mGlDescription; }

  // Shows the drawn frame (not while minimised).
  void present();
  // Waits for an event or `ms` milliseconds (the loop while minimised).
  void waitEvents(int ms);

  std::shared_ptr<render::GlRenderer> renderer() const { return mRenderer; }
  SDL_Window* window() const { return mWindow; }

 private:
  Platform() = default;
  void handle(Runtime& rt, const SDL_Event& e);
  void syncSize();
  void checkFullscreenGranted();

  SDL_Window* mWindow = nullptr;
  void* mContext = nullptr;  // SDL_GLContext
  std::shared_ptr<render::GlRenderer> mRenderer;
  struct Sink {
    int id;
    EventSink fn;
  };
  std::vector<Sink> mSinks;
  int mNextSink = 1;
  bool mMinimised = false, mFocused = true, mFullscreen = false, mVsync = true;
  bool mCoveringDisplay = false;  // full screen as a borderless window (no WM)
  std::function<void(bool)> mModeChanged;
  glm::ivec2 mWindowed{0}, mWindowedAt{0};  // size and place to come back to
  glm::ivec2 mDrawable{0};                  // the drawable as last measured
  int mWatchFrames = 0;                     // frames left to re-measure after a change
  double mGrantCheckAt = 0;                 // when to check full screen was granted (s, 0: never)
  std::string mGlDescription;
};

// The windowed loop: real frame deltas, drawing and presenting each frame,
// idling (not spinning) while minimised; --frames N stops after N frames and
// --screenshot FILE writes the last one.
int runWindowedLoop(Runtime& rt, Platform& platform, const Options& opts, const GameHooks& hooks);

}  // namespace engine
