#include <gtest/gtest.h>

#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

struct Looker : GameWorld {
  Looker() {
    useSlice();
    storeValue("LevelNo", 4);
    EXPECT_TRUE(load(1));
    input().forceHandheld(true);
    step();
    find<game::gameplay>()->startGame();
    field = find<game::FixedTouchField>();
    view = find<game::look>();
    stick = find<ui::Joystick>();
    step();
  }
  Vec2 lookSpot() { return screenCentre("/HUD/GameplayPanel/LookArea"); }
  Vec2 stickSpot() { return stick->baseCenter(); }
  float yaw() { return object("/Player")->transform().eulerAngles().y; }
  game::FixedTouchField* field = nullptr;
  game::look* view = nullptr;
  ui::Joystick* stick = nullptr;
};

}  // namespace

TEST(Look, PitchStopsAtSeventyDownAndThirtyUp) {
  Looker l;
  Vec2 at = l.lookSpot();
  l.fingerDown(1, at);
  l.step();
  for (int i = 0; i < 60; ++i) {
    at.y -= 40;  // dragging down looks down
    l.fingerMove(1, at);
    l.step();
  }
  EXPECT_FLOAT_EQ(l.view->pitch(), 70);
  for (int i = 0; i < 120; ++i) {
    at.y += 40;
    l.fingerMove(1, at);
    l.step();
  }
  EXPECT_FLOAT_EQ(l.view->pitch(), -30);
}

// Mend: the dead zone is one drag speed, 90 px a second, both ways and at any
// frame rate (it was 3 px a frame to the right and 0.05 px to the left, at 60
// frames a second). A huge drag still turns 12 degrees at most.
TEST(Look, TheDeadZoneIsAlikeBothWaysAndAtAnyFrameRateAndTurnsAreCapped) {
  struct Case {
    float dx;
    double dt;
    bool turns;
    float maxDegrees;
  };
  // At 1/60 s the zone is 1.5 px, at 1/30 s 3 px.
  for (Case k :
       {Case{1, 1.0 / 60, false, 0}, Case{-1, 1.0 / 60, false, 0}, Case{2, 1.0 / 60, true, 1},
        Case{-2, 1.0 / 60, true, 1}, Case{2, 1.0 / 30, false, 0}, Case{-2, 1.0 / 30, false, 0},
        Case{4, 1.0 / 30, true, 1}, Case{4000, 1.0 / 60, true, 12}}) {
    Looker l;
    Vec2 at = l.lookSpot();
    l.fingerDown(1, at);
    l.step();
    float before = l.yaw();
    l.fingerMove(1, at + Vec2(k.dx, 0));
    l.rt.frame(k.dt);
    float turned = std::abs(wrapAngle(l.yaw() - before));
    EXPECT_EQ(turned > 1e-4f, k.turns) << k.dx << " px in " << k.dt << " s";
    EXPECT_LE(turned, k.maxDegrees + 1e-3f);
  }
}

TEST(Look, FollowsItsOwnFingerWhateverTheJoystickFingerDoes) {
  enum Order { StickBefore, StickAfter, StickBetween };
  for (Order order : {StickBefore, StickAfter, StickBetween}) {
    Looker l;
    Vec2 at = l.lookSpot();
    int lookFinger = order == StickBefore ? 1 : 0;
    int stickFinger = order == StickBefore ? 0 : 1;
    if (order == StickBefore) l.fingerDown(stickFinger, l.stickSpot());
    l.fingerDown(lookFinger, at);
    if (order == StickBetween) {
      l.step();
      l.fingerUp(lookFinger, at);  // a first look press ends
      l.fingerDown(stickFinger, l.stickSpot());
      l.step();
      l.fingerDown(lookFinger, at);  // and a second begins with the stick held
    }
    if (order == StickAfter) {
      l.step();
      l.fingerDown(stickFinger, l.stickSpot());
    }
    l.step();
    ASSERT_TRUE(l.field->Pressed);
    // Only the stick finger moves: the look field must not see it.
    l.fingerMove(stickFinger, l.stickSpot() + Vec2(80, 90));
    l.step();
    EXPECT_EQ(l.field->TouchDist, Vec2(0)) << "order " << order;
    // The look finger moves: the field sees exactly that.
    l.fingerMove(lookFinger, at + Vec2(-30, 12));
    l.step();
    EXPECT_EQ(l.field->TouchDist, Vec2(-30, 12)) << "order " << order;
  }
}

TEST(Look, ASecondFingerOnTheFieldNeverTakesItOver) {
  Looker l;
  Vec2 at = l.lookSpot();
  l.fingerDown(0, at);
  l.step();
  l.fingerDown(1, at + Vec2(50, 0));
  l.step();
  l.fingerMove(1, at + Vec2(150, 40));
  l.step();
  EXPECT_EQ(l.field->TouchDist, Vec2(0));
  EXPECT_EQ(l.field->pointerId(), 0);
}

TEST(Look, ResetEndsThePressUntilTheFingerLandsAgain) {
  Looker l;
  Vec2 at = l.lookSpot();
  l.fingerDown(0, at);
  l.step();
  l.field->resetC();
  l.fingerMove(0, at + Vec2(-40, 0));
  l.step();
  EXPECT_FALSE(l.field->Pressed);
  EXPECT_EQ(l.field->TouchDist, Vec2(0));
  l.fingerUp(0, at);
  l.step();
  l.fingerDown(0, at);
  l.step();
  EXPECT_TRUE(l.field->Pressed);
}
