// Names of keys, mouse buttons and gamepad controls as the bindings write them.
#include <array>
#include <cctype>

#include "engine/ui/input_event.hpp"

namespace engine::ui {

namespace {

constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown",    "A",         "B",        "C",         "D",       "E",        "F",
    "G",          "H",         "I",        "J",         "K",       "L",        "M",
    "N",          "O",         "P",        "Q",         "R",       "S",        "T",
    "U",          "V",         "W",        "X",         "Y",       "Z",        "0",
    "1",          "2",         "3",        "4",         "5",       "6",        "7",
    "8",          "9",         "Up",       "Down",      "Left",    "Right",    "Space",
    "Enter",      "Escape",    "Tab",      "Backspace", "LeftShift", "RightShift", "LeftCtrl",
    "RightCtrl",  "LeftAlt",   "RightAlt", "F1",        "F2",      "F3",       "F4",
    "F5",         "F6",        "F7",       "F8",        "F9",      "F10",      "F11",
    "F12"};

constexpr std::array<std::string_view, static_cast<size_t>(MouseButton::Count)> kMouseNames = {
    "MouseLeft", "MouseRight", "MouseMiddle"};

constexpr std::array<std::string_view, static_cast<size_t>(GamepadButton::Count)> kPadButtonNames =
    {"PadA",         "PadB",          "PadX",      "PadY",         "PadBack",
     "PadGuide",     "PadStart",      "PadLeftStick", "PadRightStick", "PadLeftShoulder",
     "PadRightShoulder", "PadDpadUp", "PadDpadDown", "PadDpadLeft", "PadDpadRight"};

constexpr std::array<std::string_view, static_cast<size_t>(GamepadAxis::Count)> kPadAxisNames = {
    "PadLeftX", "PadLeftY", "PadRightX", "PadRightY", "PadLeftTrigger", "PadRightTrigger"};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

template <class E, size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view name,
                        size_t first = 0) {
  for (size_t i = first; i < N; ++i)
    if (equalsNoCase(names[i], name)) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

std::string_view keyName(Key k) { return kKeyNames[static_cast<size_t>(k)]; }

std::optional<Key> keyFromName(std::string_view name) {
  // A few spellings people write in config files.
  if (equalsNoCase(name, "Esc")) return Key::Escape;
  if (equalsNoCase(name, "Return")) return Key::Enter;
  if (equalsNoCase(name, "Shift")) return Key::LeftShift;
  if (equalsNoCase(name, "Ctrl") || equalsNoCase(name, "Control")) return Key::LeftCtrl;
  if (equalsNoCase(name, "Alt")) return Key::LeftAlt;
  return lookup<Key>(kKeyNames, name, 1);
}

std::string_view mouseButtonName(MouseButton b) { return kMouseNames[static_cast<size_t>(b)]; }

std::optional<MouseButton> mouseButtonFromName(std::string_view name) {
  return lookup<MouseButton>(kMouseNames, name);
}

std::string_view gamepadButtonName(GamepadButton b) {
  return kPadButtonNames[static_cast<size_t>(b)];
}

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
  return lookup<GamepadButton>(kPadButtonNames, name);
}

std::string_view gamepadAxisName(GamepadAxis a) { return kPadAxisNames[static_cast<size_t>(a)]; }

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
  return lookup<GamepadAxis>(kPadAxisNames, name);
}

}  // namespace engine::ui
