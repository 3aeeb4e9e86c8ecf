// Steady frames allocate nothing: the level in play (the player walking
// circles through the hall, the clown on its patrol, the HUD following), the
// menu standing, and the menu under a full-screen ad. Counted, not timed: a
// program of its own, whose operator new counts every allocation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/services/config.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/services/system_info.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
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

// The program's own ads: the banner's card changes now and then (every
// 0.5 s here), and every change after each card was seen once costs nothing.
TEST(SteadyFrames, TheMenuWithTheHouseBannerAllocatesNothingAFrameAsItsCardsChange) {
  GameWorld w;
  w.returningPlayer();
  auto* config = w.rt.services().get<services::Config>();
  ASSERT_NE(config, nullptr);
  ASSERT_TRUE(config->mergeString("[ads.house]\nbanner_rotate_seconds = 0.5\n", "test"));
  ads::installHouseAds(w.rt, true);
  auto* house = dynamic_cast<ads::HouseAdService*>(w.rt.services().get<services::AdService>());
  ASSERT_NE(house, nullptr);
  ASSERT_TRUE(w.visitMenu());
  ads::HouseAdScreens& screens = house->screens();
  auto banner = [&] { return screens.bannerOnScreen(services::AdFormat::Banner); };
  w.stepUntil([&] { return banner() != nullptr; }, 120);
  ASSERT_NE(banner(), nullptr) << "the menu shows the house banner";
  // Every card once (the shipped catalog has fewer than 12: 6 s), then 12 s
  // counted: 24 changes of card.
  auto title = [&] {
    auto* t = banner()->findChild("Title");
    return t ? t->getComponent<ui::Text>()->text : std::string();
  };
  w.stepSeconds(6);
  std::set<std::string> titles;
  uint64_t counted = 0;
  for (int i = 0; i < 24; ++i) {
    titles.insert(title());  // the test's own copies, outside the count
    const uint64_t at = benchsupport::allocations();
    w.stepSeconds(0.5);
    counted += benchsupport::allocations() - at;
  }
  EXPECT_EQ(counted, 0u);
  EXPECT_GE(titles.size(), 3u) << "the banner's card changed";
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
