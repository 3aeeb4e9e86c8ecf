// SdlInput: the SDL side of input. An event sink on the platform window
// (engine/app/platform_sdl.hpp) that turns SDL's touch, mouse, keyboard,
// game-controller, focus and resize events into ui::InputEvents for the
// Input service, in drawable pixels with y up; and, at the end of each frame,
// the pointer capture the UI asked for (relative mouse mode for mouse look).
//
// Checklist: fingers as real fingers (SDL's mouse events made from touches
// are dropped, so a finger is never also the mouse); the left mouse button
// as finger 0 while free; scancodes (WASD by place on any layout); every
// game controller that is plugged in (sticks with +y up, triggers 0..1);
// focus loss and regain; high-DPI windows (window coordinates times the
// pixel ratio); the display's density for the canvases.
//
// Threading: main thread only.
#pragma once

#include <memory>

#include "engine/runtime/runtime.hpp"

namespace engine {

class Platform;
namespace ui {
class Input;
}

class SdlInput final : public RuntimeModule {
 public:
  // Registers the sink on `platform` and opens the controllers plugged in.
  // Keeps the platform alive until the sink is gone.
  static std::shared_ptr<SdlInput> attach(std::shared_ptr<Platform> platform, ui::Input& input);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Applies the UI's pointer capture after the frame.
  void endFrame(Runtime& rt) override;

  // Pixels per inch of the window's display (96 when SDL cannot tell).
  float displayDpi() const;

 private:
  struct State;
  explicit SdlInput(std::unique_ptr<State> state);
  std::unique_ptr<State> mState;
};

}  // namespace engine
