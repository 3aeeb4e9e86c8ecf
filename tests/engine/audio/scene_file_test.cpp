// Sources, listeners and their sounds set up from a scene file, the way the
// game's scenes do it; a sound that does not exist refuses the scene.
#include <gtest/gtest.h>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_loader.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;
using namespace engine::audio;

// Loads a small scene from JSON text through the SceneManager and checks the AudioSource that
// comes out of it, then loads the same text with a misspelt sound name and expects a failure.
// SetUp points the asset library at the project's real assets, installs a silent device and adds
// the manager to the runtime, so both tests start from a runtime ready to load.
class AudioScene : public ::testing::Test {
 protected:
  void SetUp() override {
    t.assets().setRoot(testsupport::projectRoot() + "/assets");
    setSoundCacheDir("");
    AudioDevice::install(t.rt, {.silent = true});
    manager = std::make_shared<scene::SceneManager>(t.rt);
    t.rt.addModule(manager);
  }
  testsupport::TestRuntime t;
  std::shared_ptr<scene::SceneManager> manager;
};

// Player and phone share the height 1.7, so their distance is exactly the 4 along x that the gain
// check counts on.
constexpr const char* kPhoneScene = R"({
  "format": 1, "name": "phone",
  "objects": [
    { "name": "Player", "position": [0, 1.7, 0],
      "components": [ { "type": "AudioListener" } ] },
    { "name": "cellPhone", "position": [4, 1.7, 0],
      "components": [ { "type": "AudioSource", "fields": {
        "clip": "sounds/phone_ring", "loop": true, "spatialBlend": 1, "minDistance": 2,
        "maxDistance": 12, "rolloffMode": "Linear", "pauseWithGame": true,
        "caption": "[a phone rings nearby]" } } ] }
  ]
})";

TEST_F(AudioScene, SceneFileSetsUpASourceThatPlaysOnAwake) {
  auto load = manager->loadSceneText(kPhoneScene, "phone.json");
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  auto* phone = t.rt.world().findObject("cellPhone")->getComponent<AudioSource>();
  ASSERT_NE(phone, nullptr);
  ASSERT_TRUE(phone->clip());
  // This caption belongs to the clip. The scene's "[a phone rings nearby]" is set on the source
  // and must leave the shared clip's own text alone.
  EXPECT_EQ(phone->clip()->caption(), "[phone ringing]");
  EXPECT_EQ(phone->rolloffMode, RolloffMode::Linear);
  t.step(2);
  EXPECT_TRUE(phone->isPlaying()) << "playOnAwake is on by default";
  // Listener 4 m away, linear from 2 to 12 m: (12 - 4) / 10.
  EXPECT_NEAR(phone->gain(), 0.8f, 1e-5f);
}

TEST_F(AudioScene, AMissingSoundRefusesTheScene) {
  std::string text = kPhoneScene;
  // 17 is the length of "sounds/phone_ring", so just the name is swapped and the JSON around it
  // stays valid.
  text.replace(text.find("sounds/phone_ring"), 17, "sounds/phone_rnig");
  auto load = manager->loadSceneText(text, "phone.json");
  EXPECT_EQ(load->status(), scene::LoadStatus::Failed);
  EXPECT_NE(load->error().find("sounds/phone_rnig"), std::string::npos) << load->error();
}

}  // namespace
