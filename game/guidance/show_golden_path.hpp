// ShowGoldenPath: a glowing line along the navigation path from its object to
// a target, drawn through the path's corners by the line renderer beside it.
// The path is worked out again once a second of game time, so the line
// follows its object as it moves and stands still while the game is paused.
#pragma once

#include "engine/core/core.hpp"
#include "engine/nav/nav_types.hpp"

namespace engine::render {
class LineRenderer;
}

namespace game {

class ShowGoldenPath : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::nav::NavPath path;
  float elapsed = 0;  // game time since the last path, less whole seconds used
  engine::Ref<engine::render::LineRenderer> lineRenderer;
  // Lifts the line off the floor (metres), so it is not lost in the tiles.
  float lift = 0.15f;

  void start() override;
  void update() override;

  static void bind(engine::ClassBuilder<ShowGoldenPath>& b);

 private:
  void recompute();
};

}  // namespace game
