/*
 * Keeps a path to the target and copies its corners, raised by lift, into the line renderer every
 * frame. Only the path search is held to the one-second timer, so the first path comes just over a
 * second after start.
 */
#include "game/guidance/show_golden_path.hpp"

#include "engine/core/debug_draw.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/render/line_renderer.hpp"

namespace game {

using namespace engine;

void ShowGoldenPath::start() {
  path = {};
  elapsed = 0;
}

void ShowGoldenPath::recompute() {
  SceneObject* goal = target.get();
  auto* nav = scene().findSystem<nav::NavWorld>();
  if (!goal || !nav) {
    path = {};
    return;
  }
  nav->calculatePath(transform().position(), goal->transform().position(), path);
}

void ShowGoldenPath::update() {
  elapsed += time().deltaTime();
  // Taking off 1 instead of resetting keeps the remainder: 1.02 becomes 0.02, and the average pace
  // stays at one search a second.
  if (elapsed > 1) {
    elapsed -= 1;
    recompute();
  }
  // Static, so the reference below can bind to it and no corners are copied.
  static const std::vector<Vec3> kNone;
  const std::vector<Vec3>& corners = path.found() ? path.corners : kNone;
  // In red among the debug lines (F3) too; nothing goes to the log per frame.
  DebugDraw& debug = ctx().services.require<DebugDraw>();
  for (size_t i = 1; i < corners.size(); ++i)
    debug.line(DebugCategory::Paths, corners[i - 1], corners[i], Color::rgba(1, 0, 0));
  render::LineRenderer* line = lineRenderer.get();
  if (!line) return;
  // Without a path this empties the line, so an old route does not stay on screen.
  line->positions.resize(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) line->positions[i] = corners[i] + Vec3(0, lift, 0);
}

void ShowGoldenPath::bind(ClassBuilder<ShowGoldenPath>& b) {
  b.field("target", &ShowGoldenPath::target)
      .field("elapsed", &ShowGoldenPath::elapsed)
      .field("lineRenderer", &ShowGoldenPath::lineRenderer)
      .field("lift", &ShowGoldenPath::lift);
}
GH_REGISTER_COMPONENT(ShowGoldenPath);

}  // namespace game
