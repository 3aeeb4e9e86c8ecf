/*
 * Translates SDL events into ui::InputEvent and posts them to a ui::Input. attach() starts the
 * controller subsystem, opens the pads already plugged in, registers State::handle as the
 * platform's event sink and gives the input its first screen size and dpi. From then on handle()
 * does the translating, with positions in drawable pixels and y up, while endFrame() carries the
 * other direction: it makes SDL's relative mouse mode follow the input's wish to capture the
 * pointer. The destructor undoes all of this, sink first.
 */
#include "engine/app/sdl_input.hpp"

#include <SDL.h>

#include <unordered_map>

#include "engine/app/platform_sdl.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/input.hpp"

namespace engine {

namespace {

using ui::GamepadAxis;
using ui::GamepadButton;
using ui::InputEvent;
using ui::Key;

// Scancodes name the physical key, not the letter printed on it, so bindings keep their place on
// other keyboard layouts. The three range cases need Key to list A-Z, Num1-Num9 and F1-F12 without
// gaps, in SDL's order: SDL_SCANCODE_C is A + 2 and becomes Key::A + 2.
Key keyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL places 0 after 9, outside the range from 1 to 9 above, so it needs its own case.
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

// Buttons without a counterpart give nullopt, and handle() then posts nothing.
std::optional<GamepadButton> padButtonOf(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return std::nullopt;
  }
}

std::optional<GamepadAxis> padAxisOf(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

}  // namespace

struct SdlInput::State {
  // Shared: the sink is removed from, and SDL's subsystems closed on, a
  // platform that is still there however the owners are torn down.
  std::shared_ptr<Platform> owner;
  // Bound to *owner in the constructor, so owner must stay declared before it: members are
  // initialised in declaration order.
  Platform& platform;
  ui::Input& input;
  int sink = 0;
  // True only once SDL_InitSubSystem succeeded, so the destructor quits just what was started.
  bool padSystem = false;
  // The mouse mode SDL last accepted, which can differ from what the input asks for until
  // endFrame() runs.
  bool relative = false;
  // Keyed by instance id, which stays with a pad while it is connected; device indices shift as
  // pads come and go.
  std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;

  State(std::shared_ptr<Platform> p, ui::Input& in)
      : owner(std::move(p)), platform(*owner), input(in) {}

  Vec2 drawable() const {
    glm::ivec2 d = platform.drawableSize();
    return {static_cast<float>(d.x), static_cast<float>(d.y)};
  }
  // Window coordinates (y down) to drawable pixels (y up).
  Vec2 fromWindow(float x, float y) const {
    // With a pixel ratio of 2 and a drawable 1440 high, window point (100, 50) becomes (200, 1440
    // - 100) = (200, 1340).
    float r = platform.pixelRatio();
    return {x * r, drawable().y - y * r};
  }

  void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
      warnf("Game controller {} cannot be opened: {}", deviceIndex, SDL_GetError());
      return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL also announces pads that attach() has already opened. Opening one again only raises
    // SDL's reference count, so this close gives back the extra reference and the pad stays open.
    if (pads.count(id)) {
      SDL_GameControllerClose(c);
      return;
    }
    pads[id] = c;
    logf("Game controller: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
    InputEvent e;
    e.type = InputEvent::Type::GamepadConnected;
    e.down = true;
    input.post(e);
  }

  void closePad(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    SDL_GameControllerClose(it->second);
    pads.erase(it);
    InputEvent e;
    e.type = InputEvent::Type::GamepadConnected;
    // Tells whether any pad is left, not that one went: unplugging one of two posts true,
    // unplugging the last posts false.
    e.down = !pads.empty();
    input.post(e);
  }

  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Fingers of every touch device share one id space here.
        int64_t id = static_cast<int64_t>(ev.tfinger.touchId) * 1000003 + ev.tfinger.fingerId;
        Vec2 size = drawable();
        // SDL gives finger positions as fractions of the window with y down: y = 0.25 on a
        // drawable 1080 high becomes 0.75 * 1080 = 810.
        Vec2 p{ev.tfinger.x * size.x, (1 - ev.tfinger.y) * size.y};
        if (ev.type == SDL_FINGERDOWN)
          input.post(InputEvent::fingerDown(id, p));
        else if (ev.type == SDL_FINGERMOTION)
          input.post(InputEvent::fingerMove(id, p));
        else
          input.post(InputEvent::fingerUp(id, p));
        break;
      }
      case SDL_MOUSEMOTION: {
        // Mouse events SDL makes from touches are dropped here and in the two mouse cases below,
        // since the finger events already report them.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        float r = platform.pixelRatio();
        // The movement is a difference, so it is scaled and its y negated but not offset by the
        // height: 3 down at a ratio of 2 becomes -6.
        input.post(InputEvent::mouseMove(
            fromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)),
            {ev.motion.xrel * r, -ev.motion.yrel * r}));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        ui::MouseButton b;
        if (ev.button.button == SDL_BUTTON_LEFT)
          b = ui::MouseButton::Left;
        else if (ev.button.button == SDL_BUTTON_RIGHT)
          b = ui::MouseButton::Right;
        else if (ev.button.button == SDL_BUTTON_MIDDLE)
          b = ui::MouseButton::Middle;
        else
          break;
        input.post(InputEvent::mouseButton(
            b, ev.type == SDL_MOUSEBUTTONDOWN,
            fromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y))));
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped direction means the system has reversed the wheel values; multiplying by -1
        // turns them back.
        float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        InputEvent e;
        e.type = InputEvent::Type::MouseWheel;
        e.delta = Vec2(static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)) * flip;
        input.post(e);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Key k = keyOf(ev.key.keysym.scancode);
        if (k != Key::Unknown)
          input.post(InputEvent::keyEvent(k, ev.type == SDL_KEYDOWN, ev.key.repeat != 0));
        break;
      }
      // The same field means two things: a device index when a pad is added, an instance id when
      // it is removed. That is why openPad() looks up the id and closePad() takes it directly.
      case SDL_CONTROLLERDEVICEADDED: openPad(ev.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closePad(ev.cdevice.which); break;
      case SDL_CONTROLLERAXISMOTION:
        if (auto a = padAxisOf(ev.caxis.axis)) {
          // Scales the 16-bit value so that 32767 becomes 1. Triggers run from 0 to 1 and keep
          // their sign.
          float v = ev.caxis.value / 32767.0f;
          // SDL's stick y grows downwards; ours grows away from the player.
          if (*a == GamepadAxis::LeftY || *a == GamepadAxis::RightY) v = -v;
          input.post(InputEvent::gamepadAxisEvent(*a, v));
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = padButtonOf(ev.cbutton.button))
          input.post(InputEvent::gamepadButtonEvent(*b, ev.type == SDL_CONTROLLERBUTTONDOWN));
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: input.post(InputEvent::focus(false)); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: input.post(InputEvent::focus(true)); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Asks the platform for the size because the event carries window units, not pixels.
            // An empty size is not posted.
            glm::ivec2 d = platform.drawableSize();
            if (d.x > 0 && d.y > 0) input.post(InputEvent::resize(d.x, d.y));
            break;
          }
          default: break;
        }
        break;
      default: break;
    }
  }
};

std::shared_ptr<SdlInput> SdlInput::attach(std::shared_ptr<Platform> owner, ui::Input& input) {
  // Taken before owner is moved into State, which then keeps the platform alive.
  Platform& platform = *owner;
  // A finger is a finger: no mouse events made from touches, nor the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  auto state = std::make_unique<State>(std::move(owner), input);
  int pads = 0;
  {
    LibraryOutputToLog quiet("SDL");  // udev and joystick drivers say what they lack
    pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  if (pads == 0) {
    state->padSystem = true;
    // These pads are posted as connected before the sink exists, so they do not depend on an event
    // arriving later.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) state->openPad(i);
  } else {
    warnf("Game controllers unavailable ({}); keyboard, mouse and touch still work",
          SDL_GetError());
  }
  // Moving the unique_ptr below leaves State at the same address, so the sink may keep this raw
  // pointer until the destructor removes it.
  State* s = state.get();
  s->sink = platform.addEventSink([s](const SDL_Event& e) { s->handle(e); });
  std::shared_ptr<SdlInput> glue(new SdlInput(std::move(state)));
  ui::Screen screen = input.screen();
  glm::ivec2 d = platform.drawableSize();
  // Without a usable drawable size the input keeps the width and height it had; the dpi is set
  // either way.
  if (d.x > 0 && d.y > 0) {
    screen.width = d.x;
    screen.height = d.y;
  }
  screen.dpi = glue->displayDpi();
  input.setScreen(screen);
  return glue;
}

SdlInput::SdlInput(std::unique_ptr<State> state) : mState(std::move(state)) {}

// The sink goes first so that no event reaches a State being torn down, and the controllers are
// closed before their subsystem quits. The platform reference is released after this body, when
// mState is destroyed.
SdlInput::~SdlInput() {
  mState->platform.removeEventSink(mState->sink);
  if (mState->relative) SDL_SetRelativeMouseMode(SDL_FALSE);
  for (auto& [id, c] : mState->pads) SDL_GameControllerClose(c);
  if (mState->padSystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::endFrame(Runtime&) {
  bool want = mState->input.pointerCaptured();
  if (want == mState->relative) return;
  if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0) {
    warnf("Mouse look: the pointer cannot be captured ({})", SDL_GetError());
    // Withdraws the request, so a refused capture is not tried and logged again every frame.
    mState->input.setPointerCaptured(false);
    return;
  }
  mState->relative = want;
}

// Falls back to 96 when the window's display is unknown, or SDL reports no dpi or one that is not
// positive.
float SdlInput::displayDpi() const {
  int display = SDL_GetWindowDisplayIndex(mState->platform.window());
  float ddpi = 0;
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    return ddpi;
  return 96;
}

}  // namespace engine
