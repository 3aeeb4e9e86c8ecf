// Steady frames allocate nothing: the level in play (the player walking
// circles through the hall, the clown on its patrol, the HUD following), the
// menu standing, and the menu under a full-screen ad. Counted, not timed: a
// program of its own, whose operator new counts every allocation.
#include <gtest/gtest.h>

#include "engine/nav/nav_agent.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/services/system_info.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"
#include "tests/support/count_allocations.hpp"

namespace {

using namespace engine;
using gametest::GameWorld;

// Heap allocations over `frames` frames, after `warmUp` frames; `input`
// posts each frame's touches first.
template <class F>
uint64_t allocationsOver(GameWorld& w, int warmUp, int frames, F input) {
  for (int i = 0; i < warmUp; ++i) input(), w.step();
  const uint64_t before = benchsupport::allocations();
  for (int i = 0; i < frames; ++i) input(), w.step();
  return benchsupport::allocations() - before;
}

TEST(SteadyFrames, PlayAllocatesNothingAFrame) {
  GameWorld w;
  w.returningPlayer();
  w.storeValue("LevelNo", 4);  // an objective the clown patrols from the start
  ASSERT_TRUE(w.load(1));
  w.step();
  auto* level = w.find<game::gameplay>();
  auto* player = w.find<game::c>();
  auto* looker = w.find<game::look>();
  auto* clown = w.find<game::aiBehaviour>();
  ASSERT_TRUE(level && player && looker && clown && player->Joystick && looker->fixedTouch);
  level->startGame();
  w.input().setTouchControls(ui::TouchControls::Always);
  w.step();
  // One finger holds the stick forward, the other sweeps the look field to
  // and fro: the player walks in circles.
  const Vec2 stick = player->Joystick->baseCenter();
  const Vec2 field =
      looker->fixedTouch->object().getComponent<ui::RectTransform>()->screenRect().center();
  w.fingerDown(1, stick);
  w.fingerDown(2, field);
  w.step();
  w.fingerMove(1, stick + Vec2(0, 120));
  int frame = 0;
  auto sweep = [&] {
    const int t = frame++ % 40;
    w.fingerMove(2, {field.x + 60.0f * static_cast<float>(t < 20 ? t : 40 - t), field.y});
  };
  const Vec3 from = player->transform().position();
  // Five seconds to settle (the patrol begins, every routine and call has
  // been made once), then ten counted.
  EXPECT_EQ(allocationsOver(w, 300, 600, sweep), 0u);
  EXPECT_GT(glm::distance(player->transform().position(), from), 2.0f) << "the player walked";
  EXPECT_EQ(clown->state, game::aiBehaviour::Patrol);
  EXPECT_GT(glm::length(clown->Nav->velocity()), 0.0f) << "the clown walks its patrol";
}

TEST(SteadyFrames, TheMenuAllocatesNothingAFrame) {
  GameWorld w;
  w.returningPlayer();
  ASSERT_TRUE(w.visitMenu());
  EXPECT_EQ(allocationsOver(w, 120, 300, [] {}), 0u);
}

TEST(SteadyFrames, TheMenuUnderAnInterstitialAllocatesNothingAFrame) {
  GameWorld w;
  w.rt.services().provide<services::SystemInfo>(std::make_shared<services::FixedSystemInfo>(4096));
  w.returningPlayer();
  w.ads->setAutoFill(services::AdFormat::Interstitial, true);
  ASSERT_TRUE(w.visitMenu());
  w.ads->completeInitialization();
  w.step(30);
  ASSERT_NE(game::GoogleAdMobControllerM::Instance.get(), nullptr);
  game::GoogleAdMobControllerM::Instance->ShowInterstitialAd();
  w.step();
  ASSERT_TRUE(w.ads->onScreen(services::AdFormat::Interstitial));
  EXPECT_EQ(allocationsOver(w, 60, 300, [] {}), 0u);
}

}  // namespace
