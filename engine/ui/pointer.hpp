// Pointer events and PointerHandler, the interface of everything on a canvas
// that takes fingers: buttons, sliders and toggles, the on-screen joystick,
// and game behaviours such as a touch look area:
//
//   class FixedTouchField : public engine::Behaviour, public engine::ui::PointerHandler {
//    public:
//     void onPointerDown(const ui::PointerEvent& e) override { ... e.pointerId, e.position ... }
//     void onPointerUp(const ui::PointerEvent& e) override { ... }
//   };
//
// The handler's object needs a RectTransform under a Canvas: that rect is the
// area it takes pointers in (no image needed). The router (ui/router.hpp)
// gives each finger to the topmost handler it went down on and keeps it there
// until the finger lifts: drags and the lift go to that handler even outside
// its rect. A handler takes at most maxPointers() fingers at once; further
// fingers that land on it are swallowed, so they neither steal it nor fall
// through to what lies below.
//
// Threading: main thread only; callbacks run in frame step 1.
#pragma once

#include <array>

#include "engine/core/math.hpp"
#include "engine/ui/element.hpp"

namespace engine::ui {

struct PointerEvent {
  int pointerId = 0;       // the finger id (Input::Touch::fingerId); the mouse is a finger too
  Vec2 position{0};        // screen pixels, y up
  Vec2 delta{0};           // movement since this pointer's previous event
  Vec2 pressPosition{0};   // where it went down
  Rect rect;               // the handler's rect on the screen
  float scale = 1;         // pixels per canvas unit of the handler's canvas
  bool inside = true;      // the position lies in `rect`
  bool cancelled = false;  // up without a lift: focus lost, or the handler went away
};

class PointerHandler {
 public:
  static constexpr int kMaxHeld = 10;
  virtual ~PointerHandler() = default;

  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  // Fingers this handler takes at once.
  virtual int maxPointers() const { return 1; }
  // True for an area that stands for the 3D view itself (a touch look area):
  // where the mouse looks around (no touch layout shown), a click on it
  // captures the pointer, as a click on no widget does.
  virtual bool isViewArea() const { return false; }

  int heldCount() const { return mHeldCount; }
  bool isHeld() const { return mHeldCount > 0; }
  bool holds(int pointerId) const;
  // Lets go of every finger holding this handler. They stay down but reach
  // nothing until they lift: a control reset under a resting thumb stays reset.
  void releasePointers() { mHeldCount = 0; }

 private:
  friend class PointerRouter;
  void hold(int pointerId);
  void drop(int pointerId);
  std::array<int, kMaxHeld> mHeld{};
  int mHeldCount = 0;
};

inline bool PointerHandler::holds(int pointerId) const {
  for (int i = 0; i < mHeldCount; ++i)
    if (mHeld[static_cast<size_t>(i)] == pointerId) return true;
  return false;
}

inline void PointerHandler::hold(int pointerId) {
  if (holds(pointerId) || mHeldCount >= kMaxHeld) return;
  mHeld[static_cast<size_t>(mHeldCount++)] = pointerId;
}

inline void PointerHandler::drop(int pointerId) {
  for (int i = 0; i < mHeldCount; ++i)
    if (mHeld[static_cast<size_t>(i)] == pointerId) {
      mHeld[static_cast<size_t>(i)] = mHeld[static_cast<size_t>(--mHeldCount)];
      return;
    }
}

}  // namespace engine::ui
