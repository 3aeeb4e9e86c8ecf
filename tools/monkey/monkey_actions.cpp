// The monkey's actions: what a restless player does, and how often. Add a
// row to drive a new kind of input; the weights are relative.
#include <array>

#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tools/monkey/monkey.hpp"

namespace tools {

using namespace engine;
using ui::InputEvent;

namespace {

// A finger down at `from`, along a straight line to `to` over `frames`, up.
void stroke(Monkey& m, Vec2 from, Vec2 to, int frames) {
  // A new id for each stroke keeps overlapping strokes apart, since a later one can start before
  // this finger is up.
  const int64_t id = m.newFinger();
  m.later(0, InputEvent::fingerDown(id, from));
  // Counting from 1 puts the last move exactly on `to`: with 4 frames t is 0.25, 0.5, 0.75, 1, and
  // the finger lifts in frame 5. `frames` must be at least 1, or no move is sent.
  for (int f = 1; f <= frames; ++f) {
    float t = static_cast<float>(f) / static_cast<float>(frames);
    m.later(f, InputEvent::fingerMove(id, from + (to - from) * t));
  }
  m.later(frames + 1, InputEvent::fingerUp(id, to));
}

void tapButton(Monkey& m, const Monkey::Look& look) {
  // With no buttons the index range below would be 0 to -1, so leave before drawing.
  if (look.buttons.empty()) return;
  ui::Button* b =
      look.buttons[static_cast<size_t>(m.between(0, static_cast<int>(look.buttons.size()) - 1))];
  const ui::Rect r = b->object().getComponent<ui::RectTransform>()->screenRect();
  // Somewhere on it, as a thumb lands: not always the centre.
  Vec2 at{m.uniform(r.min.x + r.width() * 0.2f, r.max.x - r.width() * 0.2f),
          m.uniform(r.min.y + r.height() * 0.2f, r.max.y - r.height() * 0.2f)};
  // Both ends are the same point, so the finger stays still and lifts 2 to 9 frames after it
  // lands.
  stroke(m, at, at, m.between(1, 8));
  m.countTapOn(b->object().name());
  m.rest(m.between(5, 40));
}

void tapAnywhere(Monkey& m, const Monkey::Look& look) {
  Vec2 at = m.anywhere(look);
  stroke(m, at, at, m.between(1, 6));
  m.rest(m.between(2, 20));
}

void drag(Monkey& m, const Monkey::Look& look) {
  // Mostly where the thumbs are (the joystick bottom-left, the look field right).
  Vec2 from = m.anywhere(look);
  // Two of the three values pick a thumb area; on 0 the start stays anywhere.
  if (m.between(0, 2) > 0) {
    bool left = m.between(0, 1) == 0;
    // On a 1280 wide screen the left thumb starts at x 64 to 384, the right at 704 to 1216.
    from = {look.size.x * (left ? m.uniform(0.05f, 0.3f) : m.uniform(0.55f, 0.95f)),
            look.size.y * m.uniform(0.08f, 0.5f)};
  }
  Vec2 to = from + Vec2{m.uniform(-300, 300), m.uniform(-250, 250)};
  // Keeps the end a unit inside the screen: from x 1200 a shift of 300 gives 1500, cut to 1279.
  to = glm::clamp(to, Vec2(1), look.size - Vec2(1));
  stroke(m, from, to, m.between(8, 120));
  m.rest(m.between(0, 30));
}

void key(Monkey& m, const Monkey::Look&) {
  using K = ui::Key;
  static constexpr std::array kKeys = {
      K::W,     K::A,     K::S,      K::D, K::W, K::Up,        K::Down, K::Left,      K::Right,
      K::Space, K::Enter, K::Escape, K::P, K::E, K::LeftShift, K::Tab,  K::Backspace, K::F};
  // W is in the list twice, so it comes up twice as often as any other key.
  K k = kKeys[static_cast<size_t>(m.between(0, static_cast<int>(kKeys.size()) - 1))];
  int hold = m.between(1, 90);
  m.later(0, InputEvent::keyEvent(k, true));
  m.later(hold, InputEvent::keyEvent(k, false));
  // The rest is never longer than the hold, so other input can come while the key is still down.
  m.rest(m.between(0, hold));
}

void pad(Monkey& m, const Monkey::Look&) {
  using B = ui::GamepadButton;
  using A = ui::GamepadAxis;
  if (m.between(0, 1) == 0) {
    static constexpr std::array kButtons = {
        B::A, B::B, B::X, B::Y, B::Start, B::Back, B::DpadUp, B::DpadDown, B::LeftShoulder};
    B b = kButtons[static_cast<size_t>(m.between(0, static_cast<int>(kButtons.size()) - 1))];
    int hold = m.between(1, 30);
    m.later(0, InputEvent::gamepadButtonEvent(b, true));
    m.later(hold, InputEvent::gamepadButtonEvent(b, false));
  } else {
    A a = static_cast<A>(m.between(0, static_cast<int>(A::Count) - 1));
    // Triggers run from 0 to 1, the other axes from -1 to 1.
    bool trigger = a == A::LeftTrigger || a == A::RightTrigger;
    int hold = m.between(10, 150);
    m.later(0, InputEvent::gamepadAxisEvent(a, trigger ? m.uniform(0, 1) : m.uniform(-1, 1)));
    // An axis has no release event, so a zero is sent to let it go.
    m.later(hold, InputEvent::gamepadAxisEvent(a, 0));
  }
  m.rest(m.between(0, 20));
}

void focus(Monkey& m, const Monkey::Look&) {
  // The player switches away and comes back.
  m.later(0, InputEvent::focus(false));
  m.later(m.between(5, 120), InputEvent::focus(true));
  // This can be shorter than the focus loss, up to 120 frames, so input may also arrive while
  // unfocused.
  m.rest(m.between(5, 30));
}

void wait(Monkey& m, const Monkey::Look&) { m.rest(m.between(10, 240)); }

}  // namespace

const std::vector<Monkey::Action>& Monkey::actions() {
  // The weights add up to 93, so a button tap is about 43% of the picks and a focus loss about 1%.
  static const std::vector<Action> table = {
      {"tap a button", 40, tapButton},
      {"tap anywhere", 8, tapAnywhere},
      {"drag", 16, drag},
      {"key", 12, key},
      {"pad", 8, pad},
      {"focus", 1, focus},
      {"wait", 8, wait},
  };
  return table;
}

}  // namespace tools
