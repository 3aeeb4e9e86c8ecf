// Platform input as plain events: what the SDL glue (engine/app/sdl_input.cpp)
// and the tests post to the Input service, and the key, mouse-button and
// gamepad names the bindings use. No library type appears here.
//
// Coordinates are screen pixels with the origin at the bottom-left corner and
// y up, the convention every touch and mouse position of the game uses.
//
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine::ui {

// Keyboard keys by their place on a US layout (WASD stays WASD on AZERTY).
// clang-format off
enum class Key : uint8_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Up, Down, Left, Right,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

enum class MouseButton : uint8_t { Left, Right, Middle, Count };

// Gamepad axes: sticks in [-1, 1] with +y up (pushed away from the player),
// triggers in [0, 1].
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class GamepadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// clang-format on

// Names as the settings file writes them: SDL's key names ("W", "Space",
// "Left Shift", "Up"), "mouse:left", and "pad:" with SDL's game-controller
// names ("pad:a", "pad:start", "pad:leftshoulder", "pad:leftx"). Case,
// spaces, underscores and dashes do not matter.
std::string_view keyName(Key k);
std::optional<Key> keyFromName(std::string_view name);  // case-insensitive
std::string_view mouseButtonName(MouseButton b);
std::optional<MouseButton> mouseButtonFromName(std::string_view name);
std::string_view gamepadButtonName(GamepadButton b);
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::string_view gamepadAxisName(GamepadAxis a);
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);

struct InputEvent {
  enum class Type : uint8_t {
    FingerDown,        // id: the platform's finger id (any value); position
    FingerMove,        // id, position
    FingerUp,          // id, position (a NaN position still lifts it, as a cancel)
    MouseMove,         // position; delta: relative motion (counts while captured)
    MouseButton,       // button, down, position
    MouseWheel,        // delta: wheel steps (+y away from the player)
    Key,               // key, down, repeat
    GamepadAxis,       // axis, value
    GamepadButton,     // gamepadButton, down
    GamepadConnected,  // down: connected (true) or removed (false)
    Focus,             // down: focus gained (true) or lost (false)
    Resize,            // position: the new drawable size in pixels (x, y)
  };

  Type type = Type::MouseMove;
  int64_t id = 0;
  Vec2 position{0};
  Vec2 delta{0};
  float value = 0;
  bool down = false;
  bool repeat = false;
  Key key = Key::Unknown;
  MouseButton button = MouseButton::Left;
  GamepadAxis axis = GamepadAxis::LeftX;
  GamepadButton gamepadButton = GamepadButton::A;

  static InputEvent fingerDown(int64_t id, Vec2 p) { return finger(Type::FingerDown, id, p); }
  static InputEvent fingerMove(int64_t id, Vec2 p) { return finger(Type::FingerMove, id, p); }
  static InputEvent fingerUp(int64_t id, Vec2 p) { return finger(Type::FingerUp, id, p); }
  static InputEvent mouseMove(Vec2 p, Vec2 relative = Vec2(0)) {
    InputEvent e;
    e.type = Type::MouseMove;
    e.position = p;
    e.delta = relative;
    return e;
  }
  static InputEvent mouseButton(MouseButton b, bool down, Vec2 p) {
    InputEvent e;
    e.type = Type::MouseButton;
    e.button = b;
    e.down = down;
    e.position = p;
    return e;
  }
  static InputEvent keyEvent(Key k, bool down, bool repeat = false) {
    InputEvent e;
    e.type = Type::Key;
    e.key = k;
    e.down = down;
    e.repeat = repeat;
    return e;
  }
  static InputEvent gamepadAxisEvent(GamepadAxis a, float v) {
    InputEvent e;
    e.type = Type::GamepadAxis;
    e.axis = a;
    e.value = v;
    return e;
  }
  static InputEvent gamepadButtonEvent(GamepadButton b, bool down) {
    InputEvent e;
    e.type = Type::GamepadButton;
    e.gamepadButton = b;
    e.down = down;
    return e;
  }
  static InputEvent focus(bool gained) {
    InputEvent e;
    e.type = Type::Focus;
    e.down = gained;
    return e;
  }
  static InputEvent resize(int width, int height) {
    InputEvent e;
    e.type = Type::Resize;
    e.position = Vec2(static_cast<float>(width), static_cast<float>(height));
    return e;
  }

 private:
  static InputEvent finger(Type t, int64_t id, Vec2 p) {
    InputEvent e;
    e.type = t;
    e.id = id;
    e.position = p;
    return e;
  }
};

}  // namespace engine::ui
