// The on-screen joystick through the real router. Fixed stick: rect
// (100,100)-(500,500), centre (300,300), base 400 => clamp radius 200 px.
#include <gtest/gtest.h>

#include "engine/ui/joystick.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// The UiFixture base is built before the members, which is why the member initialiser may already
// call widget(). The settings follow in the constructor, and the closing frame() lays the widget
// out, so tests can put a finger down at once.
struct Stick : uitest::UiFixture {
  Joystick& stick = widget<Joystick>("Joystick", {100, 100}, {400, 400});
  Stick() {
    stick.baseSize = 400;
    // The dead zone is a share of the clamp radius: 0.2 of 200 px is 40 px.
    stick.deadZone = 0.2f;
    frame();
  }
};

// One row of the table: where the finger is, the vector it gives and where the knob is drawn. Knob
// and vector are listed apart because they differ inside the dead zone, where the vector is zero
// and the knob still follows the finger.
struct VectorCase {
  const char* name;
  Vec2 offset;  // finger from the centre, px
  Vec2 expected;
  Vec2 knob;  // knob offset from the centre, px
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class JoystickVector : public testing::TestWithParam<VectorCase> {};

TEST_P(JoystickVector, FingerOffsetGivesTheVector) {
  Stick s;
  const VectorCase& c = GetParam();
  // The finger lands on the centre and moves out within the same frame. The vector is measured
  // from the fixed base, so it depends on the finger's last position alone.
  s.down(1, 300, 300);
  s.move(1, 300 + c.offset.x, 300 + c.offset.y);
  s.frame();
  EXPECT_NEAR(s.stick.Horizontal(), c.expected.x, 1e-5f);
  EXPECT_NEAR(s.stick.Vertical(), c.expected.y, 1e-5f);
  // The small margin allows for rounding when a diagonal is scaled back to length 1.
  EXPECT_LE(glm::length(s.stick.Direction()), 1.0f + 1e-6f);
  EXPECT_NEAR(s.stick.knobPosition().x - 300, c.knob.x, 1e-3f);
  EXPECT_NEAR(s.stick.knobPosition().y - 300, c.knob.y, 1e-3f);
}

// Length l = |offset| / 200. Dead zone 0.2: l <= 0.2 gives 0, else the vector
// has length (min(l,1) - 0.2) / 0.8 along the offset. The knob stops at 200 px.
INSTANTIATE_TEST_SUITE_P(
    Table, JoystickVector,
    testing::Values(
        VectorCase{"Centre", {0, 0}, {0, 0}, {0, 0}},
        VectorCase{"InsideDeadZone", {30, 0}, {0, 0}, {30, 0}},      // l 0.15
        VectorCase{"AtDeadZoneEdge", {0, -40}, {0, 0}, {0, -40}},    // l 0.2
        VectorCase{"HalfThrow", {0, 120}, {0, 0.5f}, {0, 120}},      // (0.6-0.2)/0.8
        VectorCase{"FullThrowLeft", {-200, 0}, {-1, 0}, {-200, 0}},  // l 1
        VectorCase{"ClampedBeyondRim", {400, 0}, {1, 0}, {200, 0}},  // l 2 -> 1
        // l 0.70711 -> (0.70711-0.2)/0.8 = 0.63388 along 45 deg: 0.44822 each.
        VectorCase{"Diagonal", {100, 100}, {0.448223f, 0.448223f}, {100, 100}},
        // l 2.1213 -> clamped to 1 along 45 deg: 0.70711 each, length 1.
        VectorCase{"DiagonalClamped", {300, 300}, {0.707107f, 0.707107f}, {141.421f, 141.421f}},
        // l 0.75 -> 0.6875 along (-0.6, 0.8).
        VectorCase{"Oblique", {-90, 120}, {-0.4125f, 0.55f}, {-90, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

// Held state, vector and knob must all go back together on a lift, whatever the last throw was.
TEST(Joystick, LiftReturnsTheKnobAndZeroesTheVector) {
  Stick s;
  s.down(1, 400, 300);
  s.frame();
  EXPECT_TRUE(s.stick.held());
  s.up(1, 400, 300);
  s.frame();
  EXPECT_FALSE(s.stick.held());
  EXPECT_EQ(s.stick.Direction(), Vec2(0));
  EXPECT_EQ(s.stick.knobPosition(), Vec2(300, 300));
}

TEST(Joystick, ResetUnderARestingThumbStaysResetUntilTheThumbLifts) {
  Stick s;
  s.down(1, 400, 300);
  s.frame();
  // The reset takes effect in the call itself: vector and knob are checked before another frame
  // runs.
  s.stick.resetControls();
  EXPECT_EQ(s.stick.Direction(), Vec2(0));
  EXPECT_EQ(s.stick.knobPosition(), Vec2(300, 300));
  s.move(1, 450, 300);
  s.frame();
  EXPECT_EQ(s.stick.Direction(), Vec2(0)) << "the same finger steers no more";
  // The lift and the new press arrive in one frame. The block set by the reset belongs to the old
  // press, so the new finger steers straight away.
  s.up(1, 450, 300);
  s.down(2, 300, 400);  // l 0.5 -> (0.5-0.2)/0.8 = 0.375
  s.frame();
  EXPECT_FLOAT_EQ(s.stick.Vertical(), 0.375f);
}

TEST(Joystick, FloatingBaseLandsUnderTheFingerAndGoesBackOnLift) {
  uitest::UiFixture f;
  // The rect is (0,0)-(960,1080), so the base rests at (480,540) when no finger is down.
  auto& stick = f.widget<Joystick>("Joystick", {0, 0}, {960, 1080});
  stick.mode = Joystick::Mode::Floating;
  stick.baseSize = 400;
  stick.deadZone = 0;
  f.frame();
  f.down(1, 600, 500);
  f.frame();
  EXPECT_EQ(stick.baseCenter(), Vec2(600, 500));
  EXPECT_EQ(stick.Direction(), Vec2(0));
  f.move(1, 700, 500);
  f.frame();
  // 100 px from the new base centre over the radius of 200 px, with no dead zone, is 0.5.
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);
  f.up(1, 700, 500);
  f.frame();
  EXPECT_EQ(stick.baseCenter(), Vec2(480, 540)) << "the rect's centre";
  f.down(2, 10, 10);  // near the corner: the base stays inside the rect
  f.frame();
  // Half the base size is 200, so a centre at (10,10) would put the base partly outside; both
  // coordinates are raised to 200.
  EXPECT_EQ(stick.baseCenter(), Vec2(200, 200));
}

TEST(Joystick, DynamicBaseFollowsAFingerPastTheRim) {
  uitest::UiFixture f;
  auto& stick = f.widget<Joystick>("Joystick", {0, 0}, {1920, 1080});
  stick.mode = Joystick::Mode::Dynamic;
  stick.baseSize = 400;
  stick.deadZone = 0;
  f.frame();
  f.down(1, 600, 500);
  f.move(1, 1000, 500);  // 400 px: twice the clamp radius, the base moves 200 px
  f.frame();
  EXPECT_EQ(stick.baseCenter(), Vec2(800, 500));
  EXPECT_FLOAT_EQ(stick.Horizontal(), 1.0f);
  f.move(1, 700, 500);
  f.frame();
  // The base stays where it was dragged to: 700 - 800 = -100 px, and -100 / 200 = -0.5. Measured
  // from the first touch at 600 the result would have been +0.5.
  EXPECT_FLOAT_EQ(stick.Horizontal(), -0.5f);
}

TEST(Joystick, KeysStandInWithoutAFingerAndAResetHoldsThemUntilLetGo) {
  Stick s;
  s.input().post(InputEvent::keyEvent(Key::W, true));
  s.frame();
  EXPECT_EQ(s.stick.Direction(), Vec2(0, 1));
  s.input().post(InputEvent::keyEvent(Key::D, true));
  s.frame();
  EXPECT_NEAR(s.stick.Horizontal(), 0.707107f, 1e-5f) << "a diagonal is no faster";
  EXPECT_NEAR(s.stick.Vertical(), 0.707107f, 1e-5f);
  s.down(1, 300, 200);  // a finger wins: l 0.5 -> 0.375 down
  s.frame();
  EXPECT_FLOAT_EQ(s.stick.Vertical(), -0.375f);
  // The finger leaves before the reset, so the keys, both still down, are what would steer
  // afterwards.
  s.up(1, 300, 200);
  s.frame();
  s.stick.resetControls();
  s.frame();
  EXPECT_EQ(s.stick.Direction(), Vec2(0)) << "held keys stop steering at a reset";
  s.input().post(InputEvent::keyEvent(Key::W, false));
  s.input().post(InputEvent::keyEvent(Key::D, false));
  // The stick needs a frame in which it sees the keys up; that ends the hold, and the next key
  // steers again.
  s.frame();
  s.input().post(InputEvent::keyEvent(Key::A, true));
  s.frame();
  EXPECT_EQ(s.stick.Direction(), Vec2(-1, 0));
}

TEST(Joystick, HorizontalOnlyStickIgnoresTheVerticalThrow) {
  Stick s;
  s.stick.axes = Joystick::Axes::Horizontal;
  s.stick.deadZone = 0;
  // The offset is (100,150). Across it gives 100 / 200 = 0.5, and the 150 px upwards are dropped.
  s.down(1, 400, 450);
  s.frame();
  EXPECT_EQ(s.stick.Direction(), Vec2(0.5f, 0));
}

}  // namespace
