// Display: the window mode the player can choose (full screen or a window).
// The windowed program provides one over its window; a run without a window
// gets a FixedDisplay, which remembers what was asked and changes nothing.
//
// Threading: main thread.
#pragma once

#include <functional>
#include <utility>

namespace engine::services {

class Display {
 public:
  using Listener = std::function<void(bool fullscreen)>;

  virtual ~Display() = default;
  virtual bool fullscreen() const = 0;
  // Asks for full screen or a window; false when this display cannot change.
  virtual bool setFullscreen(bool on) = 0;

  // Told each time the mode changes, whoever changed it (the F11 key too), so
  // a stored choice can follow the window. One listener; empty removes it.
  void onChange(Listener l) { mListener = std::move(l); }

 protected:
  void changed(bool fullscreen) {
    if (mListener) mListener(fullscreen);
  }

 private:
  Listener mListener;
};

class FixedDisplay : public Display {
 public:
  bool fullscreen() const override { return mAsked; }
  bool setFullscreen(bool on) override {
    mAsked = on;
    return false;
  }

 private:
  bool mAsked = false;
};

}  // namespace engine::services
