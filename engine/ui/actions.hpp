// The action layer: keyboard, mouse and gamepad mapped onto what the game
// asks for — a move vector, a look delta and named buttons ("sprint",
// "interact", "drop", "hide", "pause", ...). Bindings are data:
// defaultBindings() is the built-in set (the same as the shipped
// assets/config/grinhouse.toml), and ui/input_config.hpp lays the settings
// files' [input] table over it.
//
// The Input service owns one Actions and updates it once per frame, after the
// frame's events (frame step 1). Threading: main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/input_event.hpp"

namespace engine::ui {

class Input;

// One control that can drive a named button.
struct Control {
  enum class Kind : uint8_t { Key, Mouse, Pad };
  Kind kind = Kind::Key;
  Key key = Key::Unknown;
  MouseButton mouse = MouseButton::Left;  // counts only while the pointer is captured
  GamepadButton pad = GamepadButton::A;

  static Control ofKey(Key k) { return {Kind::Key, k, {}, {}}; }
  static Control ofMouse(MouseButton b) { return {Kind::Mouse, Key::Unknown, b, {}}; }
  static Control ofPad(GamepadButton b) { return {Kind::Pad, Key::Unknown, {}, b}; }
  // "W", "Left Shift", "mouse:left", "pad:a"; nullopt for an unknown name.
  static std::optional<Control> parse(std::string_view name);
  std::string name() const;
  friend bool operator==(const Control&, const Control&) = default;
};

struct ActionBinding {
  std::string action;
  std::vector<Control> controls;
};

struct Bindings {
  // Named buttons. "move_forward", "move_back", "move_left" and "move_right"
  // also feed the move vector; every other name is a plain button.
  std::vector<ActionBinding> actions;
  float stickDeadZone = 0.15f;    // radial, of the stick's full throw
  float mouseSensitivity = 1.0f;  // look pixels per mouse pixel while captured
  float stickLookSpeed = 900.0f;  // look pixels per second at full right-stick throw
  bool invertLookY = false;

  const ActionBinding* find(std::string_view action) const;
  ActionBinding& get(std::string_view action);  // adds an empty binding when absent
};

// The built-in set: WASD and arrows move, Shift sprints, E, Space and the
// captured left mouse button interact, Q and Ctrl drop, F hides, Escape and P
// pause; the left stick moves, the right stick looks, A interacts, B drops,
// X hides, the left shoulder sprints, Start pauses.
Bindings defaultBindings();

// Lays a table from a settings file over `base`: each entry names an action
// and its controls ("sprint" = ["Left Shift", "pad:leftshoulder"]) and
// replaces that action's controls. Unknown names are skipped with one warning
// naming `source` (a file and line), the action and what was expected.
void applyBindings(Bindings& base,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& table,
                   std::string_view source);

class Actions {
 public:
  static constexpr int kNone = -1;

  explicit Actions(Bindings bindings = defaultBindings());

  // This frame's values -------------------------------------------------------
  // Keyboard and left stick, length at most 1, +x right, +y forward.
  Vec2 move() const { return mMove; }
  // Look delta of this frame in screen pixels (+x right, +y up, the sense of a
  // finger's drag): captured mouse motion plus the right stick.
  Vec2 look() const { return mLook; }
  bool held(std::string_view action) const { return held(id(action)); }
  bool pressed(std::string_view action) const { return pressed(id(action)); }  // went down
  bool released(std::string_view action) const { return released(id(action)); }

  // By index, for callers that read every frame.
  int id(std::string_view action) const;
  bool held(int id) const;
  bool pressed(int id) const;
  bool released(int id) const;

  // Keys or a stick held when the controls are reset (pause, hiding, focus)
  // stop moving the player until they are let go.
  void suppressMoveUntilReleased() { mMoveSuppressed = true; }

  const Bindings& bindings() const { return mBindings; }
  void setBindings(Bindings b);

  // Input side: reads the frame's devices.
  void update(const Input& input, float unscaledDt);

 private:
  struct State {
    bool held = false, pressed = false, released = false;
  };
  bool controlHeld(const Control& c, const Input& input) const;
  bool controlWentDown(const Control& c, const Input& input) const;  // this frame

  Bindings mBindings;
  std::vector<State> mStates;  // by index in mBindings.actions
  int mUp = kNone, mDown = kNone, mLeft = kNone, mRight = kNone;
  Vec2 mMove{0}, mLook{0};
  bool mMoveSuppressed = false;
};

}  // namespace engine::ui
