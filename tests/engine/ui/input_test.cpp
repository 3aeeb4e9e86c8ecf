// The input state the game reads (touches, mouse, keys, gamepad, device) and
// the action layer over it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

using Fixture = uitest::UiFixture;

// Keeps the order in which Input lists the touches, so an ElementsAre on the result checks the
// sorting as well as the ids.
std::vector<int> fingerIds(const Input& in) {
  std::vector<int> ids;
  for (int i = 0; i < in.touchCount(); ++i) ids.push_back(in.touch(i).fingerId);
  return ids;
}

TEST(Touches, FingerIdsAreTheLowestFreeAndTouchesAreListedById) {
  // The numbers given to down and up are the platform's ids, which may be large and sparse. Input
  // maps them to small finger ids: 9001, 9002 and 9003 become 0, 1 and 2.
  Fixture f;
  f.down(9001, 100, 100);
  f.down(9002, 200, 100);
  f.down(9003, 300, 100);
  f.frame();
  EXPECT_THAT(fingerIds(f.input()), testing::ElementsAre(0, 1, 2));
  f.up(9002, 200, 100);
  // Two frames are needed here: the first still lists the lifted touch with phase Ended, the
  // second drops it from the list.
  f.frame();
  f.frame();
  EXPECT_THAT(fingerIds(f.input()), testing::ElementsAre(0, 2));
  f.down(9004, 400, 100);
  f.frame();
  EXPECT_THAT(fingerIds(f.input()), testing::ElementsAre(0, 1, 2));
  // touch() takes a place in the list while findTouch() takes a finger id. The two agree here
  // because ids 0, 1 and 2 are all in use; with the list at 0, 2 the touch at place 1 would have
  // been id 2.
  EXPECT_EQ(f.input().touch(1).position, Vec2(400, 100)) << "the new finger took id 1";
  EXPECT_EQ(f.input().findTouch(2)->position, Vec2(300, 100));
}

TEST(Touches, PhasesRunBeganStationaryMovedEndedAndTheEndedTouchStaysOneFrame) {
  Fixture f;
  f.down(1, 100, 100);
  f.frame();
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Began);
  f.frame();
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Stationary);
  f.move(1, 110, 90);
  f.frame();
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Moved);
  // The delta is the new position less the old one, with its sign kept: 110 - 100 = 10 and 90 -
  // 100 = -10.
  EXPECT_EQ(f.input().touch(0).deltaPosition, Vec2(10, -10));
  f.up(1, 115, 90);
  f.frame();
  ASSERT_EQ(f.input().touchCount(), 1);
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Ended);
  // The place of the lift counts as a last movement: from (110,90) to (115,90) is (5,0), reported
  // with the Ended phase and not as a separate Moved frame.
  EXPECT_EQ(f.input().touch(0).deltaPosition, Vec2(5, 0));
  // An ended touch is still counted by touchCount() but no longer by fingersDown(), so code that
  // asks whether a finger rests on the screen must use the latter.
  EXPECT_EQ(f.input().fingersDown(), 0);
  f.frame();
  EXPECT_EQ(f.input().touchCount(), 0);
}

TEST(Touches, FirstRealTouchSwitchesADesktopToTheTouchLayout) {
  Fixture f;
  LogCapture logs;
  EXPECT_EQ(f.input().deviceKind(), DeviceKind::Desktop);
  EXPECT_FALSE(f.input().touchControlsShown());
  // A mouse press also shows up as a touch while the pointer is free, so the switch of layout has
  // to depend on where the touch came from and not on a touch being there.
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {10, 10}));
  f.frame();
  EXPECT_EQ(f.input().deviceKind(), DeviceKind::Desktop) << "the mouse is no touch screen";
  f.down(1, 100, 100);
  f.frame();
  EXPECT_TRUE(f.input().handheld());
  EXPECT_TRUE(f.input().touchControlsShown());
  EXPECT_TRUE(logs.containsSubstring("switching to the touch layout"));
  // The setting overrides what is shown even though the device has already been switched to
  // handheld by the finger.
  f.input().setTouchControls(TouchControls::Never);
  EXPECT_FALSE(f.input().touchControlsShown()) << "the player's choice wins";
}

TEST(Mouse, LeftButtonIsAFingerWhileThePointerIsFree) {
  Fixture f;
  auto& button = f.widget<Button>("B", {0, 0}, {200, 200});
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {50, 50}));
  // Press and move fall into the same frame, and the touch still reports the distance from where
  // it went down: (60,55) - (50,50) = (10,5).
  f.input().post(InputEvent::mouseMove({60, 55}));
  f.frame();
  ASSERT_EQ(f.input().touchCount(), 1);
  EXPECT_TRUE(f.input().touch(0).fromMouse);
  EXPECT_EQ(f.input().touch(0).fingerId, 0);
  EXPECT_EQ(f.input().touch(0).deltaPosition, Vec2(10, 5));
  EXPECT_EQ(f.input().mousePosition(), Vec2(60, 55));
  EXPECT_TRUE(f.input().mouseButtonDown(MouseButton::Left));
  // The release lies inside the 200x200 button that took the press, which makes it a click.
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {60, 55}));
  f.frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(f.input().actions().pressed("interact")) << "a free mouse is no game button";
}

TEST(Mouse, ClickOnNoWidgetCapturesForMouseLookAndEscapeReleases) {
  Fixture f;
  auto& button = f.widget<Button>("B", {0, 0}, {200, 200});
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  // A press can capture the pointer once mouse look is allowed; where the press lands then decides
  // between a click and a capture.
  f.input().setMouseLookAllowed(true);
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {50, 50}));
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {50, 50}));
  f.frame();
  EXPECT_EQ(clicks, 1) << "a click on a widget stays a click";
  EXPECT_FALSE(f.input().pointerCaptured());

  // (900,500) lies outside the button, which ends at (200,200), so the press finds no widget and
  // captures the pointer.
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {900, 500}));
  f.frame();
  EXPECT_TRUE(f.input().pointerCaptured());
  EXPECT_FALSE(f.input().actions().pressed("interact")) << "the capturing click does nothing else";
  // The capturing press has to be let go first, or the press further down would not be a new one
  // and could not fire "interact".
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {900, 500}));
  f.input().post(InputEvent::mouseMove({900, 500}, {12, -4}));
  f.frame();
  EXPECT_EQ(f.input().touchCount(), 0) << "a captured mouse is no finger";
  // The position stays at (900,500) and look still changes: it is fed by the event's second
  // argument, the relative motion, since a captured pointer has no useful position.
  EXPECT_EQ(f.input().actions().look(), Vec2(12, -4));  // sensitivity 1
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {900, 500}));
  f.frame();
  EXPECT_TRUE(f.input().actions().pressed("interact"));

  f.input().post(InputEvent::keyEvent(Key::Escape, true));
  f.frame();
  EXPECT_FALSE(f.input().pointerCaptured());
  EXPECT_TRUE(f.input().actions().pressed("pause"));
  // Look holds one frame's motion, so it is back at zero in a frame without mouse movement.
  EXPECT_EQ(f.input().actions().look(), Vec2(0));
}

// The game's look area covers most of the screen: for the mouse it is the
// view, so a click there captures as well. A button on top of it stays a
// button, and with the touch layout shown the mouse drags the area instead.
TEST(Mouse, ClickOnALookAreaCapturesButNotOnAButtonOverIt) {
  // The area spans (640,0)-(1920,900) and the button (1500,100)-(1700,300), so the point
  // (1550,150) is inside both and the button, being on top, must win. The point (1000,500) is
  // inside the area alone.
  Fixture f;
  auto& area = f.widget<uitest::TouchArea>("Look", {640, 0}, {1280, 900});
  // This flag marks the area as the view. It makes a mouse press on it capture the pointer where
  // another widget would receive the press.
  area.viewArea = true;
  auto& button = f.widget<Button>("Hand", {1500, 100}, {200, 200});
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  f.input().setMouseLookAllowed(true);
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {1550, 150}));
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {1550, 150}));
  f.frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(f.input().pointerCaptured());

  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {1000, 500}));
  f.frame();
  EXPECT_TRUE(f.input().pointerCaptured());
  EXPECT_TRUE(area.heard.empty()) << "the capturing click reaches no widget";
  // Escape comes before the release, so the button goes up with the pointer already free. The area
  // must not hear that release either: its log at the end of the test holds nothing but the later
  // press.
  f.input().post(InputEvent::keyEvent(Key::Escape, true));
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {1000, 500}));
  f.frame();

  // With the touch layout forced on, the same press at the same place acts as finger 0 and is
  // handed to the area.
  f.input().forceHandheld(true);
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {1000, 500}));
  f.frame();
  EXPECT_FALSE(f.input().pointerCaptured());
  EXPECT_THAT(area.log(), testing::ElementsAre("down0"));
}

TEST(Actions, ButtonsReportPressedHeldAndReleasedOnce) {
  Fixture f;
  // The reference is taken once and read again after each frame, so it follows the live state and
  // is no snapshot.
  const Actions& a = f.input().actions();
  f.input().post(InputEvent::keyEvent(Key::LeftShift, true));
  f.frame();
  EXPECT_TRUE(a.pressed("sprint"));
  EXPECT_TRUE(a.held("sprint"));
  f.input().post(InputEvent::gamepadButtonEvent(GamepadButton::LeftShoulder, true));
  // Sprint is bound to both Left Shift and the left shoulder button. The auto-repeat of a key
  // already down must not count as a press either.
  f.input().post(InputEvent::keyEvent(Key::LeftShift, true, /*repeat=*/true));
  f.frame();
  EXPECT_FALSE(a.pressed("sprint")) << "a second control on a held action is no new press";
  // One of the two controls goes up while the other is still down. The action stays held until the
  // last one is let go, and that is when released() fires.
  f.input().post(InputEvent::keyEvent(Key::LeftShift, false));
  f.frame();
  EXPECT_TRUE(a.held("sprint"));
  f.input().post(InputEvent::gamepadButtonEvent(GamepadButton::LeftShoulder, false));
  f.frame();
  EXPECT_TRUE(a.released("sprint"));
  EXPECT_FALSE(a.held("sprint"));
  // An unknown action name reads as not held, so asking for it is no error.
  EXPECT_FALSE(a.held("no such action"));
}

// Both events reach Input before a single frame. The edges are recorded separately from the held
// state, so pressed and released are both true while held is false; code that polls held() alone
// would miss such a tap.
TEST(Actions, ATapShorterThanAFramePressesAndReleasesOnce) {
  Fixture f;
  const Actions& a = f.input().actions();
  f.input().post(InputEvent::keyEvent(Key::Escape, true));
  f.input().post(InputEvent::keyEvent(Key::Escape, false));
  f.frame();
  EXPECT_TRUE(a.pressed("pause"));
  EXPECT_TRUE(a.released("pause"));
  EXPECT_FALSE(a.held("pause"));
  f.frame();
  EXPECT_FALSE(a.pressed("pause")) << "one tap, one press";
  EXPECT_FALSE(a.released("pause"));
}

TEST(Actions, FocusLossReleasesHeldButtons) {
  Fixture f;
  f.input().post(InputEvent::keyEvent(Key::E, true));
  f.frame();
  // The key is never released by an event here. Losing focus has to release it, since the key-up
  // may go to another window and the action would otherwise stay held.
  f.t.rt.setFocus(false);
  f.frame();
  EXPECT_TRUE(f.input().actions().released("interact"));
  f.input().post(InputEvent::keyEvent(Key::E, true));
  f.frame();
  EXPECT_FALSE(f.input().actions().held("interact")) << "presses without focus are ignored";
}

// One row of the table below: the raw stick position and the move vector it must give.
struct StickCase {
  const char* name;
  Vec2 stick;
  Vec2 move;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the struct would appear as a dump of its bytes.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class GamepadMove : public testing::TestWithParam<StickCase> {};

// Dead zone 0.15 (radial), the rest rescaled: |v| -> (|v| - 0.15) / 0.85.
TEST_P(GamepadMove, LeftStickFeedsTheMoveVector) {
  Fixture f;
  // The two axes arrive as separate events. Both are posted before the frame because a radial dead
  // zone needs the length of the whole vector, not one axis at a time.
  f.input().post(InputEvent::gamepadAxisEvent(GamepadAxis::LeftX, GetParam().stick.x));
  f.input().post(InputEvent::gamepadAxisEvent(GamepadAxis::LeftY, GetParam().stick.y));
  f.frame();
  EXPECT_NEAR(f.input().actions().move().x, GetParam().move.x, 1e-5f);
  EXPECT_NEAR(f.input().actions().move().y, GetParam().move.y, 1e-5f);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GamepadMove,
    testing::Values(StickCase{"Resting", {0.1f, -0.1f}, {0, 0}},          // |v| 0.141
                    StickCase{"HalfForward", {0, 0.6f}, {0, 0.529412f}},  // (0.6-0.15)/0.85
                    StickCase{"FullRight", {1, 0}, {1, 0}},
                    // |v| 1.414 -> 1 along 45 deg after the length clamp.
                    StickCase{"CornerClamped", {1, 1}, {0.707107f, 0.707107f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mouse look is a distance already covered, but a held stick gives a rate, so its look is
// multiplied by the length of the frame.
TEST(Actions, RightStickLooksAtItsSpeedPerSecond) {
  Fixture f;
  f.input().post(InputEvent::gamepadAxisEvent(GamepadAxis::RightX, 1));
  f.frame();
  // 900 px/s at full throw, one 1/60 s frame: 15 px.
  EXPECT_NEAR(f.input().actions().look().x, 15.0f, 1e-3f);
}

TEST(Bindings, TableFromTheSettingsFileReplacesAnActionsControls) {
  Bindings b = defaultBindings();
  LogCapture logs;
  // The new list replaces the old controls and is not added to them, and an unknown name drops out
  // without spoiling its neighbours. The second string is the place that opens the log message.
  applyBindings(b, {{"sprint", {"Left Alt", "pad:x", "Hyperdrive"}}, {"crouch", {"C"}}},
                "grinhouse.toml:31");
  EXPECT_EQ(b.find("sprint")->controls,
            (std::vector<Control>{Control::ofKey(Key::LeftAlt), Control::ofPad(GamepadButton::X)}));
  EXPECT_EQ(b.find("crouch")->controls, (std::vector<Control>{Control::ofKey(Key::C)}));
  EXPECT_TRUE(logs.containsSubstring(
      "grinhouse.toml:31: input.bindings.sprint: \"Hyperdrive\" skipped (expected a key"));
  // Actions runs here without the fixture: apply() changes the state in Input, and update() then
  // compares that state with what it saw before. Each update therefore counts as one frame.
  Actions a(b);
  Input in;
  std::vector<PointerChange> none;
  in.apply(InputEvent::keyEvent(Key::LeftAlt, true), none);
  a.update(in, 1.0f / 60);
  EXPECT_TRUE(a.pressed("sprint"));
  in.apply(InputEvent::keyEvent(Key::LeftShift, true), none);
  a.update(in, 1.0f / 60);
  // Left Alt has not been let go, so sprint is still held at the second update.
  EXPECT_TRUE(a.held("sprint"));
}

TEST(Bindings, NamesRoundTripAndAcceptCommonSpellings) {
  // Starts at 1, leaving out the value 0, and stops before Count, which marks the end of the enum
  // and is no key.
  for (int k = 1; k < static_cast<int>(Key::Count); ++k)
    EXPECT_EQ(keyFromName(keyName(static_cast<Key>(k))), static_cast<Key>(k));
  EXPECT_EQ(keyFromName("esc"), Key::Escape);
  EXPECT_EQ(keyFromName("LeftShift"), Key::LeftShift);
  EXPECT_EQ(keyFromName("left_ctrl"), Key::LeftCtrl);
  EXPECT_EQ(Control::parse("pad:start"), Control::ofPad(GamepadButton::Start));
  EXPECT_EQ(Control::parse("pad:LeftShoulder"), Control::ofPad(GamepadButton::LeftShoulder));
  EXPECT_EQ(Control::parse("mouse:right"), Control::ofMouse(MouseButton::Right));
  // A prefix with no name behind it is refused, and so is a bare word that is no key name. The
  // result tests as false in both cases.
  EXPECT_FALSE(Control::parse("pad:"));
  EXPECT_FALSE(Control::parse("Hyper"));
}

}  // namespace
