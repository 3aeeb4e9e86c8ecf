/*
 * Prepares the small level for trying out interactions and reads back what the player would see
 * and hear. The constructor loads the level and looks up player and level, which the other helpers
 * then use without searching again. A typical run goes from add() to face(), which brings up the
 * prompt, and on to a tap; pickUp() does all of it in one call. The hint and sound helpers only
 * read state, so a frame must have run for them to show a change.
 */
#include "tests/game/support/interaction_bench.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"

namespace gametest {

using namespace engine;

InteractionBench::InteractionBench(int objective) {
  // The scene list and the stored objective both have to be in place before load(1), which uses
  // them.
  useSlice();
  storeValue("LevelNo", objective);
  EXPECT_TRUE(load(1));
  step();
  // These pointers belong to the scene just loaded. Loading another one does not update them.
  level = find<game::gameplay>();
  player = find<game::c>();
  level->startGame();
  object("/Clown")->transform().setPosition({-25, 0, 25});
  step();
}

// Objects line up along x by the running count mPlaced: the first stands at 4, the second at 7,
// the third at 10. Being 0.6 m wide, they leave gaps of 2.4 m.
SceneObject& InteractionBench::add(const std::string& name, game::Interactable::objectType type,
                                   bool children) {
  SceneObject& o = scene().createObject(name);
  // Each one stands apart, in the open south of the start, 1.6 m up (eye height).
  o.transform().setPosition({4.0f + 3.0f * static_cast<float>(mPlaced++), 1.6f, -4.0f});
  o.setTag("interactable");
  o.addComponent<MeshFilter>().mesh = MeshBuilder().box(Vec3(0), Vec3(0.6f)).build();
  o.addComponent<render::MeshRenderer>();
  o.addComponent<physics::BoxCollider>().setSize(Vec3(0.6f));
  o.addComponent<game::Interactable>().Type = type;
  if (children) scene().createObject("Shadow", &o);
  return o;
}

void InteractionBench::face(SceneObject& target) {
  const Vec3 at = target.transform().position();
  // 1.2 m south of it, facing north (+z), the eye level with its middle.
  SceneObject& body = player->object();
  // For the first object, at (4, 1.6, -4), the body goes to (4, 0, -5.2). The box's near side is
  // then 0.9 m from the eyes.
  body.transform().setPositionAndRotation({at.x, at.y - 1.6f, at.z - 1.2f}, Quat(1, 0, 0, 0));
  if (auto* l = find<game::look>()) l->setPitch(0);
  step(2);
}

void InteractionBench::lookAway() {
  player->object().transform().setPositionAndRotation({0, 0, 0}, quatFromEuler({0, 180, 0}));
  if (auto* l = find<game::look>()) l->setPitch(-30);
  step(2);
  // Levelled only after the two frames that looked away; no frame runs here with the new pitch.
  if (auto* l = find<game::look>()) l->setPitch(0);
}

void InteractionBench::tap(const std::string& path) {
  // Read once, so press and release land on the same point even if the layout changes in between.
  // Finger 7 leaves finger 0 free for the stick.
  const Vec2 at = screenCentre(path);
  fingerDown(7, at);
  step();
  fingerUp(7, at);
  step();
}

bool InteractionBench::pickUp(const std::string& name, bool children) {
  SceneObject& item = add(name, game::Interactable::pickable, children);
  face(item);
  if (!interactShown()) return false;
  tapInteract();
  // carrying alone is not enough, since the interaction may still be running. The wait ends after
  // 120 frames, or 2 s, whatever the state.
  stepUntil([&] { return player->carrying && !player->interacting; }, 120);
  return player->carrying && player->objectCarrying.get() == &item;
}

void InteractionBench::giveQuestObjects() {
  // Both lists are emptied and refilled in the same order, so slot N means the same object in
  // each, also after a second call.
  quest.clear();
  player->questObjects.clear();
  for (int i = 0; i < 20; ++i) {
    SceneObject& q = scene().createObject("Quest" + std::to_string(i));
    q.transform().setPosition({-20, 0, -20});
    quest.push_back(&q);
    player->questObjects.emplace_back(q);
  }
}

bool InteractionBench::marked(int slot) {
  // at() throws for a slot out of range, and so for any slot before giveQuestObjects(). A negative
  // slot turns into a huge index and throws too.
  return quest.at(static_cast<size_t>(slot))->getComponent<game::footStepTarget>() != nullptr;
}

bool InteractionBench::interactShown() {
  SceneObject* b = player->interactButton.get();
  return b && b->activeSelf();
}

bool InteractionBench::hintShown() { return player->hint && player->hint->object().activeSelf(); }

// Empty while the hint is hidden, even if its text object still holds old words.
std::string InteractionBench::hintText() { return hintShown() ? player->hint->text : ""; }

bool InteractionBench::levelHintShown() {
  return level->hintText && level->hintText->object().activeSelf();
}

std::string InteractionBench::levelHint() { return levelHintShown() ? level->hintText->text : ""; }

size_t InteractionBench::pointSounds() {
  auto* audio = scene().findSystem<audio::AudioSystem>();
  return audio ? audio->pointVoiceCount() : 0;
}

std::vector<std::string> InteractionBench::soundsPlaying() {
  std::vector<std::string> clips;
  auto* audio = scene().findSystem<audio::AudioSystem>();
  if (!audio) return clips;
  std::vector<audio::VoiceFrame> voices;
  // A clip sounding on two voices is listed twice; voices without a clip are left out.
  audio->collect(voices);
  for (const audio::VoiceFrame& v : voices)
    if (v.voice && v.voice->clip) clips.push_back(v.voice->clip->path());
  return clips;
}

}  // namespace gametest
