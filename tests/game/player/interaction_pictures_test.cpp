// The player's interaction drawn in the Ward (GL ES 3 under Xvfb, else SDL's
// offscreen driver; skipped without GL), each brought about by taps on the
// real buttons: the crowbar ahead with the hand button offered, the fuel can
// carried, the corridor window broken, the left gate swung open, the player
// hidden in the cupboard by the window. With INTERACTION_SHOTS set to a folder
// the pictures are kept there.
#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "engine/physics/queries.hpp"
#include "engine/render/renderer.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_window.hpp"

using namespace engine;
using gametest::GameWindow;
using rendertest::Image;

namespace {

double luma(const Image& img, float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) {
  return 0.299 * gametest::mean(img, 0, x0, y0, x1, y1) +
         0.587 * gametest::mean(img, 1, x0, y0, x1, y1) +
         0.114 * gametest::mean(img, 2, x0, y0, x1, y1);
}

bool opened(GameWindow& w) {
  std::string why;
  bool broken = false;
  if (w.open(why, broken, "INTERACTION_SHOTS")) return true;
  if (broken) ADD_FAILURE() << why;
  return false;
}

// Taps the interact button until `done` holds (a second or two of frames).
template <class F>
bool interactUntil(GameWindow& w, F done) {
  game::c& p = w.player();
  if (!p.interactButton->activeSelf()) {
    SceneObject* cam = p.cameraT.get();
    auto hit = physics::raycast(*w.rt.world().activeScene(),
                                {cam->transform().position(), cam->transform().forward()}, 4.0f,
                                p.playerLayer);
    ADD_FAILURE() << "no hand offered; ahead: "
                  << (hit ? hit->object().path() + " " + std::to_string(hit->distance) + " m"
                          : std::string("nothing"));
    return false;
  }
  w.tap(*p.interactButton);
  for (int i = 0; i < 90 && !done(); ++i) w.step(1, 1.0 / 30);
  return done();
}

}  // namespace

TEST(InteractionPictures, TheCrowbarAheadTheCanCarriedTheWindowBroken) {
  GameWindow w;
  if (!opened(w)) GTEST_SKIP() << "no GL context on this machine";
  game::SceneLoadewr::lightEquipped = 3;  // the torch
  std::string error;
  ASSERT_TRUE(w.play(0, error)) << error;

  // The crowbar on the floor of the ward room, in reach: the hand is offered.
  w.pose({-10.6f, 0, 6.4f}, 0, 58);
  ASSERT_TRUE(w.player().interactButton->activeSelf());
  const Image ahead = w.shoot("interaction-crowbar-ahead");
  EXPECT_GT(luma(ahead, 0.4f, 0.3f, 0.6f, 0.7f), 10.0) << "the crowbar in the torch's light";

  // The fuel can from the store room, carried: in the right hand and as the icon.
  ASSERT_TRUE(w.play(5, error)) << error;
  w.pose({-20.4f, 4, -5.95f}, 180, 56);
  ASSERT_TRUE(interactUntil(w, [&] { return w.player().carrying; }));
  w.pose({-18.5f, 4, -4.5f}, 70, 8);
  const Image carried = w.shoot("interaction-fuel-can-carried");
  EXPECT_EQ(w.player().objectCarrying->name(), "fuelCan");
  EXPECT_GT(gametest::mean(carried, 0, 0.5f, 0.7f, 0.8f, 1.0f),
            gametest::mean(carried, 2, 0.5f, 0.7f, 0.8f, 1.0f))
      << "the red can in the lower right of the view";

  // The corridor window, before and just after the rock breaks it (the clown
  // out of the play: its alarm would take the view for its cinematic).
  game::gameplay::withoutClown = true;
  ASSERT_TRUE(w.play(1, error)) << error;
  game::gameplay::withoutClown = false;
  w.pose({-17.2f, 0, 1.7f}, 180, 63);  // the rock by the corridor wall
  ASSERT_TRUE(interactUntil(w, [&] { return w.player().carrying; }));
  w.pose({-22.5f, 0, 1.3f}, -90, 2);
  const Image whole = w.shoot("interaction-window-whole");
  SceneObject* pane = w.player().questObjects[4].get();
  ASSERT_NE(pane, nullptr);
  const Ref<SceneObject> glass(*pane);
  ASSERT_TRUE(interactUntil(w, [&] { return !glass; }));
  w.step(4, 1.0 / 30);
  const Image brokenPane = w.shoot("interaction-window-broken");
  EXPECT_GT(gametest::difference(whole, brokenPane, 0.3f, 0.2f, 0.7f, 0.8f), 1.0)
      << "the pane gone and its shards falling";
}

TEST(InteractionPictures, TheGateSwungOpenAndThePlayerHiddenInTheCupboard) {
  GameWindow w;
  if (!opened(w)) GTEST_SKIP() << "no GL context on this machine";
  game::SceneLoadewr::lightEquipped = 4;  // the lantern
  std::string error;

  // Objective 9: the back door opened makes the left gate usable; it swings in.
  ASSERT_TRUE(w.play(8, error)) << error;
  SceneObject* door = w.rt.world().activeScene()->findObject("Door_L1");
  ASSERT_NE(door, nullptr);
  const Quat shut = door->transform().rotation();
  w.pose({6.0f, 0, 8.6f}, 0, 8);
  ASSERT_TRUE(interactUntil(w, [&] { return door->transform().rotation() != shut; }));
  SceneObject* gate = w.rt.world().activeScene()->findObject("MainGateLeft");
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->tag(), "interactable");
  const Quat closed = gate->transform().rotation();
  w.pose({-1.5f, 0, -28.6f}, 180, 12);
  ASSERT_TRUE(interactUntil(w, [&] { return gate->transform().rotation() != closed; }));
  w.pose({0.5f, 0, -23.5f}, 180, 3);
  const Image gateOpen = w.shoot("interaction-gate-open");
  EXPECT_GT(luma(gateOpen), 5.0);

  // Objective 2: the cupboard by the window; inside, looking out, the Leave button.
  ASSERT_TRUE(w.play(1, error)) << error;
  w.pose({-21.4f, 0, 1.3f}, 0, 14);
  game::c& p = w.player();
  ASSERT_TRUE(p.hideButton->activeSelf());
  w.tap(*p.hideButton);
  w.step(3, 1.0 / 30);
  ASSERT_TRUE(p.hiding && p.started);
  const Image hidden = w.shoot("interaction-hidden-in-cupboard");
  EXPECT_TRUE(p.unHideButton->activeSelf());
  EXPECT_GT(luma(hidden), 3.0);
}

// Each of the five hands models with the player pressed against a wall: the
// hands are drawn in front of it (the picture's lower band changes when they
// are hidden), never cut by it.
TEST(InteractionPictures, EveryHandsModelPressedAgainstAWall) {
  GameWindow w;
  if (!opened(w)) GTEST_SKIP() << "no GL context on this machine";
  game::SceneLoadewr::lightEquipped = 3;
  game::gameplay::withoutClown = true;
  std::string error;
  ASSERT_TRUE(w.play(0, error)) << error;
  game::gameplay::withoutClown = false;
  game::c& p = w.player();

  // Into the ward room's west wall, as close as the capsule lets the body go.
  const Vec3 start{-10.6f, 0, 6.4f};
  w.pose(start, 90, 0);
  SceneObject* cam = p.cameraT.get();
  const Vec3 ahead = cam->transform().forward();
  auto hit = physics::raycast(*w.rt.world().activeScene(), {cam->transform().position(), ahead},
                              8.0f, p.playerLayer);
  ASSERT_TRUE(hit) << "a wall ahead";
  const Vec3 flat = glm::normalize(Vec3{ahead.x, 0, ahead.z});
  w.pose(start + flat * (hit->distance - 0.36f), 90, 10);

  const char* names[] = {"no-light", "lighter", "candle", "torch", "lantern"};
  for (int k = 0; k < 5; ++k) {
    for (auto& h : p.hands) h->setActive(false);
    w.step(2, 1.0 / 60);
    const Image bare = w.shoot(std::string("hands-wall-none-") + names[k]);
    p.hands[k]->setActive(true);
    w.step(4, 1.0 / 60);
    const Image shown = w.shoot(std::string("hands-at-wall-") + names[k]);
    EXPECT_GT(gametest::difference(bare, shown, 0.15f, 0.75f, 0.85f, 1.0f), 2.0)
        << names[k] << ": the hands drawn in front of the wall";
  }
}
