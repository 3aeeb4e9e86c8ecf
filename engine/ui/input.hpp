// Input: the state of the player's devices this frame, as the game reads it —
// current touches (each with its finger id, position, movement since the last
// frame and phase), the mouse, keys, the gamepad, the device kind, the screen
// and the action layer. Provided as a service (ctx().services.get<ui::Input>()).
//
// Events reach it through post() (the SDL glue, or a test script) and are
// applied once per frame in frame step 1 by the UI module, which routes the
// pointer changes to the widgets. Touch positions are screen pixels, origin at
// the bottom-left corner, y up.
//
// Fingers get small ids: the lowest id (0..9) free when the finger goes down,
// the way phones number their pointers; touch(i) lists them by that id, so a
// widget that remembers "its" finger id can find the touch with it. The left
// mouse button stands in for a finger while the pointer is not captured. A
// touch that ended stays listed, phase Ended, for the frame it ended in.
//
// Threading: main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/actions.hpp"
#include "engine/ui/input_event.hpp"

namespace engine::ui {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;       // 0..9, stable from down to up
  Vec2 position{0};       // screen pixels, y up
  Vec2 deltaPosition{0};  // movement since the previous frame
  Vec2 startPosition{0};  // where the finger went down
  TouchPhase phase = TouchPhase::Began;
  bool fromMouse = false;  // the left mouse button standing in for a finger
};

// Handheld: phones and tablets (the touch layout); Desktop: mouse and keyboard.
enum class DeviceKind : uint8_t { Desktop, Handheld };

// Whether the on-screen touch controls show: on handheld devices (Auto), always
// (--touch-ui, or the player's choice on desktop) or never.
enum class TouchControls : uint8_t { Auto, Always, Never };

struct Screen {
  int width = 1280, height = 720;  // drawable pixels
  float dpi = 96;                  // pixels per inch
  // Margins kept clear of notches and rounded corners, in pixels.
  float safeLeft = 0, safeRight = 0, safeTop = 0, safeBottom = 0;
  Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

// What one event did to a pointer, for the router.
struct PointerChange {
  enum class Kind : uint8_t { Down, Move, Up, Cancel };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position{0};
};

class Input {
 public:
  static constexpr int kMaxFingers = 10;

  Input();

  // Touches ---------------------------------------------------------------------
  int touchCount() const { return static_cast<int>(mTouches.size()); }
  // The touch at `index` (0 .. touchCount()-1), ordered by finger id.
  const Touch& touch(int index) const;
  const Touch* findTouch(int fingerId) const;  // nullptr when that finger is not down
  // Fingers down right now (touches in phase Ended/Canceled not counted).
  int fingersDown() const { return static_cast<int>(mFingers.size()); }

  // Mouse ------------------------------------------------------------------------
  Vec2 mousePosition() const { return mMousePosition; }
  Vec2 mouseDelta() const { return mMouseDelta; }    // this frame, y up (relative while captured)
  Vec2 mouseScroll() const { return mMouseScroll; }  // wheel steps this frame
  bool mouseButton(MouseButton b) const { return mMouse[idx(b)].held; }
  bool mouseButtonDown(MouseButton b) const { return mMouse[idx(b)].down; }
  bool mouseButtonUp(MouseButton b) const { return mMouse[idx(b)].up; }

  // Keys and gamepad -------------------------------------------------------------
  bool key(Key k) const { return mKeys[idx(k)].held; }
  bool keyDown(Key k) const { return mKeys[idx(k)].down; }  // went down this frame
  bool keyUp(Key k) const { return mKeys[idx(k)].up; }
  bool anyKeyDown() const { return mAnyKeyDown; }
  float gamepadAxis(GamepadAxis a) const { return mAxes[idx(a)]; }
  bool gamepadButton(GamepadButton b) const { return mPad[idx(b)].held; }
  bool gamepadButtonDown(GamepadButton b) const { return mPad[idx(b)].down; }
  bool gamepadButtonUp(GamepadButton b) const { return mPad[idx(b)].up; }
  bool gamepadConnected() const { return mGamepadConnected; }

  // Device -----------------------------------------------------------------------
  DeviceKind deviceKind() const { return mDevice; }
  bool handheld() const { return mDevice == DeviceKind::Handheld; }
  // --touch-ui: the handheld layout and touch controls on any device.
  void forceHandheld(bool on);
  void setTouchControls(TouchControls pref) { mTouchControls = pref; }
  TouchControls touchControls() const { return mTouchControls; }
  bool touchControlsShown() const;
  bool focused() const { return mFocused; }
  const Screen& screen() const { return mScreen; }
  void setScreen(const Screen& s);

  // Mouse look: while captured the cursor is hidden, mouse motion feeds
  // actions().look() and the mouse is no finger. The game says where mouse look
  // makes sense (playing, not in menus or paused); a click on no widget then
  // captures, Escape releases.
  void setMouseLookAllowed(bool allowed);
  bool mouseLookAllowed() const { return mMouseLookAllowed; }
  bool pointerCaptured() const { return mCaptured; }
  void setPointerCaptured(bool captured);

  const Actions& actions() const { return mActions; }
  Actions& actions() { return mActions; }

  // Platform side ----------------------------------------------------------------
  // Queues an event for the next frame's input step.
  void post(const InputEvent& e) { mQueue.push_back(e); }
  size_t pending() const { return mQueue.size(); }
  // The events queued for the next input step (a recording reads them).
  const std::vector<InputEvent>& queued() const { return mQueue; }

  // UI module side (frame step 1) ---------------------------------------------------
  // Ended touches leave, the others turn Stationary; per-frame flags clear.
  void beginFrame();
  // The queued events, in order; the queue is left empty.
  const std::vector<InputEvent>& takeEvents();  // valid until the next call
  // Applies one event; pointer changes it caused are appended to `out`.
  void apply(const InputEvent& e, std::vector<PointerChange>& out);
  // After the frame's events: the action layer reads the devices.
  void endEvents(float unscaledDt) { mActions.update(*this, unscaledDt); }
  // Focus lost: every finger is cancelled (appended to `out`), keys and buttons
  // read released, the pointer is freed; presses are ignored until focus returns.
  void setFocused(bool focused, std::vector<PointerChange>& out);

 private:
  struct Button {
    bool held = false, down = false, up = false;
  };
  struct Finger {
    int64_t platformId;
    int fingerId;
  };
  template <class E>
  static size_t idx(E e) {
    return static_cast<size_t>(e);
  }
  static void press(Button& b, bool down);
  Touch* touchById(int fingerId);
  int freeFingerId();
  void fingerDown(int64_t platformId, Vec2 p, bool fromMouse, std::vector<PointerChange>& out);
  void fingerMove(int64_t platformId, Vec2 p, std::vector<PointerChange>& out);
  void fingerUp(int64_t platformId, Vec2 p, bool cancel, std::vector<PointerChange>& out);
  void markSeenTouch();

  std::vector<Touch> mTouches;   // sorted by finger id
  std::vector<Finger> mFingers;  // fingers down: platform id -> finger id
  std::vector<InputEvent> mQueue, mTaken;
  Vec2 mMousePosition{0}, mMouseDelta{0}, mMouseScroll{0};
  std::array<Button, static_cast<size_t>(MouseButton::Count)> mMouse{};
  std::array<Button, static_cast<size_t>(Key::Count)> mKeys{};
  std::array<Button, static_cast<size_t>(GamepadButton::Count)> mPad{};
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> mAxes{};
  bool mAnyKeyDown = false;
  bool mGamepadConnected = false;
  DeviceKind mDevice = DeviceKind::Desktop;
  bool mForcedHandheld = false;
  TouchControls mTouchControls = TouchControls::Auto;
  bool mFocused = true;
  bool mMouseLookAllowed = false;
  bool mCaptured = false;
  bool mWarnedTooMany = false;
  Screen mScreen;
  Actions mActions;
};

}  // namespace engine::ui
