// Bot: playing around the clown. Each frame, before the road's step, the bot
// looks at the clown as a player would (clown_watch.hpp): where it is, where
// its walk takes it over the next three seconds and which ways it will face.
// Against that forecast it weighs walking on and standing still:
//   - walking on is safe when, all along the next seconds of its way, the
//     clown would neither see it nor hear its footsteps: it walks on;
//   - else, if standing where it is stays out of the clown's sight (standing
//     is never heard), it stands still until walking on is safe — the patrol
//     passes;
//   - else it gets out of the way: into a hiding place close by whose way
//     there stays unseen, or to a spot that gains on the clown and that it
//     will not see;
//   - chased, it sprints to a hiding place it reaches well first, or away;
//   - hidden, it comes out once stepping out and walking on are safe.
// A clown that stays put is not waited out (it would never pass): then the
// bot goes on. Hiding and leaving are a detour of the bot's own road steps,
// run by the same machinery; the road then resumes at its step, anew.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/image.hpp"
#include "game/player/player_controller.hpp"
#include "tools/autoplay/bot.hpp"
#include "tools/autoplay/clown_watch.hpp"

namespace tools {

using namespace engine;

namespace {

constexpr double kForecast = 3.0, kStep = 0.5;  // seconds weighed ahead
constexpr double kOutHorizon = 5.0;             // ... before coming out of hiding
constexpr float kWalkSpeed = 3;                 // m/s
constexpr float kBump = 1.5f;                   // metres: it would walk into the player
constexpr double kHiddenAtLeast = 2, kHiddenAtMost = 60;
constexpr float kHideWithin = 6;  // metres of walk to a hiding place when not chased
constexpr double kRechooseEvery = 1.5;
constexpr int kChasing = 2;        // aiBehaviour::Alert
constexpr double kStatue = 8;      // seconds standing put: it is not going anywhere
constexpr double kHoldLimit = 25;  // seconds standing still before going on all the same
constexpr double kDareFor = 6;
// Cover: a hiding place this close (metres of walk), with the clown at least
// kCoverSafe metres away, makes being seen a risk worth taking — seen, the
// bot is inside before the clown gets there.
constexpr float kCoverWithin = 2.5f, kCoverSafe = 10;
constexpr float kDashWithin = 5, kEndDashWithin = 8, kDashSafe = 9, kDashSafeBehind = 4;
constexpr double kCommitFor = 3;

// Where a walk from `at` along `corners` is after `metres`.
Vec3 alongRoute(const Vec3& at, const std::vector<Vec3>& corners, float metres) {
  Vec3 from = at;
  for (const Vec3& c : corners) {
    const float d = glm::distance(from, c);
    if (d < 1e-3f) continue;
    if (metres <= d) return from + (c - from) * (metres / d);
    metres -= d;
    from = c;
  }
  return from;
}

// Walking on along `route` from `at`: would the clown see or hear it?
bool walkingRisky(Scene& scene, const ClownView& clown, const Vec3& at,
                  const std::vector<Vec3>& route) {
  for (double t = kStep; t <= kForecast + 1e-6; t += kStep) {
    const Vec3 p = alongRoute(at, route, kWalkSpeed * static_cast<float>(t));
    if (seesThen(scene, clown, t, p) || hearsThen(clown, t, p)) return true;
  }
  return false;
}

// Standing at `at`: would it see it, or walk into it?
bool standingRisky(Scene& scene, const ClownView& clown, const Vec3& at,
                   double horizon = kForecast) {
  for (double t = 0; t <= horizon + 1e-6; t += kStep) {
    if (seesThen(scene, clown, t, at)) return true;
    const size_t i =
        std::min(static_cast<size_t>(std::lround(t / kStep)), clown.forecast.size() - 1);
    if (!clown.forecast.empty() && glm::distance(clown.forecast[i].at, at) < kBump) return true;
  }
  return false;
}

}  // namespace

std::vector<Vec3> Bot::routeTo(Scene& scene, const Vec3& from) const {
  // The way the road goes on from `from`: to the walker's goal, or to the
  // target of the road's step.
  // While evading, the walker's goal is the evasion's, not the road's.
  const bool roads = mEvasion == Evasion::None || mEvasion == Evasion::Daring;
  Vec3 goal = mWalker.goal();
  const std::vector<RoadStep>* steps = mSavedSteps ? mSavedSteps : mSteps;
  const RoadProgress& road = mSavedSteps ? mSavedRoad : mRoad;
  if ((mWalker.state() == Walker::State::Idle || !roads) && steps) {
    // The first step ahead that goes somewhere (hiding and leaving stay put).
    for (size_t i = road.step; i < steps->size(); ++i) {
      const RoadStep::Kind k = (*steps)[i].kind;
      if (k == RoadStep::Kind::Leave || k == RoadStep::Kind::Hide) continue;
      if (SceneObject* t = (*steps)[i].target.find(scene)) goal = t->transform().position();
      break;
    }
  }
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav) return {};
  // Targets stand off the floor (a trigger outside a window, a door): the
  // mesh near them, as the road's own choice of a place does.
  if (const nav::NavPoint p = nav->nearestPoint(goal, 3.0f); p.found) goal = p.position;
  nav::NavPath path = nav->calculatePath(from, goal, Vec3(1.0f, 2.0f, 1.0f));
  return path.found() ? path.corners : std::vector<Vec3>{};
}

void Bot::keepRoad() {
  if (mEvasion != Evasion::Leaving && !mSavedSteps) {
    mSavedRoad = mRoad;
    mSavedSteps = mSteps;
  }
}

void Bot::startHiding(SceneObject& place, const std::string& why) {
  logf("Bot: {}: hiding in {}", why, place.name());
  keepRoad();
  mHideName = place.name();
  mDetour = {{RoadStep::Kind::Hide, RoadTarget{RoadTarget::By::Name, mHideName.c_str(), -1}}};
  mSteps = &mDetour;
  mRoad = RoadProgress{};
  mEvasion = Evasion::Hiding;
  mEvasionTime = 0;
  mWalker.halt();
}

void Bot::resumeRoad() {
  if (mSavedSteps) {
    mSteps = mSavedSteps;
    mRoad = mSavedRoad;
    mSavedSteps = nullptr;
  }
  // From where the player now stands: choose the way afresh.
  if (mRoad.phase != RoadProgress::Phase::Ending) mRoad.phase = RoadProgress::Phase::Choose;
  mRoad.stands.clear();
  mRoad.stand = 0;
  mRoad.taps = 0;
  mRoad.phaseTime = 0;
  mEvasion = Evasion::None;
  mEvasionTime = 0;
  mWalker.halt();
  mWalker.lookAhead();
}

void Bot::setSprint(Scene& scene, bool on) {
  auto* player = scene.find<game::c>();
  if (!player || player->sprinting == on || !player->sprintButtonImg) return;
  SceneObject& button = player->sprintButtonImg->object();
  if (button.activeInHierarchy()) tap(&button);
}

void Bot::logClown(Scene& scene, const ClownView& clown) {
  // How long it has stood where it is: one that stays put is not waited for.
  if (glm::distance(clown.position, mClownStill) > 0.3f) {
    mClownStill = clown.position;
    mClownStillFor = 0;
  } else {
    mClownStillFor += mRt->clock().deltaTime();
  }
  if (clown.state == mClownState) return;
  static constexpr const char* kStates[] = {"standing", "patrolling", "chasing",
                                            "yelling",  "stunned",    "searching"};
  if (clown.state >= 0 && clown.state < 6)
    logf("Bot: the clown is {} at ({:.1f}, {:.1f}, {:.1f}), {:.1f} m away", kStates[clown.state],
         clown.position.x, clown.position.y, clown.position.z, clown.distance);
  mClownState = clown.state;
  (void)scene;
}

// A hiding place within a few steps, the clown far enough: seen there, the
// bot would be inside before it arrives.
static bool underCover(Scene& scene, const ClownView& clown, const Vec3& at) {
  if (!clown.present || clown.distance < kCoverSafe) return false;
  ClownView nobody;  // the way to it, whoever sees it
  return nearestHideout(scene, nobody, at, kCoverWithin).place != nullptr;
}

// Whether stepping out at `out` and walking on goes unnoticed, or at least
// with cover at hand and the clown out of earshot.
bool Bot::safeToGo(Scene& scene, const ClownView& clown, const Vec3& out) const {
  if (!clown.present) return true;
  if (clown.hunting || clown.caught) return false;
  if (!clown.perceiving || mClownStillFor > kStatue) return true;
  if (underCover(scene, clown, out) && !couldHear(clown, out, 1)) return true;
  // Coming out of its own hiding place takes the bot a moment: the way out
  // must stay clear a while longer.
  const double horizon = mEvasion == Evasion::Hidden ? kOutHorizon : kForecast;
  return !standingRisky(scene, clown, out, horizon) &&
         !walkingRisky(scene, clown, out, routeTo(scene, out));
}

// Hidden by the bot's own detour (or the road's own hiding place): stays in
// until it is safe to come out.
bool Bot::stayHidden(Scene& scene, const ClownView& clown, float dt) {
  auto* player = scene.find<game::c>();
  mEvasionTime += dt;
  mWalker.update(*mRt, scene, dt);
  SceneObject* place = player->objectHidingIn.get();
  SceneObject* anchor = place ? place->child(0) : nullptr;
  const Vec3 out = anchor ? anchor->transform().position() + anchor->transform().forward()
                          : player->object().transform().position();
  const bool safe = safeToGo(scene, clown, out);
  return !((safe && mEvasionTime > kHiddenAtLeast) || mEvasionTime > kHiddenAtMost);
}

// Chased on the road's last stretch (an end volume, a trigger to reach):
// running there first ends the level before the clown gets the player.
Escape Bot::runForTheEnd(Scene& scene, const ClownView& clown, const Vec3& at) const {
  const std::vector<RoadStep>* steps = mSavedSteps ? mSavedSteps : mSteps;
  const RoadProgress& road = mSavedSteps ? mSavedRoad : mRoad;
  if (!steps || road.step + 1 != steps->size() || (*steps)[road.step].kind != RoadStep::Kind::Reach)
    return {};
  SceneObject* end = (*steps)[road.step].target.find(scene);
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!end || !nav) return {};
  const nav::NavPoint goal = nav->nearestPoint(end->transform().position(), 3.0f);
  if (!goal.found) return {};
  const nav::NavPath ours = nav->calculatePath(at, goal.position);
  if (ours.status != nav::PathStatus::Complete) return {};
  const float itsWay = glm::distance(clown.position, goal.position);
  const Speeds speeds;
  if (ours.length / speeds.run + 0.5f > itsWay / speeds.chase) return {};
  return {true, goal.position, nullptr};
}

bool Bot::flee(Scene& scene, const ClownView& clown, float dt) {
  auto* player = scene.find<game::c>();
  const Vec3 at = player->object().transform().position();
  // Running from a chase, or out of the way of a clown coming this way.
  const bool chased = clown.state == kChasing;
  if (!clown.present || clown.caught || (!chased && !standingRisky(scene, clown, at))) {
    logf("Bot: {} (the clown is {:.1f} m away)", chased ? "the chase is over" : "out of its way",
         clown.distance);
    setSprint(scene, false);
    resumeRoad();
    return false;
  }
  mEvasionTime += dt;
  if (mEvasionTime > kRechooseEvery || mWalker.state() != Walker::State::Walking) {
    mEvasionTime = 0;
    Escape e;
    if (chased) e = runForTheEnd(scene, clown, at);
    if (!chased) {
      const std::vector<Vec3> route = routeTo(scene, at);
      e = chooseCover(scene, clown, at, route.empty() ? at : route.back());
    }
    if (!e.found) e = chooseEscape(scene, clown, at, Speeds{});
    if (e.found && e.place) {
      setSprint(scene, false);
      startHiding(*e.place, chased ? "running from the clown" : "out of its way");
      return false;
    }
    if (e.found) mWalker.walkTo(scene, e.point);
  }
  // Sprinting only from a chase: it runs anyway, and footsteps are footsteps.
  setSprint(scene, chased && mWalker.state() == Walker::State::Walking);
  mWalker.update(*mRt, scene, dt);
  return true;
}

void Bot::startFleeing(const std::string& why) {
  logf("Bot: {}", why);
  keepRoad();
  mEvasion = Evasion::Fleeing;
  mEvasionTime = kRechooseEvery;  // choose at once
}

bool Bot::evade(Scene& scene, float dt) {
  if (!mConfig.wary) return false;
  auto* player = scene.find<game::c>();
  if (!player) return false;
  const ClownView clown = watchClown(scene);
  logClown(scene, clown);
  mSinceLeft += dt;
  switch (mEvasion) {
    case Evasion::Hiding:
      if (mRoad.step < mDetour.size()) return false;  // on the way in
      mEvasion = Evasion::Hidden;
      mEvasionTime = 0;
      [[fallthrough]];
    case Evasion::Hidden:
      setSprint(scene, false);
      if (!player->hiding) {
        resumeRoad();
        return false;
      }
      if (stayHidden(scene, clown, dt)) return true;
      logf("Bot: safe to come out of {}", mHideName);
      mDetour = {{RoadStep::Kind::Leave, {}}};
      mSteps = &mDetour;
      mRoad = RoadProgress{};
      mEvasion = Evasion::Leaving;
      return false;
    case Evasion::Leaving:
      if (mRoad.step < mDetour.size()) return false;  // on the way out
      resumeRoad();
      mSinceLeft = 0;
      break;
    case Evasion::Fleeing: return flee(scene, clown, dt);
    default: break;
  }
  // Its cinematic has the view and the controls: nothing to do but wait.
  // (Its reset of the controls wants the fingers lifted and put down again.)
  if (!player->hiding && !(player->GameplayPanel && player->GameplayPanel->activeInHierarchy())) {
    mWalker.release(*mRt);
    return true;
  }
  if (!clown.present || clown.caught) return false;
  const RoadStep::Kind kind =
      mRoad.step < mSteps->size() ? (*mSteps)[mRoad.step].kind : RoadStep::Kind::Reach;

  if (player->hiding) {
    // The road's own hiding place: out only once it is safe to.
    if (kind == RoadStep::Kind::Leave && stayHidden(scene, clown, dt)) return true;
    mEvasionTime = 0;
    return false;
  }
  if (kind == RoadStep::Kind::Hide) return false;  // the road hides anyway
  if (clown.state == kChasing) {
    startFleeing(fmt::format("the clown chases from {:.1f} m: running", clown.distance));
    return flee(scene, clown, dt);
  }
  if (!clown.perceiving) return false;

  // A clown that stays put, or a wait gone on too long: go on all the same.
  if (mEvasion == Evasion::Daring) {
    mEvasionTime += dt;
    if (mEvasionTime < kDareFor) return false;
    mEvasion = Evasion::None;
  }
  if (mClownStillFor > kStatue) {
    if (mEvasion == Evasion::Holding) resumeRoad();
    return false;
  }

  return avoid(scene, clown, kind, dt);
}

// Not chased, the clown about: walk on, stand still or get out of its way.
bool Bot::avoid(Scene& scene, const ClownView& clown, RoadStep::Kind kind, float dt) {
  auto* player = scene.find<game::c>();
  const Vec3 at = player->object().transform().position();
  const bool walking = mWalker.state() == Walker::State::Walking;
  const bool holding = mEvasion == Evasion::Holding;
  // Seen by the cover, the bot is in before the clown arrives: go on. And
  // the last few steps to where the road goes are taken, the clown not at
  // hand.
  const std::vector<Vec3> route = walking ? mWalker.corners() : routeTo(scene, at);
  float left = 0;
  Vec3 from = at;
  for (const Vec3& c : route) left += glm::distance(from, c), from = c;
  // Walking away from the player, it can be nearer.
  const bool leaving =
      clown.forecast.size() > 2 && glm::distance(clown.forecast[2].at, at) > clown.distance + 0.5f;
  // The road's last stretch to its end is worth a longer dash.
  const bool end = mRoad.step + 1 == mSteps->size() && kind == RoadStep::Kind::Reach;
  const bool dash = !route.empty() && left < (end ? kEndDashWithin : kDashWithin) &&
                    clown.distance > (leaving ? kDashSafeBehind : kDashSafe);
  // Just out of a hiding place (the way judged clear then): no standing
  // about for its footsteps.
  const bool committed = mSinceLeft < kCommitFor;
  if (dash || (underCover(scene, clown, at) && !couldHear(clown, at, 1))) {
    if (holding) resumeRoad();
    return false;
  }
  const bool walkRisk = walkingRisky(scene, clown, at, route);
  const bool standRisk = standingRisky(scene, clown, at);
  if (!walkRisk && !standRisk) {
    if (holding) resumeRoad();
    return false;
  }
  if (!standRisk && committed) return false;  // only heard: it would not look
  if (!standRisk) {
    // Stand still until the way is clear.
    if (!holding) {
      logf("Bot: the clown is {:.1f} m away: standing still till it passes", clown.distance);
      mEvasion = Evasion::Holding;
      mEvasionTime = 0;
    }
    mEvasionTime += dt;
    if (mEvasionTime > kHoldLimit) {
      logf("Bot: waited long enough: going on");
      resumeRoad();
      mEvasion = Evasion::Daring;
      return false;
    }
    mWalker.halt();
    mWalker.update(*mRt, scene, dt);
    return true;
  }
  // Standing here will not do: a hiding place close by, unseen on the way.
  const Hideout h = nearestHideout(scene, clown, at, kHideWithin);
  if (h.place) {
    startHiding(*h.place, "the clown would find me here");
    return false;  // the detour's first frame
  }
  startFleeing(
      fmt::format("the clown comes this way ({:.1f} m): getting out of its way", clown.distance));
  return flee(scene, clown, dt);
}

}  // namespace tools
