/*
 * Turns the clown's state, pose and path into a ClownView snapshot, then judges from it where a
 * player would be seen or heard and where to hide, run or take cover. watchClown comes first: the
 * other public functions take its result and do not refresh it, so a view goes stale as the clown
 * moves. wouldSee is the single cone and ray test; couldSee repeats it along the walk, and
 * seesThen applies it to one timed step of the forecast. The choosers at the end path to candidate
 * spots through NavWorld, drop those that fail these tests and keep the best; without a NavWorld
 * they return an empty result.
 */
#include "tools/autoplay/clown_watch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/queries.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/interactable.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;
using game::aiBehaviour;

namespace {

constexpr float kHalfCone = 60;
constexpr float kStorey = 2;
constexpr double kLookAhead = 5.0, kSampleEvery = 0.5;  // seconds of its walk
constexpr float kSearchNear = 12;                       // a search this close hunts the player
constexpr float kKeepAway = 5;                          // no hiding place this near the clown
constexpr float kWalkSpeed = 3;                         // the player's, m/s
constexpr float kGetIn = 1.5f;                          // seconds to turn to it and get in

// Divides the dot product by both lengths, so neither vector has to be normalised. A zero vector
// gives 0, which counts as dead ahead. The clamp is needed because rounding can push the ratio
// just past 1, where acos gives NaN.
float degreesBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

Vec3 flat(Vec3 v) {
  v.y = 0;
  const float l = glm::length(v);
  // Too short to have a direction: callers compare the result with Vec3(0) before they use it as a
  // heading.
  return l > 1e-4f ? v / l : Vec3(0);
}

// Points along the clown's path, one every half second of its walk.
std::vector<Vec3> walkAhead(const nav::NavAgent& agent, const Vec3& from) {
  std::vector<Vec3> out;
  const std::vector<Vec3>& corners = agent.corners();
  // The floor of 0.5 m/s keeps a step at 0.25 m or more. With a step of zero the inner loop would
  // place every point on the same spot.
  const float speed = std::max(agent.speed, 0.5f);
  const float step = speed * static_cast<float>(kSampleEvery);
  Vec3 at = from;
  // Metres still to walk before the next point, carried over corners so the spacing follows the
  // whole path. At 2 m/s a step is 1 m: with the first corner 1.4 m off, a point falls at 1 m, 0.4
  // m is left, and the next point comes 0.6 m past the corner.
  float carry = step;
  for (size_t i = 1; i < corners.size() && out.size() * kSampleEvery < kLookAhead; ++i) {
    Vec3 to = corners[i];
    float left = glm::distance(at, to);
    while (left >= carry && out.size() * kSampleEvery < kLookAhead) {
      at += (to - at) * (carry / left);
      left -= carry;
      carry = step;
      out.push_back(at);
    }
    carry -= left;
    at = to;
  }
  return out;
}

}  // namespace

ClownView watchClown(Scene& scene) {
  ClownView v;
  auto* clown = scene.find<aiBehaviour>();
  auto* player = scene.find<game::c>();
  // The view returned here has present false and an empty forecast. The timed queries test for
  // that first; wouldSee does not and leaves it to its caller.
  if (!clown || !player || !clown->isActiveAndEnabled()) return v;
  v.present = true;
  const Transform& t = clown->transform();
  v.position = t.position();
  v.forward = t.forward();
  v.nextForward = v.forward;
  v.visualRange = clown->visualRange;
  v.audioRange = clown->audioRange;
  const Vec3 p = player->object().transform().position();
  v.distance = glm::distance(p, v.position);
  v.height = p.y - v.position.y;
  const auto s = clown->state;
  v.state = s;
  v.caught = s == aiBehaviour::Yelling;
  v.perceiving =
      s == aiBehaviour::standingIdle || s == aiBehaviour::Patrol || s == aiBehaviour::searching;
  // A search counts as hunting only while its target is within kSearchNear of the player: one 15 m
  // away does not, unless the cinematic is running.
  v.hunting =
      s == aiBehaviour::Alert || clown->cinematicRunning() ||
      (s == aiBehaviour::searching && glm::distance(clown->searchPosition, p) < kSearchNear);
  // A stopped or disabled agent leaves ahead empty and nextForward equal to forward, so the
  // forecast keeps the clown where it stands.
  if (nav::NavAgent* agent = clown->Nav.get(); agent && agent->enabled() && !agent->isStopped) {
    v.ahead = walkAhead(*agent, v.position);
    const auto& corners = agent->corners();
    if (corners.size() >= 2) {
      const Vec3 next = flat(corners[1] - v.position);
      if (next != Vec3(0)) v.nextForward = next;
    }
  }
  // Now, then along its walk, then turned round at its end.
  v.forecast.push_back({v.position, {v.forward, v.nextForward}});
  Vec3 last = v.position, heading = v.nextForward;
  for (const Vec3& a : v.ahead) {
    const Vec3 d = flat(a - last);
    // A step with no horizontal movement keeps the previous heading, so no pose gets a zero
    // direction from it.
    if (d != Vec3(0)) heading = d;
    v.forecast.push_back({a, {heading, heading}});
    last = a;
  }
  // Eleven steps: now and ten half seconds after. With three points ahead, steps 4 to 10 repeat
  // the last one. Filling up to this count also means a present clown has a forecast that is not
  // empty, which chooseCover needs when it subtracts 1 from the size.
  const size_t steps = static_cast<size_t>(kLookAhead / kSampleEvery) + 1;
  while (v.forecast.size() < steps) v.forecast.push_back({last, {heading, -heading}});
  return v;
}

// Goes from cheap to costly: distance, cone, then ray. The angle is measured in three dimensions,
// so a height difference counts toward it. The clown's state is not looked at here; couldSee and
// seesThen check perceiving before they call.
bool wouldSee(Scene& scene, const ClownView& clown, const Vec3& from, const Vec3& forward,
              const Vec3& feet, float marginDegrees, float marginMetres) {
  const Vec3 to = feet - from;
  const float d = glm::length(to);
  // Out of range is unseen, but a spot practically on top of the clown counts as seen. That case
  // also keeps a zero direction from reaching the ray.
  if (d >= clown.visualRange + marginMetres || d < 1e-3f) return d < 1e-3f;
  if (degreesBetween(forward, to) >= kHalfCone + marginDegrees) return false;
  // The clown's ray: from its eyes, parallel to feet-to-feet. Its own body
  // does not count; the player's body where the player stands is the player.
  static thread_local std::vector<physics::RayHit> hits;
  const Vec3 eye = from + Vec3(0, 1, 0);
  physics::raycastAll(scene, {eye, to}, d, hits);
  auto* self = scene.find<aiBehaviour>();
  // The first hit that is not the clown's own body decides, so this loop depends on the hits being
  // ordered nearest first.
  for (const physics::RayHit& h : hits) {
    SceneObject& o = h.object();
    if (self && (&o == &self->object() || o.isDescendantOf(self->object()))) continue;
    if (o.tag() == "Player") return true;
    // A hit in the last 0.4 m is taken for something at the spot itself, not for cover. With the
    // feet 6 m away, a wall at 5.5 m hides them and one at 5.7 m does not.
    return h.distance >= d - 0.4f;
  }
  return true;
}

bool couldSee(Scene& scene, const ClownView& clown, const Vec3& feet, double seconds) {
  if (!clown.present || !clown.perceiving) return false;
  constexpr float kDeg = 12, kMetres = 2;
  if (wouldSee(scene, clown, clown.position, clown.forward, feet, kDeg, kMetres)) return true;
  if (wouldSee(scene, clown, clown.position, clown.nextForward, feet, kDeg, kMetres)) return true;
  Vec3 last = clown.position;
  // Counts half seconds, so 3 s covers the first six points. Each is tested facing the way the
  // clown walked to reach it.
  const auto samples = static_cast<size_t>(seconds / kSampleEvery);
  for (size_t i = 0; i < clown.ahead.size() && i < samples; ++i) {
    const Vec3& p = clown.ahead[i];
    const Vec3 dir = flat(p - last);
    last = p;
    if (dir != Vec3(0) && wouldSee(scene, clown, p, dir, feet, kDeg, kMetres)) return true;
  }
  return false;
}

// Rounds to the nearest half second: 1.3 s uses step 3. Times past the end use the last pose.
// Being seen from either of the pose's two facings is enough.
bool seesThen(Scene& scene, const ClownView& clown, double seconds, const Vec3& feet) {
  if (!clown.present || !clown.perceiving || clown.forecast.empty()) return false;
  const size_t i =
      std::min(static_cast<size_t>(std::lround(seconds / kSampleEvery)), clown.forecast.size() - 1);
  const ClownView::Pose& pose = clown.forecast[i];
  constexpr float kDeg = 10, kMetres = 1.5f;
  for (const Vec3& f : pose.facing)
    if (wouldSee(scene, clown, pose.at, f, feet, kDeg, kMetres)) return true;
  return false;
}

// Picks the step as seesThen does. The height test comes on top of the distance because a spot on
// another storey can be within range in a straight line.
bool hearsThen(const ClownView& clown, double seconds, const Vec3& feet) {
  if (!clown.present || !clown.perceiving || clown.forecast.empty()) return false;
  const size_t i =
      std::min(static_cast<size_t>(std::lround(seconds / kSampleEvery)), clown.forecast.size() - 1);
  const Vec3& at = clown.forecast[i].at;
  return std::abs(feet.y - at.y) < kStorey && glm::distance(feet, at) < clown.audioRange + 1;
}

// Ignores timing, unlike hearsThen: earshot of where the clown is now or of any point ahead is
// enough.
bool couldHear(const ClownView& clown, const Vec3& feet, float marginMetres) {
  if (!clown.present || !clown.perceiving) return false;
  if (std::abs(feet.y - clown.position.y) >= kStorey) return false;
  if (glm::distance(feet, clown.position) < clown.audioRange + marginMetres) return true;
  for (const Vec3& p : clown.ahead)
    if (glm::distance(feet, p) < clown.audioRange + marginMetres) return true;
  return false;
}

namespace {

// Hiding places in the scene with the spot in front of each (where the look
// ahead reaches them and where leaving puts the player).
std::vector<std::pair<SceneObject*, Vec3>> hidingPlaces(Scene& scene) {
  std::vector<std::pair<SceneObject*, Vec3>> out;
  std::vector<game::Interactable*> all;
  scene.findAll<game::Interactable>(all);
  for (game::Interactable* i : all) {
    SceneObject& place = i->object();
    // The child is tested here because the next step dereferences it as the anchor.
    if (i->Type != game::Interactable::hidingPlace || place.tag() != "interactable" ||
        !place.child(0))
      continue;
    const Transform& anchor = place.child(0)->transform();
    out.emplace_back(&place, anchor.position() + anchor.forward());
  }
  return out;
}

bool passesBy(const ClownView& clown, const nav::NavPath& path, float within) {
  if (!clown.present) return false;
  for (size_t i = 1; i < path.corners.size(); ++i) {
    // Nearest point of the segment to the clown.
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    const Vec3 ab = b - a;
    // Projects the clown onto the segment and clamps to its ends. From (0,0,0) to (4,0,0) with the
    // clown at (1,0,2), t is 4/16 = 0.25, the nearest point is (1,0,0) and the distance is 2. A
    // segment of no length uses its start, which avoids dividing by zero.
    const float t =
        glm::dot(ab, ab) > 1e-6f
            ? std::clamp(glm::dot(clown.position - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
            : 0.0f;
    if (glm::distance(a + ab * t, clown.position) < within) return true;
  }
  return false;
}

}  // namespace

// Cheap rejections come before the sight tests, which cast rays. With no clown present those tests
// pass, and the shortest complete path wins.
Hideout nearestHideout(Scene& scene, const ClownView& clown, const Vec3& from, float within) {
  Hideout best;
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav) return best;
  nav::NavPath path;
  for (auto [place, front] : hidingPlaces(scene)) {
    if (clown.present && glm::distance(front, clown.position) < kKeepAway) continue;
    nav->calculatePath(from, front, path);
    if (path.status != nav::PathStatus::Complete || path.length > within) continue;
    if (passesBy(clown, path, 3)) continue;
    // Not in its sight on the way there, when the bot gets there (at a walk),
    // nor while it gets in.
    bool exposed = false;
    float walked = 0;
    for (size_t i = 1; i < path.corners.size() && !exposed; ++i) {
      walked += glm::distance(path.corners[i - 1], path.corners[i]);
      // Judges each corner by where the clown should be when the player gets there: 9 m at 3 m/s
      // is 3 s, which is step 6 of the forecast.
      exposed = seesThen(scene, clown, walked / kWalkSpeed, path.corners[i]);
    }
    exposed = exposed || seesThen(scene, clown, walked / kWalkSpeed + kGetIn, front);
    if (exposed) continue;
    if (!best.place || path.length < best.walk) best = {place, path.length};
  }
  return best;
}

Escape chooseEscape(Scene& scene, const ClownView& clown, const Vec3& from, const Speeds& speeds) {
  Escape best;
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav || !clown.present) return best;
  nav::NavPath ours, its;
  float bestScore = -1e9f;
  // Scores one candidate and keeps it if it beats the best so far. The two path objects are shared
  // between calls, so each call overwrites the last one's corners.
  auto consider = [&](const Vec3& point, SceneObject* place) {
    nav->calculatePath(from, point, ours);
    if (ours.status != nav::PathStatus::Complete || passesBy(clown, ours, 2.5f)) return;
    // Its way: the shorter of its path and the straight line (it walks
    // through doors the mesh keeps shut to the player).
    nav->calculatePath(clown.position, point, its);
    const float theirs =
        std::min(its.found() ? its.length : 1e3f, glm::distance(clown.position, point));
    const float ourTime = place ? ours.length / speeds.walk + 1.5f  // the hide itself
                                : ours.length / speeds.run;
    const float itsTime = theirs / speeds.chase;
    float score = 0;
    if (place) {
      // Asks for a second to spare. A hideout 9 m away at 3 m/s takes 3 + 1.5 = 4.5 s, so the
      // clown must need at least 5.5 s.
      if (ourTime + 1.0f > itsTime) return;  // it would be there first
      score = 1000 - ours.length;            // any safe hideout beats running
    } else {
      // Running: as far from it as it can be kept, not too far to run, and
      // better out of its sight.
      if (ours.length < 6 || ours.length > 45) return;
      // The lead in seconds, less 5 for a spot in sight. If the clown needs 8 s and the player 3
      // s, the score is 5, or 0 when seen. couldSee is false while the clown is not perceiving, so
      // the penalty applies only in those states.
      score = itsTime - ourTime - (couldSee(scene, clown, point) ? 5.0f : 0.0f);
    }
    if (score > bestScore) {
      bestScore = score;
      best = {true, point, place};
    }
  };
  for (auto [place, front] : hidingPlaces(scene)) consider(front, place);
  for (int ring : {12, 20, 28})
    for (int i = 0; i < 12; ++i) {
      const float a = static_cast<float>(i) * glm::two_pi<float>() / 12;
      const Vec3 p = from + Vec3(std::sin(a), 0, std::cos(a)) * static_cast<float>(ring);
      const nav::NavPoint onMesh = nav->nearestPoint(p, 3.0f);
      // The height limit keeps a ring point from snapping to another storey.
      if (onMesh.found && std::abs(onMesh.position.y - from.y) < 1.5f)
        consider(onMesh.position, nullptr);
    }
  return best;
}

Escape chooseCover(Scene& scene, const ClownView& clown, const Vec3& from, const Vec3& goal) {
  Escape best;
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav || !clown.present) return best;
  nav::NavPath path;
  float bestScore = -1e9f;
  auto consider = [&](const Vec3& point, SceneObject* place) {
    nav->calculatePath(from, point, path);
    if (path.status != nav::PathStatus::Complete || passesBy(clown, path, 3)) return;
    // Unseen and unheard on the way, at a walk.
    float walked = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) {
      const Vec3& c = path.corners[i];
      walked += glm::distance(path.corners[i - 1], c);
      const double t = walked / kWalkSpeed;
      // Beyond 5 s the forecast has no more steps, so at 3 m/s a corner more than 15 m along rules
      // the spot out.
      if (t > kLookAhead) return;  // too far to judge
      if (seesThen(scene, clown, t, c) || hearsThen(clown, t, c)) return;
    }
    // Unseen there from then on, and out of its way.
    for (double t = walked / kWalkSpeed; t <= kLookAhead + 1e-6; t += kSampleEvery) {
      // A hiding place is checked kGetIn later than a bare spot, because the player is still
      // outside until then.
      if (seesThen(scene, clown, t + (place ? kGetIn : 0.0f), point)) return;
      const size_t i = std::min(static_cast<size_t>(t / kSampleEvery), clown.forecast.size() - 1);
      if (glm::distance(clown.forecast[i].at, point) < 2) return;
    }
    // Metres gained toward the goal, less 0.3 per metre walked. From 10 m to 7 m off by a 4 m path
    // scores 3 - 1.2 = 1.8, or 3.8 for a hiding place. A negative score can still win if nothing
    // better passes.
    const float score = glm::distance(from, goal) - glm::distance(point, goal) -
                        0.3f * path.length + (place ? 2.0f : 0.0f);
    if (score > bestScore) {
      bestScore = score;
      best = {true, point, place};
    }
  };
  for (auto [place, front] : hidingPlaces(scene)) consider(front, place);
  for (float ring : {2.5f, 4.0f, 6.0f, 8.0f})
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * glm::two_pi<float>() / 16;
      const nav::NavPoint p =
          nav->nearestPoint(from + Vec3(std::sin(a), 0, std::cos(a)) * ring, 1.0f);
      if (p.found && std::abs(p.position.y - from.y) < 1.5f) consider(p.position, nullptr);
    }
  return best;
}

}  // namespace tools
