/*
 * Opens a window with a GL context, feeds its events to the runtime and drives the frames of a
 * windowed run. open() builds video, window, context and renderer in that order and names the
 * stage that failed. The loop then calls Runtime::frame() and present() in turn; within the frame,
 * input() drains SDL's queue, acting on each event before the sinks get it. The surface size lives
 * in one cached field that syncSize() refreshes, and window events and mode changes have it
 * measured again for some frames, since the real size may settle late.
 */
#include "engine/app/platform_sdl.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/services/ads.hpp"

namespace engine {

namespace {

struct ContextKind {
  const char* name;
  int profile, major, minor;
};
// The default order of trial. open() picks entries 0 and 1 by index, so it relies on exactly two
// kinds with ES first.
constexpr ContextKind kContextKinds[] = {
    {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0},
    {"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
};

constexpr int kWatchFrames = 30;           // re-measuring after a window change
constexpr double kGrantWaitSeconds = 0.4;  // a window manager's time to go full screen

// Counts from SDL's start in milliseconds. A deadline of 0 means "no check" in mGrantCheckAt, so
// deadlines are stored as now plus a positive wait.
double secondsNow() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

// SDL's own messages are the library's business: into the log, at Debug.
void sdlLogToOurs(void*, int category, SDL_LogPriority, const char* message) {
  // fmt rejects a null C string, so a missing message is logged as an empty one.
  logDebug(fmt::format("SDL ({}): {}", category, message ? message : ""));
}

// Local time down to the second: a shot at 14:05:09 gets a name ending in -140509.png.
std::string screenshotName() {
  const std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "grinhouse-%Y%m%d-%H%M%S.png", std::localtime(&t));
  return buf;
}

}  // namespace

std::shared_ptr<Platform> Platform::open(const Config& config, std::string& error,
                                         Failure* failure) {
  auto failed = [&](Failure f) {
    if (failure) *failure = f;
    return std::shared_ptr<Platform>();
  };
  // Cleared first, so a value left from an earlier call cannot be taken for this one's result; on
  // success it stays None.
  if (failure) *failure = Failure::None;
  SDL_LogSetOutputFunction(sdlLogToOurs, nullptr);
  int initialised = 0;
  {
    // Each video driver SDL tries may print why it cannot run (Wayland's
    // "XDG_RUNTIME_DIR is invalid").
    LibraryOutputToLog quiet("SDL");
    initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (initialised != 0) {
    error = fmt::format(
        "No window: SDL could not start its video ({}). Run with --headless to play "
        "without a window.",
        SDL_GetError());
    return failed(Failure::NoVideo);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // An off-screen driver is turned down only when SDL fell back to it by itself. The driver is
  // tested for null before it is compared, because a string_view must not be built from a null
  // pointer.
  if (!config.offscreenFallback && !std::getenv("SDL_VIDEODRIVER") && driver &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    error =
        "No display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?). Run with --headless "
        "to play without a window, add --frames N for a run that ends, or start it under xvfb-run.";
    // Video is already running here and no Platform exists yet whose destructor would stop it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return failed(Failure::NoDisplay);
  }
  // The constructor is private, so std::make_shared cannot reach it.
  auto p = std::shared_ptr<Platform>(new Platform());
  std::string tried;
  // GRINHOUSE_GL=desktop tries desktop GL first (to check the fallback path).
  const char* order = std::getenv("GRINHOUSE_GL");
  const bool desktopFirst = order && std::string_view(order) == "desktop";
  const ContextKind kinds[2] = {kContextKinds[desktopFirst ? 1 : 0],
                                kContextKinds[desktopFirst ? 0 : 1]};
  for (const ContextKind& kind : kinds) {
    // GL attributes are global to SDL and are read when the window is created. Each attempt
    // therefore starts from the defaults and sets its own before SDL_CreateWindow; a window made
    // for one kind is not reused for the other.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    {
      LibraryOutputToLog quiet("SDL");  // Mesa's and EGL's own complaints
      p->mWindow = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
      if (p->mWindow) p->mContext = SDL_GL_CreateContext(p->mWindow);
    }
    if (p->mContext) break;
    // The error is read before the window is destroyed, as later SDL calls may replace it. After
    // two failures the text reads "OpenGL ES 3.0 (...), OpenGL 3.3 core (...)".
    tried += fmt::format("{}{} ({})", tried.empty() ? "" : ", ", kind.name, SDL_GetError());
    if (p->mWindow) SDL_DestroyWindow(p->mWindow);
    // Cleared so that the destructor does not destroy the same window again.
    p->mWindow = nullptr;
  }
  if (!p->mContext) {
    error = fmt::format(
        "No OpenGL context on video driver \"{}\": tried {}. Run with --headless to play without "
        "a window (or under xvfb-run, or with SDL_VIDEODRIVER=offscreen).",
        driver ? driver : "none", tried);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return failed(Failure::NoGlContext);
  }
  SDL_GL_MakeCurrent(p->mWindow, p->mContext);
  // Vsync on unless asked otherwise; a driver that refuses it runs free.
  p->mVsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // With vsync off the && above never asks for interval 1; 0 is set explicitly because a driver's
  // default may be to wait.
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  p->mFullscreen = config.fullscreen;
  if (config.fullscreen) {
    // A window born full screen has no earlier place to return to, so leaving the mode gives the
    // configured size, centred.
    p->mWindowed = {config.width, config.height};
    p->mWindowedAt = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    p->mGrantCheckAt = secondsNow() + kGrantWaitSeconds;
  }

  int profile = 0;
  // SDL still holds the attributes of the attempt that succeeded, which tells ES from desktop GL
  // now that the loop variable is gone.
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  render::GlSurface surface;
  surface.gles = profile == SDL_GL_CONTEXT_PROFILE_ES;
  const glm::ivec2 d = p->drawableSize();
  surface.drawable = {static_cast<float>(d.x), static_cast<float>(d.y)};
  std::string rendererError;
  p->mRenderer = render::GlRenderer::create(surface, rendererError);
  if (!p->mRenderer) {
    error = "The renderer cannot start: " + rendererError +
            ". Run with --headless to play without a window.";
    return failed(Failure::RendererFailed);  // the destructor closes the window
  }
  p->mGlDescription = p->mRenderer->description();
  // Comes after the renderer is made: it stores the first measured size and passes it on, which
  // may differ from the SDL size the renderer was created with.
  p->syncSize();
  logf("Window {}x{} (drawable {}x{}) on \"{}\": {}{}", config.width, config.height, d.x, d.y,
       driver ? driver : "?", p->mGlDescription, p->mVsync ? ", vsync" : "");
  return p;
}

Platform::~Platform() {
  // GL objects go while their context is still current.
  if (mRenderer) mRenderer->shutdown();
  // renderer() hands out shared pointers, so this may not be the last one. That is why shutdown()
  // is called explicitly and the GL objects do not wait for the last owner.
  mRenderer.reset();
  if (mContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
  if (mWindow) SDL_DestroyWindow(mWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Platform::addEventSink(EventSink sink) {
  // Ids count up from 1 and are not given out again after a removal, so a stale id cannot remove
  // another sink.
  mSinks.push_back({mNextSink, std::move(sink)});
  return mNextSink++;
}

void Platform::removeEventSink(int id) {
  // An unknown id removes nothing. A sink removed during an event may still get that event,
  // because input() walks a copy.
  std::erase_if(mSinks, [id](const Sink& s) { return s.id == id; });
}

glm::ivec2 Platform::windowSize() const {
  glm::ivec2 s{0};
  if (mWindow) SDL_GetWindowSize(mWindow, &s.x, &s.y);
  return s;
}

glm::ivec2 Platform::drawableSize() const {
  // The cached measurement wins; SDL is asked only while no positive size has been stored, as
  // during open().
  if (mDrawable.x > 0 && mDrawable.y > 0) return mDrawable;
  glm::ivec2 s{0};
  if (mWindow) SDL_GL_GetDrawableSize(mWindow, &s.x, &s.y);
  return s;
}

float Platform::pixelRatio() const {
  // SDL's two sizes are wrong together or right together: their ratio holds.
  glm::ivec2 w{0}, d{0};
  if (mWindow) {
    SDL_GetWindowSize(mWindow, &w.x, &w.y);
    SDL_GL_GetDrawableSize(mWindow, &d.x, &d.y);
  }
  // A 1280 wide window with a 2560 pixel drawable gives 2. A missing window or a zero size gives
  // 1, so callers can divide by the result.
  return w.x > 0 && d.x > 0 ? static_cast<float>(d.x) / static_cast<float>(w.x) : 1.0f;
}

// State changes only after SDL has accepted the request, so a refusal leaves the mode as it was
// and the callback uncalled. Asking for the present mode does nothing.
void Platform::setFullscreen(bool on) {
  if (!mWindow || on == mFullscreen) return;
  if (on) {
    const float ratio = pixelRatio();
    // Saved before the switch, in window coordinates: a drawable of 2560x1440 at ratio 2 is kept
    // as 1280x720.
    mWindowed = glm::ivec2(glm::vec2(drawableSize()) / ratio);
    SDL_GetWindowPosition(mWindow, &mWindowedAt.x, &mWindowedAt.y);
    if (SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      warnf("Full screen refused: {}", SDL_GetError());
      return;
    }
    // SDL's success does not prove that the window manager obeyed, so input() checks the real size
    // once this time has passed.
    mGrantCheckAt = secondsNow() + kGrantWaitSeconds;
  } else {
    // Undoes whichever route was taken. The covering window has already left SDL's full-screen
    // mode and needs only its border back; its size and place are restored below.
    if (mCoveringDisplay)
      SDL_SetWindowBordered(mWindow, SDL_TRUE);
    else if (SDL_SetWindowFullscreen(mWindow, 0) != 0) {
      warnf("Full screen cannot be left: {}", SDL_GetError());
      return;
    }
    mCoveringDisplay = false;
    mGrantCheckAt = 0;
    // SDL may keep the full-screen size it assumed: the window comes back as
    // the player had it, and SDL's record with it.
    if (mWindowed.x > 0 && mWindowed.y > 0) {
      SDL_SetWindowSize(mWindow, mWindowed.x, mWindowed.y);
      SDL_SetWindowPosition(mWindow, mWindowedAt.x, mWindowedAt.y);
    }
  }
  mFullscreen = on;
  mWatchFrames = kWatchFrames;
  // Measured before the callback, so a listener that asks for the size or the mode gets the new
  // ones.
  syncSize();
  if (mModeChanged) mModeChanged(on);
}

void Platform::checkFullscreenGranted() {
  // Cleared before the early returns, so each request is checked once.
  mGrantCheckAt = 0;
  if (!mFullscreen || mCoveringDisplay) return;
  SDL_Rect bounds{};
  const int display = SDL_GetWindowDisplayIndex(mWindow);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  syncSize();
  // Display bounds are in window coordinates, so the pixels are converted first. One unit of slack
  // absorbs rounding: 1919.5 on a 1920 wide display counts as covered, 1280 does not.
  const glm::vec2 covered = glm::vec2(mDrawable) / pixelRatio();
  if (covered.x + 1 >= static_cast<float>(bounds.w) &&
      covered.y + 1 >= static_cast<float>(bounds.h))
    return;
  // No window manager took the request (a bare X server): cover the display
  // with a borderless window, which needs none.
  SDL_SetWindowFullscreen(mWindow, 0);
  // SDL's full-screen mode had to be left first, because SDL does not apply border and size
  // changes directly to a full-screen window.
  SDL_SetWindowBordered(mWindow, SDL_FALSE);
  SDL_SetWindowPosition(mWindow, bounds.x, bounds.y);
  SDL_SetWindowSize(mWindow, bounds.w, bounds.h);
  // Tells setFullscreen(false) how to undo this; mFullscreen stays true, as the player still sees
  // full screen.
  mCoveringDisplay = true;
  mWatchFrames = kWatchFrames;
  logDebug(fmt::format("Full screen not granted ({}x{} of {}x{}): the window covers the display",
                       mDrawable.x, mDrawable.y, bounds.w, bounds.h));
  syncSize();
}

void Platform::syncSize() {
  const Uint32 flags = SDL_GetWindowFlags(mWindow);
  glm::ivec2 d{0};
  SDL_GL_GetDrawableSize(mWindow, &d.x, &d.y);
  if (mContext)
    if (auto real = render::GlRenderer::currentSurfaceSize()) d = *real;
  // Set before the early return below, since a window can be hidden without its size changing. An
  // empty drawable counts as minimised too.
  mMinimised = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 || d.x <= 0 || d.y <= 0;
  if (d == mDrawable && mRenderer) return;
  mDrawable = d;
  if (mRenderer)
    mRenderer->resize(mMinimised ? Vec2(0)
                                 : Vec2(static_cast<float>(d.x), static_cast<float>(d.y)));
}

namespace {
// The ad service hears of the app going to the background and back (app-open ads).
void notifyAppState(Runtime& rt, services::AppState state) {
  if (auto* ads = rt.services().get<services::AdService>()) ads->notifyAppState(state);
}
}  // namespace

void Platform::handle(Runtime& rt, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: rt.requestQuit(0); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          mFocused = true;
          rt.setFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          mFocused = false;
          rt.setFocus(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_HIDDEN: {
          // The old state is kept because one minimising can send several of these events;
          // comparing the two notifies the ad service on a flip, not on each event.
          const bool wasMinimised = mMinimised;
          // The surface may follow the event a few frames late.
          mWatchFrames = kWatchFrames;
          syncSize();
          // A minimised or hidden window is the desktop's "app in the background".
          if (wasMinimised != mMinimised)
            notifyAppState(
                rt, mMinimised ? services::AppState::Background : services::AppState::Foreground);
          break;
        }
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: notifyAppState(rt, services::AppState::Background); break;
    case SDL_APP_DIDENTERFOREGROUND: notifyAppState(rt, services::AppState::Foreground); break;
    case SDL_KEYDOWN:
      // A held key sends repeats, which would flip the toggles back and forth.
      if (e.key.repeat) break;
      switch (e.key.keysym.sym) {
        case SDLK_F2:
          if (mRenderer) mRenderer->setStatsOverlay(!mRenderer->statsOverlay());
          break;
        case SDLK_F3:
          // The debug lines (core/debug_draw.hpp), all on or all off.
          if (auto* debug = rt.services().get<DebugDraw>()) debug->setAll(!debug->anyEnabled());
          break;
        case SDLK_F11: setFullscreen(!mFullscreen); break;
        case SDLK_F12:
          if (mRenderer) mRenderer->requestScreenshot(screenshotName());
          break;
        default: break;
      }
      break;
    default: break;
  }
}

void Platform::input(Runtime& rt) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(rt, e);
    // A sink may add or remove sinks: walk a copy.
    const std::vector<Sink> sinks = mSinks;
    for (const Sink& s : sinks) s.fn(e);
  }
  if (mWatchFrames > 0) {
    --mWatchFrames;
    syncSize();
  }
  // Done after the queue is drained, so the size events that have arrived by now are taken into
  // account.
  if (mGrantCheckAt > 0 && secondsNow() >= mGrantCheckAt) checkFullscreenGranted();
}

void Platform::present() {
  if (mWindow && !mMinimised) SDL_GL_SwapWindow(mWindow);
}

// With a null pointer SDL leaves the event in the queue, so the next input() still receives it.
void Platform::waitEvents(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

int runWindowedLoop(Runtime& rt, Platform& platform, const Options& opts, const GameHooks& hooks) {
  using clock = std::chrono::steady_clock;
  // A screenshot run without a frame count shoots its first frame.
  const int frames = !opts.screenshot.empty() && opts.frames == 0 ? 1 : opts.frames;
  SDL_DisplayMode mode{};
  // Falls back to 60 when the rate is unknown or reported as 0, which also keeps the divisions
  // below valid. At 60 the shortest frame is about 16.7 ms.
  const int refresh =
      SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const auto minFrame =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / refresh));
  auto last = clock::now();
  double delta = 1.0 / refresh;
  int frame = 0;
  while (!rt.quitRequested() && (frames == 0 || frame < frames)) {
    // Minimised: nothing is drawn, and the loop sleeps instead of spinning.
    if (platform.minimised()) platform.waitEvents(100);
    // Requested before the last frame is drawn: with --frames 10 this holds when nine frames are
    // done.
    if (!opts.screenshot.empty() && frame + 1 == frames && platform.renderer())
      platform.renderer()->requestScreenshot(opts.screenshot);
    rt.frame(delta);
    ++frame;
    if (hooks.afterFrame) hooks.afterFrame(rt, opts);
    platform.present();
    logFirstFrame(frame);
    // Vsync asked but the swap did not wait (a virtual display): keep to the refresh rate.
    if (platform.vsync() && !opts.noVsync) {
      // If a 60 Hz frame took 2 ms in all, the loop sleeps for about 14.7 ms more.
      const auto due = last + minFrame;
      if (clock::now() < due) std::this_thread::sleep_until(due);
    }
    const auto now = clock::now();
    // Each frame gets the measured length of the one before it. The floor avoids a zero delta, and
    // the ceiling makes a 3 s stall count as 0.25 s, so the game does not leap ahead.
    delta = std::clamp(std::chrono::duration<double>(now - last).count(), 1e-4, 0.25);
    last = now;
  }
  logf("Window closed after {} frames", frame);
  return rt.quitRequested() ? rt.exitCode() : 0;
}

}  // namespace engine
