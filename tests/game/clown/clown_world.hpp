// The clown in the real level: the Ward loaded headless through the real
// engine, the objective panel closed, and helpers that put the player and the
// clown where a case needs them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/game_world.hpp"

namespace clowntest {

class ClownWorld : public gametest::GameWorld {
 public:
  // `light`: the light in hand (0 none .. 4 lantern), as the menu's choice.
  explicit ClownWorld(int objective = 4, std::shared_ptr<engine::Platform> window = nullptr,
                      int light = 0);

  game::aiBehaviour* clown = nullptr;
  game::c* player = nullptr;
  engine::nav::NavAgent* agent = nullptr;

  // Puts the player's feet there, facing `yaw`, and runs a frame.
  void putPlayer(const engine::Vec3& at, float yaw = 0);
  // Puts the clown there (on the mesh), facing `yaw`, standing idle.
  void putClown(const engine::Vec3& at, float yaw);
  // The clown neither sees nor hears: for cases about something else.
  void deafAndBlind();
  // Steps until `done` or `seconds` of game time; true when done.
  template <class F>
  bool stepFor(double seconds, F done) {
    const int frames = static_cast<int>(seconds / kDelta) + 1;
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  // Steps until the clown has made a check after this call; false if none
  // came within a second.
  bool nextCheck();
  // Hides the player in the hiding place at `path`, as the hide button does.
  void hideIn(const std::string& path);
  bool active(const std::string& path) { return object(path)->activeInHierarchy(); }
};

// Open ground in the west yard, far from walls, lamps and trees.
inline constexpr engine::Vec3 kYard{-15, 0, -20};

}  // namespace clowntest
