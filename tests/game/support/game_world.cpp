/*
 * Builds the game's engine for a test, replaces its outward-facing services with doubles and
 * drives it frame by frame. The constructor installs the engine first and provides the doubles
 * afterwards, so a scene should be loaded only once it is done. The finger helpers merely post
 * events, which take effect in a later step(), while the stick helpers step a frame themselves.
 * Lookups by path record a test failure when the object is missing. The game's statics are reset
 * at both ends of a world's life.
 */
#include "tests/game/support/game_world.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/app/engine_setup.hpp"
#include "engine/core/asset.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/config.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/scene_loadewr.hpp"

namespace gametest {

using namespace engine;

namespace {
// Statics of the game live as long as the process: each test starts afresh.
void resetGameStatics() {
  // Emptied so that the next world does not find an object belonging to one that is gone.
  game::GoogleAdMobControllerM::Instance.reset();
  game::SceneLoadewr::Instance.reset();
  game::SceneLoadewr::lightEquipped = 0;
  game::gameplay::withoutClown = false;
  game::Menu::lightEquipped = 0;
}
}  // namespace

GameWorld::GameWorld(const std::string& assets, std::shared_ptr<Platform> window) {
  // Clears what earlier code in this process left behind. A test that wants a static such as
  // withoutClown set must therefore set it after constructing the world.
  resetGameStatics();
  AssetLibrary& library = rt.services().require<AssetLibrary>();
  library.setRoot(assets.empty() ? testsupport::projectRoot() + "/assets" : assets);
  // Fixture scenes ("game/slice.json") are found beside the real assets.
  library.setOverlay(testsupport::projectRoot() + "/tests/fixtures");
  Options opts;
  // Worked out here because window is moved away in the installEngine() call below.
  opts.headless = window == nullptr;
  opts.mute = true;  // no sound device in a test, with a window or without
  opts.mute = true;
  // Static, so the worlds of one process share a single folder, which is removed when the process
  // exits.
  static testsupport::TempDir
      dataDir;  // the real store is swapped out below; nothing lands in $HOME
  opts.dataDir = dataDir.path();
  EXPECT_TRUE(installEngine(rt, opts, std::move(window)));
  Services& sv = rt.services();
  // Provided after the install, to take the place of what it registered under the same interfaces.
  // The members keep the concrete types, which the tests need to read and drive them.
  store = std::make_shared<store::MemorySettingsStore>();
  sv.provide<store::SettingsStore>(store);
  analytics = std::make_shared<services::RecordingAnalytics>();
  sv.provide<services::Analytics>(analytics);
  network = std::make_shared<services::FixedReachability>();
  sv.provide<services::NetworkReachability>(network);
  // The runtime owns this module, so the shared_ptr gets a deleter that does nothing. It lends the
  // executor to the ad service without keeping it alive.
  auto executor = std::shared_ptr<services::MainThreadExecutor>(
      rt.findModule<services::MainThreadExecutor>(), [](services::MainThreadExecutor*) {});
  ads = std::make_shared<services::ScriptedAdService>(executor);
  sv.provide<services::AdService>(ads);
  auto* config = sv.get<services::Config>();
  // Without a Config service the recorder starts with an empty list of addresses.
  links = std::make_shared<services::RecordingUrlOpener>(config ? config->linkAddresses()
                                                                : std::vector<std::string>{});
  sv.provide<services::UrlOpener>(links);
  // The tests play as on a phone: the on-screen controls are laid out from the start.
  input().setTouchControls(ui::TouchControls::Always);
}

// The body runs before the members are destroyed, so the statics let go of their objects while the
// runtime still exists.
GameWorld::~GameWorld() { resetGameStatics(); }

scene::SceneManager& GameWorld::scenes() { return rt.services().require<scene::SceneManager>(); }

ui::Input& GameWorld::input() { return rt.services().require<ui::Input>(); }

void GameWorld::useSlice() {
  // The game's build index 1 is the small test level; the menu stays the real one.
  rt.services().require<scene::Project>().setScenes(
      {{"menu", "scenes/menu.json"}, {"game", "game/slice.json"}});
}

bool GameWorld::load(int buildIndex) {
  auto l = scenes().loadScene(buildIndex);
  // EXPECT records a refusal but does not stop the test, so the result is also returned for the
  // caller to act on.
  EXPECT_EQ(l->status(), scene::LoadStatus::Ready) << l->error();
  return l->status() == scene::LoadStatus::Ready;
}

bool GameWorld::loadFile(const std::string& file) {
  auto l = scenes().loadSceneFile(file, 1);
  EXPECT_EQ(l->status(), scene::LoadStatus::Ready) << l->error();
  return l->status() == scene::LoadStatus::Ready;
}

void GameWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) rt.frame(kDelta);
}

void GameWorld::stepSeconds(double seconds) {
  // Rounds to the nearest frame, because the division can land just under a whole number and a
  // plain cast would then lose a frame. For example, 0.51 s is 30.6 frames and runs 31.
  step(static_cast<int>(std::lround(seconds / kDelta)));
}

SceneObject* GameWorld::object(const std::string& path) {
  SceneObject* o = scene().findObject(path, true);
  EXPECT_NE(o, nullptr) << "no object " << path;
  return o;
}

void GameWorld::press(const std::string& path) {
  SceneObject* o = object(path);
  auto* b = o ? o->getComponent<ui::Button>() : nullptr;
  // ASSERT leaves only this helper; the calling test carries on after the failure.
  ASSERT_NE(b, nullptr) << path << " has no Button";
  // Calls the Button directly, with no finger event and no frame stepped, so its place on the
  // screen plays no part.
  b->press();
}

void GameWorld::fingerDown(int id, Vec2 at) { input().post(ui::InputEvent::fingerDown(id, at)); }
void GameWorld::fingerMove(int id, Vec2 at) { input().post(ui::InputEvent::fingerMove(id, at)); }
void GameWorld::fingerUp(int id, Vec2 at) { input().post(ui::InputEvent::fingerUp(id, at)); }

void GameWorld::holdStick(Vec2 v) {
  auto* stick = find<ui::Joystick>();
  ASSERT_NE(stick, nullptr) << "no joystick in the scene";
  const Vec2 centre = stick->baseCenter();
  // Knob travel in pixels: half the base times the handle range, at this canvas scale.
  const float radius =
      stick->baseSize * 0.5f * stick->handleRange * find<ui::Canvas>()->currentScale();
  // The offset undoes the stick's dead zone. With a dead zone of 0.2 and a wanted length of 0.5,
  // the knob goes to 0.2 + 0.5 * 0.8 = 0.6 of the radius, which reads back as (0.6 - 0.2) / 0.8 =
  // 0.5. A zero vector takes the other branch, which avoids dividing by its length.
  const float len = glm::length(v), dz = stick->deadZone;
  // The stick reads 0 inside its dead zone and rises linearly to 1 at the rim.
  const Vec2 offset = len > 0 ? v / len * (dz + len * (1 - dz)) * radius : Vec2(0);
  // Only the first call puts the finger down. Later calls drag the same finger until
  // releaseStick() clears the flag.
  if (!mStickHeld) fingerDown(0, centre);
  fingerMove(0, centre + offset);
  mStickHeld = true;
  step();
}

void GameWorld::releaseStick() {
  if (auto* stick = find<ui::Joystick>()) fingerUp(0, stick->baseCenter());
  // Cleared even when the scene has no joystick, so the next holdStick() starts with a new touch.
  mStickHeld = false;
  step();
}

Vec2 GameWorld::screenCentre(const std::string& path) {
  SceneObject* o = object(path);
  auto* r = o ? o->getComponent<ui::RectTransform>() : nullptr;
  // A missing object or one without a RectTransform gives (0, 0), which is also a valid screen
  // position.
  if (!r) return Vec2(0);
  return r->screenRect().center();
}

int32_t GameWorld::stored(const std::string& key) { return store->getInt(key); }
void GameWorld::storeValue(const std::string& key, int32_t value) { store->setInt(key, value); }

bool GameWorld::sentEvent(const std::string& name) const {
  const auto& e = analytics->events();
  return std::find(e.begin(), e.end(), name) != e.end();
}

// Only writes to the store, so call it before the load that should see these values.
void GameWorld::returningPlayer() {
  storeValue("init", 1);
  storeValue("firsttime", 1);
  storeValue("adConsent", 2);
}

bool GameWorld::visitMenu() {
  if (!load(0)) return false;
  step();
  return true;
}

}  // namespace gametest
