// The multi-touch faults, each driven through the real module and router with
// scripted fingers. Screen and canvas are 1920x1080 at one pixel per unit:
//
//   joystick   (100,100)-(500,500), fixed, base 400 => clamp radius 200 px
//   look area  (960,0)-(1920,1080), a game behaviour taking pointers
//   button     (1500,100)-(1700,300), above the look area
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/joystick.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using uitest::TouchArea;

namespace {

// Members are created in the order written, so the button comes after the look area and lies over
// it where they overlap. The dead zone is zero to keep the expected vectors plain: offset / 200.
struct TwoThumbs : uitest::UiFixture {
  Joystick& stick = widget<Joystick>("Stick", {100, 100}, {400, 400});
  TouchArea& look = widget<TouchArea>("Look", {960, 0}, {960, 1080});
  Button& button = widget<Button>("Button", {1500, 100}, {200, 200});
  int clicks = 0;

  TwoThumbs() {
    stick.baseSize = 400;
    stick.deadZone = 0;
    // The listener keeps a pointer to this fixture, so the object must stay where it was built.
    button.addListener([this] { ++clicks; });
    frame();
  }
  // Takes the small finger id that Input hands out, not the platform id given to down(): the first
  // finger down is 0.
  Component* holder(int finger) { return ui.router().holder(finger); }
};

TEST(MultiTouch, FingerBelongsToTheWidgetItWentDownOnUntilItLifts) {
  TwoThumbs f;
  f.down(71, 1200, 500);  // on the look area
  f.frame();
  f.move(71, 1600, 200);  // now over the button
  f.frame();
  EXPECT_EQ(f.holder(0), &f.look);
  EXPECT_FALSE(f.button.isPressed());
  f.up(71, 1600, 200);
  f.frame();
  // The digit after each word is the finger id. The drag and the lift both happened over the
  // button, but went to the look area.
  EXPECT_THAT(f.look.log(), ElementsAre("down0", "drag0", "up0"));
  EXPECT_EQ(f.clicks, 0) << "lifting over a button it did not go down on does not click it";
}

TEST(MultiTouch, EachFingerHasItsOwnDeltas) {
  TwoThumbs f;
  f.down(500, 300, 300);   // joystick centre; finger id 0
  f.down(900, 1200, 600);  // look area; finger id 1
  f.frame();
  f.move(500, 350, 300);
  f.move(900, 1200, 640);
  f.frame();
  ASSERT_EQ(f.input().touchCount(), 2);
  EXPECT_EQ(f.input().touch(0).fingerId, 0);
  EXPECT_EQ(f.input().touch(0).deltaPosition, Vec2(50, 0));
  EXPECT_EQ(f.input().touch(1).fingerId, 1);
  EXPECT_EQ(f.input().touch(1).deltaPosition, Vec2(0, 40));
  // Two entries, the press and the drag. The joystick's finger moved in the same frame and left no
  // trace here.
  ASSERT_EQ(f.look.heard.size(), 2u);
  EXPECT_EQ(f.look.heard[1].delta, Vec2(0, 40));
  // 50 px of a 200 px clamp radius, no dead zone.
  EXPECT_FLOAT_EQ(f.stick.Horizontal(), 0.25f);
  // No event was posted for this frame, so both touches have to lose the delta of the last one.
  f.frame();
  EXPECT_EQ(f.input().touch(0).deltaPosition, Vec2(0)) << "deltas are per frame";
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Stationary);
}

TEST(MultiTouch, LiftingOneFingerNeverReleasesAnother) {
  TwoThumbs f;
  f.down(1, 400, 300);   // joystick, 100 px right of its centre
  f.down(2, 1200, 600);  // look area
  f.down(3, 1600, 200);  // button
  f.frame();
  // The finger lifted is the middle one of three, so ids on both sides of it must stay with their
  // widgets.
  f.up(2, 1200, 600);
  f.frame();
  EXPECT_TRUE(f.stick.held());
  EXPECT_FLOAT_EQ(f.stick.Horizontal(), 0.5f);
  EXPECT_TRUE(f.button.isPressed());
  f.up(1, 400, 300);
  f.frame();
  EXPECT_TRUE(f.button.isPressed());
  // The look area hears of its own finger alone, although the joystick's finger has gone up by now
  // too.
  EXPECT_THAT(f.look.log(), ElementsAre("down1", "up1"));
  f.up(3, 1600, 200);
  f.frame();
  EXPECT_EQ(f.clicks, 1);
}

TEST(MultiTouch, SecondFingerOnAOneFingerAreaNeitherStealsItNorReleasesIt) {
  TwoThumbs f;
  f.down(1, 1200, 600);
  f.frame();
  f.down(2, 1300, 700);  // a palm or a second thumb on the same area
  f.frame();
  // Moving and lifting the extra finger must also go unheard, since an "up" from it would end the
  // first finger's drag.
  f.move(2, 1350, 700);
  f.up(2, 1350, 700);
  f.frame();
  EXPECT_THAT(f.look.log(), ElementsAre("down0")) << "the extra finger reached nothing";
  EXPECT_EQ(f.holder(0), &f.look);
  f.move(1, 1210, 600);
  f.frame();
  EXPECT_THAT(f.look.log(), ElementsAre("down0", "drag0"));
}

TEST(MultiTouch, ExtraFingerOnTheJoystickDoesNotTakeItOver) {
  TwoThumbs f;
  f.down(1, 400, 300);  // +100 px: vector (0.5, 0)
  f.frame();
  f.down(2, 200, 300);  // -100 px
  f.move(2, 150, 300);
  f.frame();
  EXPECT_FLOAT_EQ(f.stick.Horizontal(), 0.5f);
  EXPECT_EQ(f.holder(1), nullptr) << "swallowed, not routed";
  f.up(1, 400, 300);
  f.frame();
  // The lift of the owning finger frees the stick even though the extra finger still rests on it.
  EXPECT_FALSE(f.stick.held());
  f.move(2, 100, 300);  // the extra finger does not inherit the stick
  f.frame();
  EXPECT_EQ(f.stick.Direction(), Vec2(0));
}

TEST(MultiTouch, ExtraFingerOnAPressedButtonDoesNotClickIt) {
  TwoThumbs f;
  f.down(1, 1600, 200);
  f.down(2, 1650, 250);
  f.frame();
  // The extra finger lifts inside the button, where an owner would have clicked. The press belongs
  // to finger 0, so it goes on.
  f.up(2, 1650, 250);
  f.frame();
  EXPECT_EQ(f.clicks, 0);
  EXPECT_TRUE(f.button.isPressed());
  EXPECT_TRUE(f.look.heard.empty()) << "nor does it fall through to the look area";
  f.up(1, 1600, 200);
  f.frame();
  EXPECT_EQ(f.clicks, 1);
}

TEST(MultiTouch, FingerThatLeavesAButtonCancelsItsPressForGood) {
  TwoThumbs f;
  f.down(1, 1600, 200);
  f.frame();
  EXPECT_TRUE(f.button.isPressed());
  f.move(1, 1600, 600);  // 300 px above the top edge, far past the slop
  f.frame();
  EXPECT_FALSE(f.button.isPressed());
  // Coming back does not revive the press: once cancelled, it takes a new finger to click.
  f.move(1, 1600, 200);  // back inside
  f.up(1, 1600, 200);
  f.frame();
  EXPECT_EQ(f.clicks, 0);
  EXPECT_TRUE(f.look.heard.empty()) << "the finger stayed with the button";
}

TEST(MultiTouch, FingerStrayingWithinTheSlopStillClicks) {
  TwoThumbs f;
  f.down(1, 1600, 290);
  // The button's top edge is at 300, so 310 is 10 px outside. The canvas is at one pixel per unit,
  // which makes that less than the 20 units allowed.
  f.move(1, 1600, 310);  // 10 px above the top edge; the slop is 20 units
  f.up(1, 1600, 310);
  f.frame();
  EXPECT_EQ(f.clicks, 1);
}

// Focus can be lost through the runtime or through an input event; the test runs once for each and
// expects the same outcome.
enum class FocusLoss { RuntimeFocus, PlatformEvent };

class LosingFocus : public testing::TestWithParam<FocusLoss> {};

// Puts one finger on each of the three widgets, takes the focus away, sends events in the
// meantime, then gives the focus back.
TEST_P(LosingFocus, ReleasesEverythingAndIgnoresPressesUntilFocusReturns) {
  TwoThumbs f;
  f.down(1, 400, 300);
  f.down(2, 1200, 600);
  f.down(3, 1600, 200);
  f.frame();
  if (GetParam() == FocusLoss::RuntimeFocus)
    f.t.rt.setFocus(false);
  else
    f.input().post(InputEvent::focus(false));
  f.frame();
  EXPECT_FALSE(f.input().focused());
  EXPECT_FALSE(f.stick.held());
  EXPECT_EQ(f.stick.Direction(), Vec2(0));
  EXPECT_FALSE(f.button.isPressed());
  // The area is told "cancel" and not "up", so a widget can tell an interrupted press from a
  // finished one; for the button it means no click.
  EXPECT_THAT(f.look.log(), ElementsAre("down1", "cancel1"));
  EXPECT_EQ(f.input().fingersDown(), 0);
  ASSERT_EQ(f.input().touchCount(), 3);
  // The cancelled touches are listed for this one frame, in the way an ended touch is, while
  // fingersDown() is already 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.input().touch(i).phase, TouchPhase::Canceled);

  // The platform may still deliver the lifts, and stray presses, while unfocused.
  f.up(1, 400, 300);
  // This lift is over the button that was pressed when the focus went. It must not complete a
  // click, as that press is already cancelled.
  f.up(3, 1600, 200);
  f.down(4, 1600, 200);
  f.up(4, 1600, 200);
  f.frame();
  EXPECT_EQ(f.clicks, 0);
  EXPECT_EQ(f.input().touchCount(), 0);

  if (GetParam() == FocusLoss::RuntimeFocus)
    f.t.rt.setFocus(true);
  else
    f.input().post(InputEvent::focus(true));
  f.frame();
  f.down(5, 1600, 200);
  // Press and lift share a frame, and the tap must still count as a click.
  f.up(5, 1600, 200);
  f.frame();
  EXPECT_EQ(f.clicks, 1) << "with focus back a fresh tap works";
}

INSTANTIATE_TEST_SUITE_P(Both, LosingFocus,
                         testing::Values(FocusLoss::RuntimeFocus, FocusLoss::PlatformEvent),
                         [](const auto& info) {
                           return info.param == FocusLoss::RuntimeFocus ? "RuntimeSetFocus"
                                                                        : "PlatformEvent";
                         });

// Bad input -------------------------------------------------------------------

TEST(BadInput, MoveAndLiftOfAFingerNeverSeenAreIgnored) {
  TwoThumbs f;
  f.move(404, 1200, 600);
  // The lift is placed over the button on purpose: without a press before it, it must not click.
  f.up(404, 1600, 200);
  f.frame();
  EXPECT_EQ(f.input().touchCount(), 0);
  EXPECT_TRUE(f.look.heard.empty());
  EXPECT_EQ(f.clicks, 0);
}

TEST(BadInput, FingersBeyondTenAreIgnoredAndNothingSticks) {
  TwoThumbs f;
  // Lets the look area hold ten fingers at once, so all ten, at x from 1000 to 1090, find a
  // holder.
  f.look.fingers = 10;
  LogCapture logs;
  for (int i = 0; i < 10; ++i) f.down(100 + i, 1000 + 10.0f * i, 800);
  f.down(999, 1600, 200);  // the eleventh, on the button
  f.frame();
  EXPECT_EQ(f.input().fingersDown(), 10);
  EXPECT_FALSE(f.button.isPressed());
  EXPECT_TRUE(logs.containsSubstring("more than 10 fingers"));
  for (int i = 0; i < 10; ++i) f.up(100 + i, 1000 + 10.0f * i, 800);
  // The ignored finger lifts too. Its press was never taken, so this has no effect on the button
  // or on the count.
  f.up(999, 1600, 200);
  f.frame();
  EXPECT_EQ(f.input().fingersDown(), 0);
  EXPECT_FALSE(f.look.isHeld());
  EXPECT_EQ(f.clicks, 0);
  f.down(7, 1600, 200);
  f.frame();
  EXPECT_EQ(f.input().touch(0).fingerId, 0) << "ids are free again";
  EXPECT_TRUE(f.button.isPressed());
}

TEST(BadInput, NonFiniteCoordinatesAreIgnoredAndAGarbageLiftCancels) {
  TwoThumbs f;
  LogCapture logs;
  f.down(1, NAN, 200);
  f.frame();
  EXPECT_EQ(f.input().touchCount(), 0);
  f.down(2, 1600, 200);
  // A move to a bad place is dropped whole, including its valid y, and the touch keeps its last
  // good position.
  f.move(2, INFINITY, 200);
  f.frame();
  EXPECT_EQ(f.input().touch(0).position, Vec2(1600, 200));
  EXPECT_TRUE(f.button.isPressed());
  // A lift cannot be dropped like a move, or the finger would stay down for good. It ends the
  // touch as Canceled instead.
  f.up(2, NAN, NAN);
  f.frame();
  EXPECT_FALSE(f.button.isPressed()) << "no stuck press";
  EXPECT_EQ(f.clicks, 0) << "a lift at no known place does not click";
  EXPECT_EQ(f.input().touch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(f.input().fingersDown(), 0);
}

TEST(BadInput, ASecondDownForAFingerAlreadyDownEndsTheFirst) {
  TwoThumbs f;
  f.down(1, 1200, 600);
  f.frame();
  // The same platform id goes down again without a lift. The old press is cancelled and the new
  // one is routed afresh, so it reaches the button and does not stay with the look area.
  f.down(1, 1600, 200);  // the platform lost the lift
  f.frame();
  EXPECT_THAT(f.look.log(), ElementsAre("down0", "cancel0"));
  EXPECT_TRUE(f.button.isPressed());
  EXPECT_EQ(f.input().fingersDown(), 1);
}

TEST(Routing, HandlerDeactivatedUnderAFingerEndsItsPressAtTheNextMove) {
  TwoThumbs f;
  f.down(1, 1200, 600);
  f.frame();
  f.look.object().setActive(false);
  // The router learns that its holder has gone inactive when it next has something to deliver; the
  // move then turns into a cancel and no drag is heard.
  f.move(1, 1250, 600);
  f.frame();
  EXPECT_THAT(f.look.log(), ElementsAre("down0", "cancel0"));
  EXPECT_FALSE(f.look.isHeld());
}

TEST(Routing, HiddenAndNonBlockingSubtreesTakeNoPointers) {
  TwoThumbs f;
  // The group sits on the button's own object, so it takes the button alone out of the search for
  // a target.
  auto& group = f.button.object().addComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  f.down(1, 1600, 200);
  f.frame();
  EXPECT_EQ(f.holder(0), &f.look) << "the finger went through to the look area";
  f.up(1, 1600, 200);
  // Blocking is turned on again, so that in the second half it is the inactive object alone that
  // lets the finger through.
  group.blocksRaycasts = true;
  f.button.object().setActive(false);
  f.down(2, 1600, 200);
  f.frame();
  EXPECT_EQ(f.holder(0), &f.look);
}

TEST(Routing, HigherSortOrderCanvasGetsThePointerFirst) {
  TwoThumbs f;
  SceneObject& top = f.t.create("Overlay");
  auto& overlay = top.addComponent<Canvas>();
  // The same reference size as the screen keeps the overlay at one pixel per unit, so the shield
  // covers the whole screen.
  overlay.referenceResolution = {1920, 1080};
  // The order has to beat that of the fixture's canvas; position in the scene does not decide
  // between canvases here.
  overlay.sortOrder = 10;
  auto& shield = f.widget<TouchArea>("Shield", {0, 0}, {1920, 1080}, &top);
  f.down(1, 1600, 200);
  f.frame();
  // The point lies on the shield, the button and the look area. The top canvas is asked first, and
  // what lies below hears nothing.
  EXPECT_EQ(f.holder(0), &shield);
  EXPECT_FALSE(f.button.isPressed());
}

}  // namespace
