// Names of keys, mouse buttons and gamepad controls as the settings file
// writes them: SDL's key names ("W", "Left Shift", "Escape", "Return"),
// "mouse:" and "pad:" with SDL's game-controller names ("pad:leftshoulder").
// Matching ignores case, spaces, underscores and dashes ("LeftShift" works).
#include <array>
#include <cctype>
#include <string>

#include "engine/ui/input_event.hpp"

namespace engine::ui {

namespace {

// Indexed by the numeric value of Key, so the order must follow the enum: Key::A is 1 and
// Key::Num0 is 27, where "0" stands. A key added to the enum needs its name at the same place.
// Leaving one out still compiles, but shifts the names after it and leaves the last entry empty.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown",    "A",        "B",         "C",         "D",          "E",           "F",
    "G",          "H",        "I",         "J",         "K",          "L",           "M",
    "N",          "O",        "P",         "Q",         "R",          "S",           "T",
    "U",          "V",        "W",         "X",         "Y",          "Z",           "0",
    "1",          "2",        "3",         "4",         "5",          "6",           "7",
    "8",          "9",        "Up",        "Down",      "Left",       "Right",       "Space",
    "Return",     "Escape",   "Tab",       "Backspace", "Left Shift", "Right Shift", "Left Ctrl",
    "Right Ctrl", "Left Alt", "Right Alt", "F1",        "F2",         "F3",          "F4",
    "F5",         "F6",       "F7",        "F8",        "F9",         "F10",         "F11",
    "F12"};

// The prefix is part of the name: "mouse:left" is the button, while a bare "left" is the arrow
// key. Order follows MouseButton.
constexpr std::array<std::string_view, static_cast<size_t>(MouseButton::Count)> kMouseNames = {
    "mouse:left", "mouse:right", "mouse:middle"};

// Order follows GamepadButton. The d-pad entries are spelled "dp", so "pad:dpup" matches and
// "pad:dpadup" does not.
constexpr std::array<std::string_view, static_cast<size_t>(GamepadButton::Count)> kPadButtonNames =
    {"pad:a",
     "pad:b",
     "pad:x",
     "pad:y",
     "pad:back",
     "pad:guide",
     "pad:start",
     "pad:leftstick",
     "pad:rightstick",
     "pad:leftshoulder",
     "pad:rightshoulder",
     "pad:dpup",
     "pad:dpdown",
     "pad:dpleft",
     "pad:dpright"};

// Axes share the "pad:" prefix with the buttons, but no name is in both tables, so a name fits a
// button or an axis, not both.
constexpr std::array<std::string_view, static_cast<size_t>(GamepadAxis::Count)> kPadAxisNames = {
    "pad:leftx", "pad:lefty", "pad:rightx", "pad:righty", "pad:lefttrigger", "pad:righttrigger"};

// "Left_Shift" and "left shift" both become "leftshift"; the colon of a prefix is kept.
std::string normalise(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == ' ' || ch == '_' || ch == '-') continue;
    // std::tolower() is undefined for negative values other than EOF, so a char with its high bit
    // set must pass through unsigned char first.
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  }
  return out;
}

// Scans from `first` and turns the matching index straight into the enum value, which is why the
// tables must keep enum order. Both sides are normalised, so table entries can keep their display
// spelling.
template <class E, size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view name,
                        size_t first = 0) {
  std::string want = normalise(name);
  for (size_t i = first; i < N; ++i)
    if (normalise(names[i]) == want) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

// The key must be below Key::Count, which is the table's size and not a valid index.
std::string_view keyName(Key k) { return kKeyNames[static_cast<size_t>(k)]; }

// Aliases are tried before the table. A name without a side, such as "shift", means the left key.
std::optional<Key> keyFromName(std::string_view name) {
  // Other spellings people write in settings files.
  std::string n = normalise(name);
  if (n == "esc") return Key::Escape;
  // The table spells this key "Return", so "enter" needs its own case; keyName() gives "Return"
  // whichever spelling was read.
  if (n == "enter") return Key::Enter;
  if (n == "shift") return Key::LeftShift;
  if (n == "ctrl" || n == "control" || n == "leftcontrol") return Key::LeftCtrl;
  if (n == "rightcontrol") return Key::RightCtrl;
  if (n == "alt") return Key::LeftAlt;
  // Starting at 1 skips the "Unknown" entry, so the text "unknown" yields nullopt and not
  // Key::Unknown.
  return lookup<Key>(kKeyNames, name, 1);
}

std::string_view mouseButtonName(MouseButton b) { return kMouseNames[static_cast<size_t>(b)]; }

// Expects the full name with its "mouse:" prefix; anything else gives nullopt.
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
