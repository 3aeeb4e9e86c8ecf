// The player's settings: stored under their own keys, applied at once,
// refused or clamped when bad, kept across a restart and a kill, and the
// panel, the look, the touch layout and the captions that follow them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/services/display.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/look.hpp"
#include "game/settings/player_settings.hpp"
#include "game/settings/settings_panel.hpp"
#include "tests/game/support/game_world.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

// The device comes from the world's own service registry, so the tests read what the settings
// pushed to it and not the settings' own copy.
audio::AudioDevice& deviceOf(GameWorld& w) { return w.rt.services().require<audio::AudioDevice>(); }

// A failed ASSERT inside a void helper returns from the helper alone: the failure is recorded, but
// the calling test runs on.
void visitMenu(GameWorld& w) {
  w.returningPlayer();
  ASSERT_TRUE(w.visitMenu());
}

// Values a player might choose, set through the settings.
void choose(game::PlayerSettings& s) {
  // Where the fresh-store test names a default (1 for master and look, 0.8 for music, off for the
  // switches), the value here differs, so a setting that was lost cannot pass for one that was
  // kept.
  s.setMasterVolume(0.4f);
  s.setMusicVolume(0.25f);
  s.setEffectsVolume(0.6f);
  s.setLookSensitivity(1.7f);
  s.setInvertLook(true);
  s.setCaptions(true);
  s.setFullscreen(true);
  s.setTouch("Joystick", {{120, -40}, 1.3f});
}

// Has to mirror choose() value for value. A const reference lets it take a temporary built
// straight from a reopened store.
void expectChosen(const game::PlayerSettings& s) {
  EXPECT_FLOAT_EQ(s.masterVolume(), 0.4f);
  EXPECT_FLOAT_EQ(s.musicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(s.effectsVolume(), 0.6f);
  EXPECT_FLOAT_EQ(s.lookSensitivity(), 1.7f);
  EXPECT_TRUE(s.invertLook());
  EXPECT_TRUE(s.captions());
  EXPECT_TRUE(s.fullscreen());
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the commas
  // inside the braces.
  EXPECT_EQ(s.touch("Joystick"), (game::TouchPlacement{{120, -40}, 1.3f}));
}

}  // namespace

TEST(PlayerSettings, AFreshStoreGivesTheDefaultsAndAChangeIsStoredAndAppliedAtOnce) {
  GameWorld w;
  game::PlayerSettings& s = game::playerSettings(w.rt.ctx());
  EXPECT_FLOAT_EQ(s.masterVolume(), 1);
  EXPECT_FLOAT_EQ(s.musicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(s.lookSensitivity(), 1);
  EXPECT_FALSE(s.invertLook() || s.captions() || s.fullscreen());
  EXPECT_EQ(s.touch("Joystick"), game::TouchPlacement{});
  EXPECT_EQ(w.stored("settings.saved"), 0)
      << "nothing is written until the player changes something";
  choose(s);
  // Volumes and sensitivity are stored as whole hundredths: 0.4 becomes 40, 1.7 becomes 170.
  EXPECT_EQ(w.stored("settings.masterVolume"), 40);
  EXPECT_EQ(w.stored("settings.lookSensitivity"), 170);
  // An offset is stored as it is, a size as hundredths above or below 1: 1.3 becomes 30, which
  // leaves 0 to mean the normal size.
  EXPECT_EQ(w.stored("touch.Joystick.x"), 120);
  EXPECT_EQ(w.stored("touch.Joystick.size"), 30);
  EXPECT_EQ(w.stored("touch.custom"), 1);
  // No frame has run since choose(), so these values can only have reached the device and the
  // display from the setters themselves.
  audio::AudioDevice& dev = deviceOf(w);
  EXPECT_FLOAT_EQ(dev.masterVolume(), 0.4f);
  EXPECT_FLOAT_EQ(dev.groupVolume(audio::AudioGroup::Music), 0.25f);
  EXPECT_FLOAT_EQ(dev.groupVolume(audio::AudioGroup::Effects), 0.6f);
  EXPECT_TRUE(dev.captionsEnabled());
  EXPECT_TRUE(w.rt.services().require<services::Display>().fullscreen());
}

TEST(PlayerSettings, ValuesOutOfRangeAreClampedAndNonNumbersRefusedWithOneLineEach) {
  GameWorld w;
  game::PlayerSettings& s = game::playerSettings(w.rt.ctx());
  // Set before the log capture begins, to give the refused NaN below a value other than the
  // default to preserve.
  s.setLookSensitivity(1.5f);
  LogCapture logs;
  s.setMasterVolume(7);
  EXPECT_FLOAT_EQ(s.masterVolume(), 1);
  // NaN compares false with both limits, so clamping has no answer for it. The setter has to keep
  // the old 1.5, where the 7 above was pulled to 1.
  s.setLookSensitivity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(s.lookSensitivity(), 1.5f) << "the stored value is not lost";
  s.setMusicVolume(-3);
  EXPECT_FLOAT_EQ(s.musicVolume(), 0);
  // Infinity could be clamped to the largest offset, but it counts as a non-number: the whole
  // placement is refused and the control keeps its default.
  s.setTouch("SprintButton", {{std::numeric_limits<float>::infinity(), 0}, 1});
  EXPECT_EQ(s.touch("SprintButton"), game::TouchPlacement{});
  // One line for each bad call: 7, NaN, -3 and infinity.
  EXPECT_EQ(logs.lines().size(), 4u);
  EXPECT_EQ(w.stored("settings.lookSensitivity"), 150);
}

TEST(PlayerSettings, StoredValuesOutOfRangeAreClampedOnReading) {
  store::MemorySettingsStore store;
  store.setInt("settings.saved", 1);
  store.setInt("settings.masterVolume", 700);
  store.setInt("settings.lookSensitivity", -20);
  store.setInt("settings.captions", 1);
  store.setInt("touch.Joystick.x", 99999);
  store.setInt("touch.Joystick.size", 900);
  // Capturing starts before the constructor, which is where the stored values are read and
  // complained about.
  LogCapture logs;
  game::PlayerSettings s(store);
  EXPECT_FLOAT_EQ(s.masterVolume(), 1);
  EXPECT_FLOAT_EQ(s.lookSensitivity(), game::PlayerSettings::kMinSensitivity);
  EXPECT_TRUE(s.captions());
  // The two lines belong to 700 and -20. The bad touch entries have added none by now, as touch()
  // has not been called yet.
  EXPECT_EQ(logs.lines().size(), 2u);
  game::TouchPlacement p = s.touch("Joystick");
  EXPECT_FLOAT_EQ(p.offset.x, game::PlayerSettings::kMaxControlOffset);
  // A stored 900 would mean 1 + 9 = 10 times the normal size, so the upper limit applies.
  EXPECT_FLOAT_EQ(p.size, game::PlayerSettings::kMaxControlSize);
  EXPECT_EQ(store.getInt("settings.masterVolume"), 700) << "reading changes nothing stored";
}

TEST(PlayerSettings, SurviveARestartOfTheProgram) {
  testsupport::TempDir dir;
  {
    // The settings hold on to the store they are given, so the store is declared first and
    // destroyed last. Leaving the block ends both before the directory is opened again.
    auto store = store::openSettingsStore(dir.path());
    game::PlayerSettings s(*store);
    choose(s);
  }
  auto store = store::openSettingsStore(dir.path());
  // Checked before the values: with a store that does not last, a mismatch would say nothing about
  // the restart.
  ASSERT_TRUE(store->status().persistent());
  expectChosen(game::PlayerSettings(*store));
}

TEST(PlayerSettings, SurviveAKillRightAfterTheyAreSet) {
  testsupport::TempDir dir;
  // The child sends one byte through this pipe once its setters have returned, so the parent kills
  // it neither too early nor after a guessed delay.
  int ack[2];
  ASSERT_EQ(pipe(ack), 0);
  pid_t child = fork();
  if (child == 0) {
    close(ack[0]);
    // Opened in the child, after the fork, because an SQLite connection must not be carried across
    // one.
    auto store = store::openSettingsStore(dir.path());
    game::PlayerSettings s(*store);
    choose(s);
    char done = 1;
    // _exit leaves without running the exit handlers or flushing the buffers copied from the
    // parent, and keeps the child from carrying on as a second test run.
    if (write(ack[1], &done, 1) != 1) _exit(3);
    // pause() returns after a handled signal, hence the loop. The child never leaves this scope,
    // so no destructor gets a chance to write the settings late.
    for (;;) pause();  // killed here, its settings told as stored
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 instead of blocking for ever.
  close(ack[1]);
  char done = 0;
  ASSERT_EQ(read(ack[0], &done, 1), 1);
  // SIGKILL cannot be caught, so whatever the next open finds was already handed over when the
  // setters returned.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting reaps the child and makes sure it is gone, along with any file locks it held, before
  // the store is opened again.
  waitpid(child, &status, 0);
  close(ack[0]);
  // Tells a child that was killed as planned from one that ended by itself, for instance through
  // _exit(3).
  ASSERT_TRUE(WIFSIGNALED(status));
  auto store = store::openSettingsStore(dir.path());
  expectChosen(game::PlayerSettings(*store));
}

// ---------------------------------------------------------------------------
// The panel

TEST(SettingsPanel, OpensWithWhatIsStoredAndStoresEveryChangeAtOnce) {
  GameWorld w;
  // Stored before the menu is loaded, so the panel has these values to show when it opens.
  w.storeValue("settings.saved", 1);
  w.storeValue("settings.masterVolume", 70);
  w.storeValue("settings.musicVolume", 80);
  w.storeValue("settings.effectsVolume", 100);
  w.storeValue("settings.lookSensitivity", 100);
  visitMenu(w);
  w.press("/Menu/MainPanel/Settings");
  w.stepSeconds(0.4);
  const std::string card = "/Menu/Settings/Panel/Card/";
  ASSERT_TRUE(w.object("/Menu/Settings/Panel")->activeSelf());
  auto* master = w.object(card + "Master")->getComponent<ui::Slider>();
  // The slider counts in percent, 0 to 100, while the settings and the device count from 0 to 1.
  EXPECT_FLOAT_EQ(master->value(), 70);
  EXPECT_EQ(w.object(card + "MasterValue")->getComponent<ui::Text>()->text, "70%");
  // A finger drags the music slider to its left end: music off.
  ui::RectTransform* music = w.object(card + "Music")->getComponent<ui::RectTransform>();
  Vec2 from = music->screenRect().center();
  // The target lies 40 px past the left edge, so the slider has to stop at its minimum, wherever
  // the drag began.
  Vec2 to{music->screenRect().min.x - 40, from.y};
  w.fingerDown(1, from);
  w.step();
  w.fingerMove(1, to);
  w.step();
  w.fingerUp(1, to);
  w.step();
  EXPECT_EQ(w.stored("settings.musicVolume"), 0);
  EXPECT_FLOAT_EQ(deviceOf(w).groupVolume(audio::AudioGroup::Music), 0);
  EXPECT_EQ(w.object(card + "MusicValue")->getComponent<ui::Text>()->text, "0%");
  // The menu's music is now silent, its effects are not.
  w.step();
  auto* tune = w.object("/MenuController/Music")->getComponent<audio::AudioSource>();
  // Volume 0 mutes the tune without stopping it, so it can be heard again as soon as the slider
  // goes up.
  EXPECT_TRUE(tune->isPlaying());
  EXPECT_FLOAT_EQ(tune->gain(), 0);
  // A tap on a toggle.
  w.fingerDown(2, w.screenCentre(card + "Captions"));
  w.step();
  w.fingerUp(2, w.screenCentre(card + "Captions"));
  w.step();
  EXPECT_EQ(w.stored("settings.captions"), 1);
  EXPECT_TRUE(deviceOf(w).captionsEnabled());
  w.press(card + "Close");
  w.stepSeconds(0.4);
  EXPECT_FALSE(w.object("/Menu/Settings/Panel")->activeSelf());
}

// A window the player can flip with its own key, as F11 flips the real one.
class KeyedDisplay : public services::Display {
 public:
  bool fullscreen() const override { return mOn; }
  bool setFullscreen(bool on) override {
    // The state is set before changed() is called, so a listener that asks fullscreen() gets the
    // new answer. Reporting real changes alone keeps a listener that sets the same state again
    // from going round in a loop.
    if (on != mOn) mOn = on, changed(on);
    return true;
  }
  // Goes past setFullscreen(), as a window key would: the settings can learn of it only through
  // changed().
  void pressF11() { mOn = !mOn, changed(mOn); }

 private:
  bool mOn = false;
};

TEST(SettingsPanel, TheWindowKeyIsStoredAndTheOpenPanelFollowsIt) {
  GameWorld w;
  auto display = std::make_shared<KeyedDisplay>();
  // Provided before the menu is visited, so that the settings and the panel work with this display
  // from the start.
  w.rt.services().provide<services::Display>(display);
  visitMenu(w);
  w.press("/Menu/MainPanel/Settings");
  w.stepSeconds(0.4);
  const std::string toggle = "/Menu/Settings/Panel/Card/Fullscreen";
  auto* fullscreen = w.object(toggle)->getComponent<ui::Toggle>();
  ASSERT_FALSE(fullscreen->isOn);
  display->pressF11();
  w.step();
  EXPECT_TRUE(fullscreen->isOn) << "the open panel shows the window as it is";
  EXPECT_EQ(w.stored("settings.fullscreen"), 1);
  EXPECT_EQ(w.stored("settings.saved"), 1) << "the next start opens full screen";
  // The toggle, tapped, takes the window back; the key again, with the panel shut.
  w.fingerDown(1, w.screenCentre(toggle));
  w.step();
  w.fingerUp(1, w.screenCentre(toggle));
  w.step();
  EXPECT_FALSE(display->fullscreen());
  EXPECT_EQ(w.stored("settings.fullscreen"), 0);
  w.press("/Menu/Settings/Panel/Card/Close");
  w.stepSeconds(0.4);
  display->pressF11();
  // Checked without a step and with the panel closed: storing hangs on the display's notice, not
  // on the panel or on a frame.
  EXPECT_EQ(w.stored("settings.fullscreen"), 1);
}

TEST(PlayerSettings, FullScreenForOneRunLeavesTheChoiceAsStored) {
  GameWorld w;
  auto display = std::make_shared<KeyedDisplay>();
  w.rt.services().provide<services::Display>(display);
  game::PlayerSettings& s = game::playerSettings(w.rt.ctx());
  // This turns the display on and so fires changed(true), the same notice as F11 gives, yet here
  // it must not be taken for the player's choice.
  s.fullscreenForThisRun();  // the --fullscreen switch
  EXPECT_TRUE(display->fullscreen());
  EXPECT_FALSE(s.fullscreen());
  EXPECT_EQ(w.stored("settings.fullscreen"), 0);
}

TEST(SettingsPanel, IsReachableFromThePauseScreen) {
  GameWorld w;
  w.useSlice();
  ASSERT_TRUE(w.load(1));
  w.step();
  w.find<game::gameplay>()->startGame();
  w.find<game::gameplay>()->Pausebutton();
  w.stepSeconds(0.3);
  w.press("/HUD/PauseScreen/Card/Settings");
  w.stepSeconds(0.4);
  EXPECT_TRUE(w.object("/HUD/Settings/Panel")->activeSelf());
  auto* invert = w.object("/HUD/Settings/Panel/Card/InvertLook")->getComponent<ui::Toggle>();
  // Switches the toggle directly, with no touch. The setting is read on the next line without a
  // step, so the toggle's own notice must have carried it there.
  invert->setIsOn(true);
  EXPECT_TRUE(game::playerSettings(w.rt.ctx()).invertLook());
}

// ---------------------------------------------------------------------------
// What follows the settings in play

namespace {

struct InLevel : GameWorld {
  InLevel() {
    useSlice();
    // Stored before load(), so the level finds its objective when it starts.
    storeValue("LevelNo", 4);
    EXPECT_TRUE(load(1));
    input().forceHandheld(true);
    step();
    find<game::gameplay>()->startGame();
    step();
  }
  // The pitch after a drag down of `pixels` on the look area.
  float pitchAfterDrag(float pixels) {
    // The finger lands and lifts within the call, so calls can follow one another, each with a new
    // press. The result is a difference and does not depend on where the last drag left the view,
    // short of the pitch stops.
    Vec2 at = screenCentre("/HUD/GameplayPanel/LookArea");
    fingerDown(1, at);
    step();
    float before = find<game::look>()->pitch();
    // Screen y grows upwards, so a drag down subtracts.
    fingerMove(1, at - Vec2(0, pixels));
    step();
    fingerUp(1, at - Vec2(0, pixels));
    step();
    return find<game::look>()->pitch() - before;
  }
};

}  // namespace

TEST(PlayerSettingsInPlay, LookSensitivityAndInvertAreReadAtOnce) {
  InLevel l;
  float standard = l.pitchAfterDrag(40);
  ASSERT_GT(standard, 0) << "dragging down looks down";
  game::playerSettings(l.rt.ctx()).setLookSensitivity(2);
  // The drags add up: with s for the standard turn, the pitch goes to s, then 3s, then back to s.
  // 3s has to stay below the 70 degree stop, or the doubled turn would be cut short.
  EXPECT_NEAR(l.pitchAfterDrag(40), 2 * standard, 1e-3);
  game::playerSettings(l.rt.ctx()).setInvertLook(true);
  EXPECT_NEAR(l.pitchAfterDrag(40), -2 * standard, 1e-3);
}

TEST(PlayerSettingsInPlay, TheTouchLayoutMovesTheControlsAtOnceAndResets) {
  InLevel l;
  ui::RectTransform* stick =
      l.object("/HUD/GameplayPanel/Joystick")->getComponent<ui::RectTransform>();
  // A placement is an offset from this resting position, not a position of its own, so the rest is
  // noted before anything moves.
  Vec2 rest = stick->anchoredPosition;
  game::playerSettings(l.rt.ctx()).setTouch("Joystick", {{150, 60}, 1.25f});
  l.step();
  EXPECT_EQ(stick->anchoredPosition, rest + Vec2(150, 60));
  EXPECT_FLOAT_EQ(stick->scale.x, 1.25f);
  game::playerSettings(l.rt.ctx()).resetTouchLayout({"Joystick"});
  l.step();
  EXPECT_EQ(stick->anchoredPosition, rest);
  EXPECT_FLOAT_EQ(stick->scale.x, 1);
  EXPECT_EQ(l.stored("touch.custom"), 0);
}

TEST(PlayerSettingsInPlay, CaptionsShowWhatIsHeardOnlyWhileOn) {
  InLevel l;
  auto* line = l.object("/HUD/Captions")->getComponent<ui::Text>();
  auto* sounds = l.object("/GameManager/Sounds")->getComponent<audio::AudioSource>();
  auto clip = l.find<game::gameplay>()->alert;
  ASSERT_TRUE(clip);
  // Played first with captions off, then again with them on: the same clip shows that the switch
  // alone makes the difference.
  sounds->playOneShot(clip);
  l.step(2);
  EXPECT_EQ(line->text, "");
  game::playerSettings(l.rt.ctx()).setCaptions(true);
  sounds->playOneShot(clip);
  l.step(2);
  EXPECT_FALSE(line->text.empty()) << "the alarm sting is captioned";
}

TEST(TouchLayoutEditor, DraggingAndResizingAStandInIsStoredOnDoneAndResetPutsItBack) {
  GameWorld w;
  visitMenu(w);
  w.press("/Menu/MainPanel/Settings");
  w.stepSeconds(0.4);
  w.press("/Menu/Settings/Panel/Card/TouchLayout");
  w.stepSeconds(0.3);
  const std::string editor = "/Menu/Settings/Editor/";
  ASSERT_TRUE(w.object("/Menu/Settings/Editor")->activeSelf());
  auto* sprint = w.object(editor + "SprintButton")->getComponent<ui::RectTransform>();
  Vec2 rest = sprint->anchoredPosition;
  // Converts finger travel to layout units: a button 200 units wide that covers 100 px gives 2, so
  // 100 px of drag is 200 units. Taken while the scale is still 1, since sizeDelta leaves the
  // scale out.
  float unitsPerPixel = sprint->sizeDelta.x / sprint->screenRect().width();
  // Drag the sprint button 100 px left and 50 px up.
  Vec2 at = sprint->screenRect().center() - Vec2(sprint->screenRect().width() * 0.3f, 0);
  // The grip is 0.3 of the width left of the centre. An editor that centred the button under the
  // finger would miss the expected travel by that much.
  w.fingerDown(1, at);
  w.step();
  for (int i = 1; i <= 5; ++i) {
    w.fingerMove(1, at + Vec2(-20.0f * i, 10.0f * i));
    w.step();
  }
  w.fingerUp(1, at + Vec2(-100, 50));
  w.step();
  Vec2 moved = sprint->anchoredPosition - rest;
  EXPECT_NEAR(moved.x, -100 * unitsPerPixel, 1);
  EXPECT_NEAR(moved.y, 50 * unitsPerPixel, 1);
  // Its corner handle, pulled outwards by a quarter of the diagonal, makes
  // it a quarter bigger: the handle stays under the finger.
  Vec2 corner = w.screenCentre(editor + "SprintButtonResize");
  const ui::Rect& box = sprint->screenRect();
  // The pivot is the point that stays put while the button scales. A finger 1.25 times as far from
  // it as the corner was therefore asks for scale 1.25.
  Vec2 pivot = box.min + sprint->pivot * box.size();
  Vec2 out = (corner - pivot) * 0.25f;
  w.fingerDown(2, corner);
  w.step();
  for (int i = 1; i <= 4; ++i) {
    w.fingerMove(2, corner + out * (i / 4.0f));
    w.step();
  }
  w.fingerUp(2, corner + out);
  w.step();
  EXPECT_NEAR(sprint->scale.x, 1.25f, 0.02f);
  EXPECT_NEAR(glm::length(w.screenCentre(editor + "SprintButtonResize") - (corner + out)), 0, 2)
      << "the handle followed";
  EXPECT_EQ(w.stored("touch.custom"), 0) << "nothing is stored before Done";
  w.press(editor + "Bar/Done");
  EXPECT_EQ(w.stored("touch.custom"), 1);
  // Offsets are stored as whole numbers, hence the tolerance of one unit. The size is 25 for the
  // scale of 1.25.
  EXPECT_NEAR(w.stored("touch.SprintButton.x"), -100 * unitsPerPixel, 1);
  EXPECT_NEAR(w.stored("touch.SprintButton.size"), 25, 2);
  w.stepSeconds(0.3);
  // Reopened, Reset puts every stand-in back and forgets the layout.
  w.press("/Menu/Settings/Panel/Card/TouchLayout");
  w.stepSeconds(0.3);
  EXPECT_NE(sprint->anchoredPosition, rest) << "it opens where it was left";
  // Unlike a drag, which waits for Done, Reset reaches the store at once: the checks below follow
  // with no step and no Done.
  w.press(editor + "Bar/Reset");
  EXPECT_EQ(sprint->anchoredPosition, rest);
  EXPECT_FLOAT_EQ(sprint->scale.x, 1);
  EXPECT_EQ(w.stored("touch.custom"), 0);
  EXPECT_EQ(w.stored("touch.SprintButton.x"), 0);
}
