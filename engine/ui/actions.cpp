/*
 * Turns keyboard, mouse and gamepad state into named actions, a movement vector and a look vector.
 * Bindings map action names to controls, and applyBindings() lays a table of names over them.
 * Actions keeps one State per action at the same index, so an id is an index into both lists.
 * update() compares each action's controls with the held flag of the previous call to find presses
 * and releases, then builds movement from the fresh flags and the left stick, and look from the
 * mouse and the right stick.
 */
#include "engine/ui/actions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/input.hpp"

namespace engine::ui {

// The first reader to accept the name decides its kind: mouse, then gamepad, then key.
std::optional<Control> Control::parse(std::string_view name) {
  if (auto m = mouseButtonFromName(name)) return ofMouse(*m);
  if (auto p = gamepadButtonFromName(name)) return ofPad(*p);
  if (auto k = keyFromName(name)) return ofKey(*k);
  return std::nullopt;
}

std::string Control::name() const {
  switch (kind) {
    case Kind::Key: return std::string(keyName(key));
    case Kind::Mouse: return std::string(mouseButtonName(mouse));
    case Kind::Pad: return std::string(gamepadButtonName(pad));
  }
  return {};
}

const ActionBinding* Bindings::find(std::string_view action) const {
  for (const ActionBinding& a : actions)
    if (a.action == action) return &a;
  return nullptr;
}

// Adds the action without controls when the name is new. It goes at the end, so the indexes of the
// existing actions stay the same.
ActionBinding& Bindings::get(std::string_view action) {
  for (ActionBinding& a : actions)
    if (a.action == action) return a;
  return actions.emplace_back(ActionBinding{std::string(action), {}});
}

Bindings defaultBindings() {
  using C = Control;
  using K = Key;
  using P = GamepadButton;
  Bindings b;
  b.actions = {
      {"move_forward", {C::ofKey(K::W), C::ofKey(K::Up), C::ofPad(P::DpadUp)}},
      {"move_back", {C::ofKey(K::S), C::ofKey(K::Down), C::ofPad(P::DpadDown)}},
      {"move_left", {C::ofKey(K::A), C::ofKey(K::Left), C::ofPad(P::DpadLeft)}},
      {"move_right", {C::ofKey(K::D), C::ofKey(K::Right), C::ofPad(P::DpadRight)}},
      {"sprint", {C::ofKey(K::LeftShift), C::ofPad(P::LeftShoulder)}},
      {"interact",
       {C::ofKey(K::E), C::ofKey(K::Space), C::ofMouse(MouseButton::Left), C::ofPad(P::A)}},
      {"drop", {C::ofKey(K::Q), C::ofKey(K::LeftCtrl), C::ofPad(P::B)}},
      {"hide", {C::ofKey(K::F), C::ofPad(P::X)}},
      {"pause", {C::ofKey(K::Escape), C::ofKey(K::P), C::ofPad(P::Start)}},
  };
  return b;
}

void applyBindings(Bindings& base,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& table,
                   std::string_view source) {
  for (const auto& [action, names] : table) {
    std::vector<Control> controls;
    for (const std::string& n : names) {
      if (auto c = Control::parse(n))
        controls.push_back(*c);
      else
        warnf(
            "{}: input.bindings.{}: \"{}\" skipped (expected a key such as \"W\" or "
            "\"Left Shift\", \"mouse:left\", or a gamepad button such as \"pad:a\")",
            source, action, n);
    }
    // Replaces the controls instead of adding to them. An action whose list is empty, or holds
    // only unknown names, ends up unbound; actions the table leaves out keep theirs.
    base.get(action).controls = std::move(controls);
  }
}

Actions::Actions(Bindings bindings) { setBindings(std::move(bindings)); }

void Actions::setBindings(Bindings b) {
  mBindings = std::move(b);
  // The dead zone must be at least 0 and below 1, because shapeStick() divides by 1 - deadZone.
  if (!isFinite(mBindings.stickDeadZone) || mBindings.stickDeadZone < 0 ||
      mBindings.stickDeadZone >= 1)
    mBindings.stickDeadZone = defaultBindings().stickDeadZone;
  // Ids from before this call may now point at other actions and must be looked up again. The
  // states start cleared, so a control held during the change counts as a new press at the next
  // update.
  mStates.assign(mBindings.actions.size(), State{});
  mUp = id("move_forward");
  mDown = id("move_back");
  mLeft = id("move_left");
  mRight = id("move_right");
}

int Actions::id(std::string_view action) const {
  for (size_t i = 0; i < mBindings.actions.size(); ++i)
    if (mBindings.actions[i].action == action) return static_cast<int>(i);
  return kNone;
}

// A negative id reads as not held, so callers may pass on the result of a failed lookup. Other ids
// must come from the current bindings.
bool Actions::held(int id) const { return id >= 0 && mStates[static_cast<size_t>(id)].held; }
bool Actions::pressed(int id) const { return id >= 0 && mStates[static_cast<size_t>(id)].pressed; }
bool Actions::released(int id) const {
  return id >= 0 && mStates[static_cast<size_t>(id)].released;
}

bool Actions::controlHeld(const Control& c, const Input& input) const {
  switch (c.kind) {
    case Control::Kind::Key: return input.key(c.key);
    case Control::Kind::Mouse:
      // An uncaptured mouse is a finger on the widgets, not a game button.
      return input.pointerCaptured() && input.mouseButton(c.mouse);
    case Control::Kind::Pad: return input.gamepadButton(c.pad);
  }
  return false;
}

// Asks for the press itself rather than the current state, which lets update() notice a tap that
// is already over.
bool Actions::controlWentDown(const Control& c, const Input& input) const {
  switch (c.kind) {
    case Control::Kind::Key: return input.keyDown(c.key);
    case Control::Kind::Mouse: return input.pointerCaptured() && input.mouseButtonDown(c.mouse);
    case Control::Kind::Pad: return input.gamepadButtonDown(c.pad);
  }
  return false;
}

namespace {
// Radial dead zone, then the rest of the throw rescaled to 0..1 so that the
// response starts smoothly at the edge of the dead zone.
Vec2 shapeStick(Vec2 v, float deadZone) {
  float len = glm::length(v);
  if (!std::isfinite(len) || len <= deadZone) return Vec2(0);
  // With a dead zone of 0.2, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The direction is kept,
  // and len is above 0 here because shorter input has already returned.
  float scaled = std::min(1.0f, (len - deadZone) / (1.0f - deadZone));
  return v * (scaled / len);
}
}  // namespace

void Actions::update(const Input& input, float unscaledDt) {
  for (size_t i = 0; i < mStates.size(); ++i) {
    bool now = false, wentDown = false;
    for (const Control& c : mBindings.actions[i].controls) {
      now = now || controlHeld(c, input);
      wentDown = wentDown || controlWentDown(c, input);
    }
    // A tap shorter than a frame (down and up between two frames) still
    // presses and releases; a second control on a held action is no new press.
    State& s = mStates[i];
    // s.held still has the previous update's value here, so it must be assigned last. For a tap
    // that is already over, now is false and wentDown true: pressed and released are both set in
    // this update and held stays false.
    s.pressed = !s.held && (now || wentDown);
    s.released = !now && (s.held || wentDown);
    s.held = now;
  }

  // Needs the held flags from the loop above. Opposite directions cancel to 0.
  Vec2 keys(static_cast<float>(held(mRight)) - static_cast<float>(held(mLeft)),
            static_cast<float>(held(mUp)) - static_cast<float>(held(mDown)));
  if (keys != Vec2(0)) keys = glm::normalize(keys);  // a diagonal is no faster
  Vec2 stick =
      shapeStick({input.gamepadAxis(GamepadAxis::LeftX), input.gamepadAxis(GamepadAxis::LeftY)},
                 mBindings.stickDeadZone);
  Vec2 move = keys + stick;
  float len = glm::length(move);
  // Keys and stick pushed the same way add up to as much as 2 and are cut back to 1, while a
  // half-pushed stick keeps its lower speed.
  if (len > 1) move /= len;
  // Suppressed movement stays zero until keys and stick are neutral in the same update, so input
  // held since before the suppression does not move the player.
  if (mMoveSuppressed) {
    if (keys == Vec2(0) && stick == Vec2(0))
      mMoveSuppressed = false;
    else
      move = Vec2(0);
  }
  mMove = move;

  Vec2 look(0);
  // The mouse delta is a distance already covered, so it is not multiplied by time; the stick
  // below gives a speed and is.
  if (input.pointerCaptured()) look += input.mouseDelta() * mBindings.mouseSensitivity;
  Vec2 right =
      shapeStick({input.gamepadAxis(GamepadAxis::RightX), input.gamepadAxis(GamepadAxis::RightY)},
                 mBindings.stickDeadZone);
  // Limits the turn after a long frame: a step of 2 seconds counts as 0.25, and a negative or
  // non-finite one as 0.
  float dt = std::isfinite(unscaledDt) ? std::clamp(unscaledDt, 0.0f, 0.25f) : 0.0f;
  look += right * (mBindings.stickLookSpeed * dt);
  if (mBindings.invertLookY) look.y = -look.y;
  mLook = look;
}

}  // namespace engine::ui
