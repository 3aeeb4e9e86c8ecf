/*
 * Turns queued platform events into the device state the game polls and reports what each event
 * did to a pointer. A frame runs beginFrame(), takeEvents(), apply() for each event in order, then
 * endEvents(). mFingers lists fingers that are down and maps platform ids to small ids; mTouches
 * also keeps touches that ended this frame, so it can be the longer of the two. The left mouse
 * button takes the same fingerDown, fingerMove and fingerUp path under a reserved platform id.
 * Losing focus lifts and releases what is held; presses are then refused while releases are still
 * handled.
 */
#include "engine/ui/input.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/core/log.hpp"

namespace engine::ui {

namespace {
// The platform id the left mouse button uses while it stands in for a finger.
constexpr int64_t kMouseFinger = std::numeric_limits<int64_t>::min();
}  // namespace

Input::Input() = default;

const Touch& Input::touch(int index) const {
  assert(index >= 0 && index < touchCount() &&
         "Input::touch: index out of range; test it against touchCount() first");
  return mTouches[static_cast<size_t>(index)];
}

// Searches mTouches, so a finger that ended this frame is still found until the next beginFrame().
const Touch* Input::findTouch(int fingerId) const {
  for (const Touch& t : mTouches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* Input::touchById(int fingerId) {
  for (Touch& t : mTouches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// Passing false clears the flag but leaves mDevice as it is.
void Input::forceHandheld(bool on) {
  mForcedHandheld = on;
  if (on) mDevice = DeviceKind::Handheld;
}

// Forcing the handheld layout overrides a Never preference; Auto follows the device kind, which
// the first accepted touch can change.
bool Input::touchControlsShown() const {
  switch (mTouchControls) {
    case TouchControls::Always: return true;
    case TouchControls::Never: return mForcedHandheld;
    case TouchControls::Auto: break;
  }
  return mDevice == DeviceKind::Handheld;
}

// A refused screen leaves the previous one in place, so the stored width, height and dpi stay
// above zero.
void Input::setScreen(const Screen& s) {
  if (s.width <= 0 || s.height <= 0 || !isFinite(s.dpi) || s.dpi <= 0) {
    warnf("Input: screen {}x{} at {} dpi refused (expected a positive size and density)", s.width,
          s.height, s.dpi);
    return;
  }
  mScreen = s;
}

// Withdrawing permission also ends a capture in progress; granting it captures nothing by itself.
void Input::setMouseLookAllowed(bool allowed) {
  mMouseLookAllowed = allowed;
  if (!allowed) setPointerCaptured(false);
}

// Capturing needs both permission and focus and is otherwise ignored; releasing works in any
// state.
void Input::setPointerCaptured(bool captured) {
  if (captured && (!mMouseLookAllowed || !mFocused)) return;
  mCaptured = captured;
}

// Edges are set only when held changes, so a repeated down gives no second edge. A press and
// release within one frame leave down and up both true with held false, so a quick tap is not
// lost.
void Input::press(Button& b, bool down) {
  if (down && !b.held) b.down = true;
  if (!down && b.held) b.up = true;
  b.held = down;
}

// Must run before the frame's events are applied, since it wipes the edges, deltas and ended
// touches of the previous frame. Held buttons, axes and the mouse position carry over.
void Input::beginFrame() {
  std::erase_if(mTouches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : mTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0);
  }
  mMouseDelta = mMouseScroll = Vec2(0);
  for (auto& b : mMouse) b.down = b.up = false;
  for (auto& b : mKeys) b.down = b.up = false;
  for (auto& b : mPad) b.down = b.up = false;
  mAnyKeyDown = false;
}

const std::vector<InputEvent>& Input::takeEvents() {
  // The two queues trade places: neither gives its room back, so posting
  // and taking allocate nothing once they have grown.
  mTaken.clear();
  // Events posted while the caller walks the returned list go into mQueue, so they wait for the
  // next call and do not disturb the iteration.
  mTaken.swap(mQueue);
  return mTaken;
}

// Returns the lowest id no held finger uses, or -1 when all are taken. With ids 0 and 2 down it
// returns 1.
int Input::freeFingerId() {
  for (int id = 0; id < kMaxFingers; ++id) {
    bool used = std::any_of(mFingers.begin(), mFingers.end(),
                            [id](const Finger& f) { return f.fingerId == id; });
    if (!used) return id;
  }
  return -1;
}

void Input::markSeenTouch() {
  if (mDevice == DeviceKind::Handheld) return;
  mDevice = DeviceKind::Handheld;
  log("Input: touch seen, switching to the touch layout");
}

// Registers a new finger and its touch. A refused press (no focus, bad position, no free id) adds
// no Down, and later moves and lifts for that platform id find no finger and do nothing.
void Input::fingerDown(int64_t platformId, Vec2 p, bool fromMouse,
                       std::vector<PointerChange>& out) {
  if (!mFocused) return;  // a press while the window has no focus is not the player's
  if (!isFinite(p)) {
    warnf("Input: finger down at a non-finite position ignored");
    return;
  }
  // A second down for a finger already down: the first one is over.
  for (const Finger& f : mFingers)
    if (f.platformId == platformId) {
      // Reports a Cancel before the new Down, so the router sees the old press end first. The
      // break matters: fingerUp() erases from mFingers, which invalidates this loop's iterators.
      fingerUp(platformId, p, /*cancel=*/true, out);
      break;
    }
  int id = freeFingerId();
  if (id < 0) {
    if (!mWarnedTooMany)
      warnf("Input: more than {} fingers down; extra fingers ignored", kMaxFingers);
    // Limits the warning to once until the finger count drops below the maximum again.
    mWarnedTooMany = true;
    return;
  }
  mFingers.push_back({platformId, id});
  // A finger that ended this frame may have held the id; the new one replaces it.
  std::erase_if(mTouches, [id](const Touch& t) { return t.fingerId == id; });
  Touch t;
  t.fingerId = id;
  t.position = t.startPosition = p;
  t.phase = TouchPhase::Began;
  t.fromMouse = fromMouse;
  // Inserting at the lower bound keeps mTouches sorted by finger id, the order touch(i) promises.
  auto at = std::lower_bound(mTouches.begin(), mTouches.end(), id,
                             [](const Touch& a, int b) { return a.fingerId < b; });
  mTouches.insert(at, t);
  out.push_back({PointerChange::Kind::Down, id, p});
}

void Input::fingerMove(int64_t platformId, Vec2 p, std::vector<PointerChange>& out) {
  auto f = std::find_if(mFingers.begin(), mFingers.end(),
                        [&](const Finger& x) { return x.platformId == platformId; });
  if (f == mFingers.end() || !isFinite(p)) return;  // never went down, or garbage
  Touch* t = touchById(f->fingerId);
  if (!t || t->position == p) return;
  // Movement adds up over the frame's events: x going 100, 104, 103 leaves a delta of 3, not -1.
  t->deltaPosition += p - t->position;
  t->position = p;
  // A touch that began this frame stays Began even if it also moved, so the game does not miss the
  // start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  out.push_back({PointerChange::Kind::Move, f->fingerId, p});
}

// The finger leaves mFingers at once, which frees its id, while its touch stays in mTouches as
// Ended or Canceled until beginFrame() removes it.
void Input::fingerUp(int64_t platformId, Vec2 p, bool cancel, std::vector<PointerChange>& out) {
  auto f = std::find_if(mFingers.begin(), mFingers.end(),
                        [&](const Finger& x) { return x.platformId == platformId; });
  if (f == mFingers.end()) return;
  int id = f->fingerId;
  mFingers.erase(f);
  if (mFingers.size() < static_cast<size_t>(kMaxFingers)) mWarnedTooMany = false;
  Touch* t = touchById(id);
  if (!t) return;
  // A lift must always end the press; with a garbage position it ends as a
  // cancel, so that it cannot click whatever the garbage points at.
  if (isFinite(p)) {
    t->deltaPosition += p - t->position;
    t->position = p;
  } else {
    cancel = true;
  }
  t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  out.push_back({cancel ? PointerChange::Kind::Cancel : PointerChange::Kind::Up, id, t->position});
}

void Input::apply(const InputEvent& e, std::vector<PointerChange>& out) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::FingerDown: {
      size_t before = out.size();
      fingerDown(e.id, e.position, false, out);
      // Only a press that yielded a pointer change switches the layout. Mouse presses call
      // fingerDown() from another case and do not count as touch.
      if (out.size() > before) markSeenTouch();
      break;
    }
    case T::FingerMove: fingerMove(e.id, e.position, out); break;
    case T::FingerUp: fingerUp(e.id, e.position, false, out); break;
    case T::MouseMove:
      if (isFinite(e.position)) mMousePosition = e.position;
      if (isFinite(e.delta)) mMouseDelta += e.delta;
      // With the button up there is no mouse finger to find, so plain hovering produces no pointer
      // changes.
      if (!mCaptured) fingerMove(kMouseFinger, mMousePosition, out);
      break;
    case T::MouseButton: {
      if (isFinite(e.position)) mMousePosition = e.position;
      // Only presses are dropped without focus; the position above is still taken and releases go
      // through.
      if (e.down && !mFocused) return;
      press(mMouse[idx(e.button)], e.down);
      if (e.button != MouseButton::Left || mCaptured) break;
      if (e.down)
        fingerDown(kMouseFinger, mMousePosition, true, out);
      else
        fingerUp(kMouseFinger, mMousePosition, false, out);
      break;
    }
    case T::MouseWheel:
      if (isFinite(e.delta)) mMouseScroll += e.delta;
      break;
    case T::Key:
      // Keeps the index within mKeys and leaves the Unknown slot unused.
      if (e.key == Key::Unknown || e.key >= Key::Count) return;
      if (e.down && !mFocused) return;
      // Auto-repeat events do not count as a new key press here.
      if (e.down && !e.repeat) mAnyKeyDown = true;
      press(mKeys[idx(e.key)], e.down);
      if (e.down && e.key == Key::Escape) setPointerCaptured(false);
      break;
    case T::GamepadAxis:
      if (e.axis >= GamepadAxis::Count) return;
      // A non-finite reading counts as a centred axis; others are clamped, so 1.5 becomes 1.
      mAxes[idx(e.axis)] = isFinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
      break;
    case T::GamepadButton:
      if (e.gamepadButton >= GamepadButton::Count) return;
      if (e.down && !mFocused) return;
      press(mPad[idx(e.gamepadButton)], e.down);
      break;
    case T::GamepadConnected:
      mGamepadConnected = e.down;
      if (!e.down) {
        // A removed pad sends no more releases, so its held buttons are let go here and show an up
        // edge this frame.
        for (auto& b : mPad) press(b, false);
        mAxes.fill(0);
      }
      break;
    case T::Focus: setFocused(e.down, out); break;
    case T::Resize: {
      // Starts from the current screen so that the density and safe margins survive a resize.
      Screen s = mScreen;
      s.width = static_cast<int>(e.position.x);
      s.height = static_cast<int>(e.position.y);
      setScreen(s);
      break;
    }
  }
}

void Input::setFocused(bool focused, std::vector<PointerChange>& out) {
  if (focused == mFocused) return;
  // Each fingerUp() call removes the last finger, which ends the loop. The NaN position leaves the
  // touch where it was and marks it as a cancel. Held keys and buttons get an up edge, so the game
  // sees them released.
  if (!focused) {
    while (!mFingers.empty()) fingerUp(mFingers.back().platformId, Vec2(NAN), true, out);
    for (auto& b : mMouse) press(b, false);
    for (auto& b : mKeys) press(b, false);
    for (auto& b : mPad) press(b, false);
    mAxes.fill(0);
    mCaptured = false;
  }
  mFocused = focused;
}

}  // namespace engine::ui
