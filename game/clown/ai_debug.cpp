// aiBehaviour: the F3 overlay. The view cone out to visualRange, the hearing
// circle, the last eye ray (green: seen; amber: the player outside the cone;
// red: blocked) and a line of text with the state, the pair and the last
// check. The path is drawn by the navigation module's own overlay.
#include <cmath>

#include <fmt/format.h>

#include "engine/core/debug_draw.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"

namespace game {

using namespace engine;

namespace {
constexpr int kArcSegments = 16, kCircleSegments = 32;
// The same 60 degrees as kHalfCone in ai_perception.cpp, held separately: change both together, or
// the drawn cone no longer shows what the sight check tests.
constexpr float kHalfConeRadians = 60 * kDegToRad;

const char* stateName(aiBehaviour::State s) {
  switch (s) {
    case aiBehaviour::standingIdle: return "standingIdle";
    case aiBehaviour::Patrol: return "Patrol";
    case aiBehaviour::Alert: return "Alert";
    case aiBehaviour::Yelling: return "Yelling";
    case aiBehaviour::stunned: return "stunned";
    case aiBehaviour::searching: return "searching";
  }
  return "?";
}

Color stateColour(aiBehaviour::State s) {
  switch (s) {
    case aiBehaviour::Alert:
    case aiBehaviour::Yelling: return Color::rgba(1, 0.2f, 0.15f);
    case aiBehaviour::searching: return Color::rgba(1, 0.6f, 0.1f);
    case aiBehaviour::stunned: return Color::rgba(0.4f, 0.6f, 1);
    default: return Color::rgba(0.9f, 0.9f, 0.9f);
  }
}

// Yaw 0 points along +z and a quarter turn along +x, the convention of the atan2(f.x, f.z) in
// drawDebug.
Vec3 flatDirection(float yawRadians) { return {std::sin(yawRadians), 0, std::cos(yawRadians)}; }
}  // namespace

void aiBehaviour::drawDebug() {
  DebugDraw& dd = ctx().services.require<DebugDraw>();
  const bool on = dd.enabled(DebugCategory::Sight);
  // Done before the early return, so that switching the overlay off also hides the text; setActive
  // runs only when the state differs.
  if (debugText && debugText->object().activeSelf() != on) debugText->object().setActive(on);
  if (!on) return;

  const Vec3 feet = transform().position();
  const Vec3 eye = feet + transform().up();
  const Vec3 f = transform().forward();
  // Only the heading is kept, so the cone is drawn level even if the clown tilts. The check itself
  // measures its angle in 3D, height difference included.
  const float yaw = std::atan2(f.x, f.z);
  const Color cone = stateColour(state);
  Vec3 last = eye + flatDirection(yaw - kHalfConeRadians) * visualRange;
  dd.line(DebugCategory::Sight, eye, last, cone);
  // The arc runs from yaw - 60 to yaw + 60 degrees in steps of 120 / 16 = 7.5: i = 8 lies straight
  // ahead, i = 16 on the right edge, where the closing line back to the eye starts.
  for (int i = 1; i <= kArcSegments; ++i) {
    const float a = yaw - kHalfConeRadians +
                    2 * kHalfConeRadians * static_cast<float>(i) / static_cast<float>(kArcSegments);
    const Vec3 next = eye + flatDirection(a) * visualRange;
    dd.line(DebugCategory::Sight, last, next, cone);
    last = next;
  }
  dd.line(DebugCategory::Sight, eye, last, cone);

  const Color ear = Color::rgba(0.2f, 0.85f, 1, 0.8f);
  // Lifted 5 cm off the clown's own height. The circle shows distance only; hearing also needs the
  // player on the same storey, moving and not crouched.
  const Vec3 ground = feet + Vec3(0, 0.05f, 0);
  for (int i = 0; i < kCircleSegments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / kCircleSegments;
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / kCircleSegments;
    dd.line(DebugCategory::Sight, ground + flatDirection(a0) * audioRange,
            ground + flatDirection(a1) * audioRange, ear);
  }

  // A check of a hidden or distant player casts no ray and leaves rayEnd at the eye, so there is
  // nothing to draw.
  if (mLast.time >= 0 && mLast.inRange && !mLast.hiding) {
    // `seen` implies `rayHitPlayer`, so it has to be tested first, or green would never appear.
    const Color ray = mLast.seen           ? Color::rgba(0.2f, 1, 0.3f)
                      : mLast.rayHitPlayer ? Color::rgba(1, 0.75f, 0.1f)
                                           : Color::rgba(1, 0.2f, 0.2f);
    dd.line(DebugCategory::Sight, mLast.eye, mLast.rayEnd, ray);
    dd.sphere(DebugCategory::Sight, mLast.rayEnd, 0.08f, ray);
  }

  if (!debugText) return;
  std::string check = "no check yet";
  if (mLast.time >= 0) {
    const double ago = time().time() - mLast.time;
    if (mLast.hiding) {
      check = fmt::format("{:.1f} s ago: the player hides", ago);
    } else if (!mLast.inRange) {
      check = fmt::format("{:.1f} s ago: {:.1f} m, out of range", ago, mLast.distance);
    } else {
      // If the ray hit nothing at all, blockedBy is empty and the line reads "stopped by ''".
      check = fmt::format(
          "{:.1f} s ago: {:.1f} m, {:.0f} deg, ray {}, {}, {}", ago, mLast.distance, mLast.angle,
          mLast.rayHitPlayer ? "reaches the player" : "stopped by '" + mLast.blockedBy + "'",
          mLast.seen ? "SEEN" : "not seen", mLast.heard ? "HEARD" : "not heard");
    }
  }
  debugText->text = fmt::format(
      "Clown {}{}  pair ({}, {}) to {}  sight {:.0f} m  hearing {:.0f} m  stuck {}\nLast check {}",
      stateName(state), cinematicRunning() ? " (cinematic)" : "", mIndexMin, mIndexMax, mIndex,
      visualRange, audioRange, stuckEvents(), check);
}

}  // namespace game
