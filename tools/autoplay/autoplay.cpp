/*
 * Wraps the game's start, afterFrame and finish hooks with the developer switches. Start checks
 * the switches and creates what they ask for; afterFrame runs the game's hook and then gives the
 * frame to the drill, else to the bot, else to the pose and map; finish turns how far they got
 * into the exit code. The three hooks share one State through a shared pointer and keep their own
 * copies of the game's hooks.
 */
#include "tools/autoplay/autoplay.hpp"

#include <memory>

#include "engine/app/numbers.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tools/autoplay/ad_drill.hpp"
#include "tools/autoplay/bot.hpp"
#include "tools/autoplay/map.hpp"

namespace tools {

using namespace engine;

namespace {

struct Pose {
  Vec3 position{0};
  float yaw = 0, pitch = 0;
};

std::optional<Pose> parsePose(const std::string& text) {
  // Four or five numbers pass and the fifth is optional: "1,0,5,90" stands at (1, 0, 5) with yaw
  // 90 and pitch 0.
  auto v = parseRealList(text, ',', 4, 5);
  if (!v) return std::nullopt;
  auto f = [&](size_t i) { return static_cast<float>((*v)[i]); };
  return Pose{{f(0), f(1), f(2)}, f(3), v->size() == 5 ? f(4) : 0.0f};
}

// The level after its set-up, past the objective panel: what --pose and --map wait for.
game::gameplay* startedLevel(Runtime& rt) {
  Scene* scene = rt.world().activeScene();
  auto* level = scene ? scene->find<game::gameplay>() : nullptr;
  auto* player = scene ? scene->find<game::c>() : nullptr;
  if (!level || !player) return nullptr;
  if (SceneObject* panel = level->objectivesPanel.get(); panel && panel->activeInHierarchy()) {
    // Its Play, as a tap would press it.
    if (ui::Button* play = firstButtonUnder(panel)) play->press();
    // Null in the frame of the press as well: the level counts as started only once a later call
    // finds the panel gone.
    return nullptr;
  }
  return level;
}

struct State {
  std::unique_ptr<Bot> bot;
  std::unique_ptr<AdDrill> drill;
  std::optional<Pose> pose;
  bool posed = false, mapped = false;
  int levelFrames = 0;
};

}  // namespace

GameHooks withDeveloperTools(const GameHooks& game) {
  auto state = std::make_shared<State>();
  GameHooks hooks;
  hooks.storeKeys = game.storeKeys;
  hooks.start = [game, state](Runtime& rt, const Options& opts) {
    if (!opts.pose.empty()) {
      state->pose = parsePose(opts.pose);
      if (!state->pose) {
        errorf("--pose {}: expected X,Y,Z,YAW or X,Y,Z,YAW,PITCH (numbers)", opts.pose);
        return 2;
      }
    }
    // An unknown road ends the start with code 2, before the game's own start has run.
    if (!opts.adDrill.empty() && !(state->drill = AdDrill::make(opts.adDrill))) return 2;
    if (game.start)
      if (int code = game.start(rt, opts); code != 0) return code;
    if (opts.autoplay) state->bot = std::make_unique<Bot>();
    // The map and a pose are of the game scene: go straight there.
    const bool wantsLevel = (!opts.map.empty() || state->pose) && !opts.autoplay;
    // A scene or scene file named on the command line wins over the jump to the game scene.
    if (wantsLevel && opts.scene < 0 && opts.sceneFile.empty()) {
      auto load = rt.services().get<scene::SceneManager>()->loadScene(game::kGameScene);
      if (load->status() != scene::LoadStatus::Ready) return 1;
    }
    return 0;
  };
  hooks.afterFrame = [game, state](Runtime& rt, const Options& opts) {
    if (game.afterFrame) game.afterFrame(rt, opts);
    // The drill takes the whole frame, so a bot, pose or map given with it does nothing here.
    if (state->drill) return state->drill->afterFrame(rt, opts);
    if (state->bot) {
      state->bot->afterFrame(rt);
      // A quit already asked for keeps its own code.
      if (state->bot->finished() && !rt.quitRequested()) rt.requestQuit(state->bot->exitCode());
      return;
    }
    if (!state->pose && opts.map.empty()) return;
    game::gameplay* level = startedLevel(rt);
    if (!level) return;
    ++state->levelFrames;
    if (state->pose && !state->posed) {
      Scene& scene = *rt.world().activeScene();
      auto* player = scene.find<game::c>();
      // The body takes only the yaw; the pitch goes to the look component below. This happens
      // once, so the player can move afterwards.
      player->object().transform().setPositionAndRotation(state->pose->position,
                                                          quatFromEuler({0, state->pose->yaw, 0}));
      if (auto* looker = scene.find<game::look>()) looker->setPitch(state->pose->pitch);
      state->posed = true;
    }
    // The pose is set in the first level frame and the map waits for the second, so the map is
    // drawn a frame after the player was placed.
    if (!opts.map.empty() && !state->mapped && state->levelFrames >= 2) {
      state->mapped = true;
      bool ok = writeMap(*rt.world().activeScene(), opts.map);
      // A map run is done once it is drawn, unless it also asked for frames or a picture.
      if (opts.frames == 0 && opts.screenshot.empty()) rt.requestQuit(ok ? 0 : 1);
    }
  };
  hooks.finish = [game, state](Runtime& rt, const Options& opts, int code) {
    if (game.finish) code = game.finish(rt, opts, code);
    // A drill cut short gives 5 whatever the game's finish returned.
    if (state->drill && !state->drill->finished()) {
      logf("Ad drill: stopped before the end ({} frames)", opts.frames);
      return 5;
    }
    if (state->bot) {
      // The bot's result replaces the game's code: 3 when the run ended before the bot did,
      // otherwise the bot's own.
      if (!state->bot->finished()) {
        logf("Bot: stopped before the end ({} frames); {:.1f} m walked", opts.frames,
             state->bot->distanceWalked());
        code = 3;
      } else {
        code = state->bot->exitCode();
      }
      if (!opts.map.empty()) {
        // The map of a bot run is drawn here, at the end, so that it can show the path walked; it
        // is left out if the run ended outside the level.
        if (Scene* scene = rt.world().activeScene(); scene && scene->find<game::gameplay>())
          writeMap(*scene, opts.map, state->bot->walked());
      }
    }
    return code;
  };
  return hooks;
}

}  // namespace tools
