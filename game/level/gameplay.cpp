/*
 * Prepares the scene for the stored objective and runs the panels, pausing and scene changes
 * around it. setUp() settles level and level1, which the later methods rely on; start() then shows
 * the balances and begins outcome tracking. The time scale is shared state: showObjectives() and
 * Pausebutton() set it to 0, startGame() and Resumebutton() put it back to 1. Leaving goes through
 * loadLevel(), which keeps the running load in loading for update() to draw. The next scene learns
 * its objective only from the stored number, so that must be written before the load is started.
 */
#include "game/level/gameplay.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
// An unset reference is skipped, so setUp() can tag props that a scene leaves out.
void tag(const Ref<SceneObject>& o, const char* t) {
  if (SceneObject* obj = o.get()) obj->setTag(t);
}
}  // namespace

// ---------------------------------------------------------------------------
// Set-up, beginning of play, frame tick, focus

void gameplay::onSceneLoaded() { setUp(); }

void gameplay::setUp() {
  Context& c = ctx();
  int32_t stored = progress::read(c, progress::kLevelNo);
  level = objectiveToPlay(stored);
  // A stored kObjectiveCount is what cleared() writes after the last objective, so it is expected
  // and not logged.
  if (level != stored && stored != kObjectiveCount)
    logf("Stored objective number {} is out of range; playing objective 1", stored);
  // level counts from 0 and indexes the lists; level1 is for display and also multiplies the
  // reward in cleared(). Level 0 is shown as 1 and pays RewardLevel times 1.
  level1 = level + 1;
  for (auto& t : objectiveNo) setText(t, std::to_string(level1));
  if (level < static_cast<int>(initialObjectives.size())) {
    setText(objectivesText, initialObjectives[static_cast<size_t>(level)]);
  }

  // The rules only add the "interactable" tag. A prop the objective does not use keeps whatever
  // tag the scene gave it.
  const ObjectiveRules& rules = objectiveRules(level);
  if (rules.carUsable) tag(car, "interactable");
  if (rules.doorGlassUsable) tag(doorGlass, "interactable");
  if (rules.carDoorUsable) tag(carDoor, "interactable");
  if (rules.spareWheelUsable) {
    tag(spareWheel, "interactable");
    if (SceneObject* w = spareWheel.get()) mark(*w);
  }
  // Comes after the block above, so a wheel that is already fitted ends up hidden whatever that
  // block did.
  if (rules.spareWheelFitted) setActive(spareWheel, false);
  if (rules.pliersUsable) {
    tag(pliers, "interactable");
    if (SceneObject* p = pliers.get()) mark(*p);
  }

  // With no entry for this objective the player stays where the scene put him, and a warning is
  // logged; the clown is treated the same way below.
  if (SceneObject* p = player.get()) {
    if (level < static_cast<int>(playerPositions.size())) {
      const Placement& pose = playerPositions[static_cast<size_t>(level)];
      p->transform().setPositionAndRotation(pose.position, pose.rotation);
    } else {
      warnf("{}: playerPositions has no entry {}", object().path(), level);
    }
  }
  if (SceneObject* k = clown.get()) {
    if (level < static_cast<int>(clownPositions.size())) {
      // Only the position is passed on; the rotation in the clown's entry has no effect.
      placeClown(*k, clownPositions[static_cast<size_t>(level)].position);
    } else {
      warnf("{}: clownPositions has no entry {}", object().path(), level);
    }
    // The clown stands idle until begin() sets it to patrol, which startGame() schedules only for
    // objectives whose rules say so.
    if (auto* ai = k->getComponent<aiBehaviour>()) ai->state = aiBehaviour::standingIdle;
    if (withoutClown) k->setActive(false);
  }
  if (level < static_cast<int>(objectives.size())) {
    setActive(objectives[static_cast<size_t>(level)], true);
  } else {
    warnf("{}: objectives has no group {}", object().path(), level);
  }
}

void gameplay::start() {
  Context& c = ctx();
  // Restart() and Next() start a load without touching the time scale, which a pause or a failure
  // has set to 0, so play must set it back here.
  time().setTimeScale(1);
  showBalances();
  designEvent(c, "Level Started " + std::to_string(level1));
  if (SceneObject* p = findWithTag("Player"))
    if (auto* source = p->getComponent<audio::AudioSource>()) source->setEnabled(true);
  if (footStepBtn) footStepBtn->interactable = true;
  // Records the diamond balance and the camera's field of view as they are before play changes
  // them; diamondsEarnedInPlay() and backToPlay() depend on these values.
  beginOutcomeTracking();
  if (progress::takeResetNotice(c)) {  // a run that starts in the level
    setActive(errorPanel, true);
    setText(errorText, std::string(progress::kResetNotice));
  }
  if (GoogleAdMobControllerM::Instance) {
    GoogleAdMobControllerM::Instance->HideRectBanner();
    GoogleAdMobControllerM::Instance->ShowBanner();
  }
}

void gameplay::update() {
  // loading is null until loadLevel() has stored a load, and the image is left alone until then.
  if (loading && loadingImg) loadingImg->fillAmount = loading->progress();
}

void gameplay::onApplicationFocus(bool focused) {
  // Only losing the focus resets the controls; gaining it changes nothing.
  if (focused) return;
  if (c* player = find<c>()) player->resetControls();
}

void gameplay::showBalances() { progress::showBalances(ctx(), gems, diamnonds); }

void gameplay::play(const AssetRef<audio::AudioClip>& clip) {
  if (sounds && clip) sounds->playOneShot(clip);
}

// ---------------------------------------------------------------------------
// Objective panel and hint line

void gameplay::showObjectives(int i) {
  // With i = 0 the panel goes back to the objective's initial description; any other value keeps
  // the text it already holds. The game then stands still until startGame() closes the panel.
  play(hint);
  if (i == 0 && level < static_cast<int>(initialObjectives.size()))
    setText(objectivesText, initialObjectives[static_cast<size_t>(level)]);
  setActive(objectivesPanel, true);
  time().setTimeScale(0);
}

void gameplay::startGame() {
  play(hint);
  setActive(objectivesPanel, false);
  time().setTimeScale(1);
  // The panel can be opened and closed again during play. first is set on the first closing, so
  // the patrol is scheduled once per scene and later closings only resume the game.
  if (first) return;
  first = true;
  if (objectiveRules(level).clownPatrols) invoke("begin", 2.0);
}

void gameplay::begin() {
  if (SceneObject* k = clown.get())
    if (auto* ai = k->getComponent<aiBehaviour>()) ai->state = aiBehaviour::Patrol;
}

// Chooses the sound and shows the line; the wording is not set here. Zero plays hint, any other
// value alert.
void gameplay::showHint(int i) {
  play(i != 0 ? alert : hint);
  if (hintText) hintText->object().setActive(true);
  // A later hint gets its own six seconds: the earlier hide would cut it short.
  cancelInvoke("hideHint");
  invoke("hideHint", 6.0);
}

// Besides the timed call, backToPlay() calls this directly, because failed() cancels the pending
// invokes and with them the timed hide.
void gameplay::hideHint() {
  if (hintText) hintText->object().setActive(false);
}

// ---------------------------------------------------------------------------
// Pause and resume

void gameplay::setPhoneVolume(float volume) {
  // Pausing and failing mute the phone, resuming and a second chance set it to full volume. An
  // inactive phone is skipped and keeps its volume.
  SceneObject* phone = cellPhone.get();
  if (!phone || !phone->activeSelf()) return;
  if (auto* source = phone->getComponent<audio::AudioSource>()) source->volume = volume;
}

void gameplay::Pausebutton() {
  if (auto* stick = find<ui::Joystick>()) stick->resetControls();
  if (auto* field = find<FixedTouchField>()) field->resetC();
  play(hint);
  setPhoneVolume(0);
  // Held, not stopped, so that resuming brings it back where it was.
  if (music && music->isPlaying()) {
    music->pause();
    // Set only if the music was really playing, so that resuming does not start music that was
    // already silent.
    mMusicHeld = true;
  }
  setActive(PauseScreen, true);
  time().setTimeScale(0);
  // The ad routine waits in real time, so it still runs with the time scale at 0.
  startRoutine("IEShowAd", IEShowAd(0));
}

void gameplay::Resumebutton() {
  if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->HideRectBanner();
  setPhoneVolume(1);
  if (music && mMusicHeld) music->unPause();
  // Cleared after use, so a second resume does not unpause the music again.
  mMusicHeld = false;
  play(hint);
  setActive(PauseScreen, false);
  time().setTimeScale(1);
}

// ---------------------------------------------------------------------------
// Leaving the level

void gameplay::pickTip() {
  // With no tips the loading text stays as the scene set it.
  if (loadingHints.empty()) return;
  // Any tip of the list, the last one too.
  int r = ctx().random.range(0, static_cast<int>(loadingHints.size()));
  setText(loadingText, loadingHints[static_cast<size_t>(r)]);
}

// The load runs on while this scene is still up, and update() shows its progress. Without a
// SceneManager service nothing is loaded and loading keeps its old value.
void gameplay::loadLevel(int buildIndex) {
  if (auto* scenes = ctx().services.get<scene::SceneManager>())
    loading = scenes->loadSceneAsync(buildIndex);
}

// Loads whatever objective is stored. After a failure that is the same one; after cleared() the
// number has already moved on. The time scale is left to start() of the loaded scene.
void gameplay::Restart() {
  pickTip();
  setActive(loadingPanel, true);
  play(hint);
  loadLevel(kGameScene);
}

void gameplay::NextLevel() {
  pickTip();
  setActive(loadingPanel, true);
  // cleared() stops the music, so it has to be started again here rather than unpaused.
  if (music) music->play();
  play(hint);
  // After the tenth objective the next play starts the chain again, as Next does.
  if (progress::read(ctx(), progress::kLevelNo) >= kObjectiveCount) {
    log("Level 10 is running");
    // Must come before the load, since the new scene's setUp() reads this number. Clearing the
    // tenth objective stores 10; 10 >= 10 turns it into 0, and the next scene shows objective 1.
    // Lower numbers are kept, because cleared() has already advanced them.
    progress::write(ctx(), progress::kLevelNo, 0);
  }
  loadLevel(kGameScene);
  time().setTimeScale(1);
}

void gameplay::Menubutton() {
  pickTip();
  setActive(loadingPanel, true);
  if (music) music->play();
  play(hint);
  loadLevel(kMenuScene);
  hideRectBanner();
  // The scale is restored here because the menu is a different scene, and the reset in start()
  // belongs to this controller.
  time().setTimeScale(1);
}

// Makes the same choice of objective as NextLevel() but picks no tip, plays no sound and leaves
// the time scale for start() to reset.
void gameplay::Next() {
  setActive(loadingPanel, true);
  if (progress::read(ctx(), progress::kLevelNo) >= kObjectiveCount) {
    log("Level 10 is running");
    progress::write(ctx(), progress::kLevelNo, 0);
  }
  loadLevel(kGameScene);
}

void gameplay::RateUs() { openLink(ctx(), "links.store_page"); }

// ---------------------------------------------------------------------------

void gameplay::bind(ClassBuilder<gameplay>& b) {
  // The strings keep the members' exact spelling, odd ones such as "diamnonds" included. Values
  // that the code works out itself, such as level, level1, first and rewardType, are not bound.
  b.field("footStepsObj", &gameplay::footStepsObj)
      .field("ClearedScreen", &gameplay::ClearedScreen)
      .field("watchVideoPanel", &gameplay::watchVideoPanel)
      .field("PauseScreen", &gameplay::PauseScreen)
      .field("collectAnim", &gameplay::collectAnim)
      .field("failedScreen", &gameplay::failedScreen)
      .field("loadingPanel", &gameplay::loadingPanel)
      .field("objectivesPanel", &gameplay::objectivesPanel)
      .field("notEnough", &gameplay::notEnough)
      .field("cleared1", &gameplay::cleared1)
      .field("cleared2", &gameplay::cleared2)
      .field("errorPanel", &gameplay::errorPanel)
      .field("playerPositions", &gameplay::playerPositions)
      .field("clownPositions", &gameplay::clownPositions)
      .field("clown", &gameplay::clown)
      .field("player", &gameplay::player)
      .field("car", &gameplay::car)
      .field("carDoor", &gameplay::carDoor)
      .field("spareWheel", &gameplay::spareWheel)
      .field("pliers", &gameplay::pliers)
      .field("doorGlass", &gameplay::doorGlass)
      .field("objectives", &gameplay::objectives)
      .field("RewardLevel", &gameplay::RewardLevel)
      .field("objectiveNo", &gameplay::objectiveNo)
      .field("gems", &gameplay::gems)
      .field("diamnonds", &gameplay::diamnonds)
      .field("loadingImg", &gameplay::loadingImg)
      .field("objectivesText", &gameplay::objectivesText)
      .field("gemsEarned", &gameplay::gemsEarned)
      .field("diamondsEarned", &gameplay::diamondsEarned)
      .field("gemsEarned2", &gameplay::gemsEarned2)
      .field("diamondsEarned2", &gameplay::diamondsEarned2)
      .field("hintText", &gameplay::hintText)
      .field("errorText", &gameplay::errorText)
      .field("initialObjectives", &gameplay::initialObjectives)
      .field("loadingHints", &gameplay::loadingHints)
      .field("music", &gameplay::music)
      .field("sounds", &gameplay::sounds)
      .field("levelComplete", &gameplay::levelComplete)
      .field("alert", &gameplay::alert)
      .field("hint", &gameplay::hint)
      .field("success", &gameplay::success)
      .field("moreSoon", &gameplay::moreSoon)
      .field("loadingText", &gameplay::loadingText)
      .field("footStepButton", &gameplay::footStepButton)
      .field("footStepTimer", &gameplay::footStepTimer)
      .field("footStepDuration", &gameplay::footStepDuration)
      .field("footStepTotalTime", &gameplay::footStepTotalTime)
      .field("loadingAd", &gameplay::loadingAd)
      .field("cellPhone", &gameplay::cellPhone)
      .field("vfxParticals", &gameplay::vfxParticals)
      .field("footStepBtn", &gameplay::footStepBtn)
      .field("footStepBtn1", &gameplay::footStepBtn1);
  // invoke() refers to begin, hideHint and cleared by these strings, so a name here and its
  // invoke() call must change together.
  b.method("Pausebutton", &gameplay::Pausebutton)
      .method("Resumebutton", &gameplay::Resumebutton)
      .method("Restart", &gameplay::Restart)
      .method("Menubutton", &gameplay::Menubutton)
      .method("NextLevel", &gameplay::NextLevel)
      .method("Next", &gameplay::Next)
      .method("RateUs", &gameplay::RateUs)
      .method("showObjectives", &gameplay::showObjectives)
      .method("startGame", &gameplay::startGame)
      .method("begin", &gameplay::begin)
      .method("showHint", &gameplay::showHint)
      .method("hideHint", &gameplay::hideHint)
      .method("ShowAd", &gameplay::ShowAd)
      .method("showIntAdf", &gameplay::showIntAdf)
      .method("hideRectBanner", &gameplay::hideRectBanner)
      .method("showIntAd", &gameplay::showIntAd)
      .method("showRectBanner", &gameplay::showRectBanner)
      .method("clearAfterDelay", &gameplay::clearAfterDelay)
      .method("cleared", &gameplay::cleared)
      .method("failed", &gameplay::failed)
      .method("collect", &gameplay::collect)
      .method("rewardAd", &gameplay::rewardAd)
      .method("reward", &gameplay::reward)
      .method("secondChance", &gameplay::secondChance)
      .method("secondChanceDiamonds", &gameplay::secondChanceDiamonds)
      .method("VFXParticals", &gameplay::VFXParticals);
  // Adds the footsteps methods to the same builder; their list is kept beside their code.
  bindFootSteps(b);
}
GH_REGISTER_COMPONENT(gameplay);

}  // namespace game
