/*
 * Plays one objective with finger events, as a player would: it taps through the menu, gets ads
 * out of the way and then walks the level's road of steps. afterFrame is the entry point and hands
 * the frame to pastTheAds, inMenu or inLevel. In the level the end screens are looked at first,
 * then evade may take the frame, and only then does doStep advance the current step from Choose
 * through Going to Acting. nextStand retries a step from another place and nextStep moves on.
 * mRoad holds the state of the current step, mWalker does the moving and aiming, and after finish
 * sets an outcome the later frames do nothing.
 */
#include "tools/autoplay/bot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/queries.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/interactable.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;

namespace {

constexpr int kTapFinger = 9;
constexpr float kEyeHeight = 1.6f;
constexpr float kReach =
    1.7f;  // the look-ahead reaches 2 m: keep a margin for where the body stops
constexpr double kActLimit = 4.0;      // seconds standing at one place before the next
constexpr double kAfterTapWait = 1.5;  // seconds for a tap's effect to show
constexpr int kMaxTaps = 3;
constexpr size_t kMaxStands = 6;

using Phase = RoadProgress::Phase;

bool shown(const SceneObject* o) { return o && o->activeInHierarchy(); }

// An object with no Button of its own counts as usable as long as it is shown; null does not.
bool usable(SceneObject* o) {
  if (!shown(o)) return false;
  auto* b = o->getComponent<ui::Button>();
  return !b || (b->enabled() && b->interactable);
}

// Height is left out, so a point on the floor and one at table height can be compared.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The solid box of an object in world space: centre and its three half axes.
struct Box {
  Vec3 center{0};
  Vec3 axes[3]{Vec3(0), Vec3(0), Vec3(0)};
  // How far the box reaches from its centre along the horizontal `dir`.
  float support(const Vec3& dir) const {
    return std::abs(glm::dot(axes[0], dir)) + std::abs(glm::dot(axes[1], dir)) +
           std::abs(glm::dot(axes[2], dir));
  }
  // The point of the box nearest to p: the offset from the centre is clamped along each axis in
  // turn. A point inside the box comes back unchanged.
  Vec3 closest(const Vec3& p) const {
    Vec3 out = center;
    for (const Vec3& a : axes) {
      const float len = glm::length(a);
      // A zero axis has no direction to divide by. With all three at zero the answer is the
      // centre.
      if (len < 1e-6f) continue;
      const Vec3 u = a / len;
      out += u * std::clamp(glm::dot(p - center, u), -len, len);
    }
    return out;
  }
};

// Uses the first box collider that is not a trigger. Without one the axes stay zero and the box is
// just the object's position.
Box boxOf(const SceneObject& o) {
  Box b;
  b.center = o.transform().position();
  for (auto* col : o.getComponents<physics::BoxCollider>()) {
    if (col->isTrigger()) continue;
    const Transform& t = o.transform();
    b.center = t.transformPoint(col->center());
    // The collider's size is the full width in local units, so it is halved and scaled to get
    // world half axes.
    const Vec3 half = col->size() * 0.5f * t.lossyScale();
    b.axes[0] = t.right() * half.x;
    b.axes[1] = t.up() * half.y;
    b.axes[2] = t.forward() * half.z;
    break;
  }
  return b;
}

// Whether the eyes at `eye`, looking at `point`, meet `target` first and
// within reach (as the look-ahead ray will), past the player's own body.
bool seesFirst(Scene& scene, const Vec3& eye, const Vec3& point, const SceneObject& target) {
  auto* player = scene.find<game::c>();
  static thread_local std::vector<physics::RayHit> hits;
  physics::raycastAll(scene, {eye, point - eye}, glm::distance(eye, point) + 0.5f, hits,
                      player ? player->playerLayer : physics::kAllLayers);
  // The first hit that is not part of the player decides, so this relies on the hits coming
  // nearest first. A wall in front of the target gives false, and so does a target at kReach or
  // beyond.
  for (const physics::RayHit& h : hits) {
    SceneObject& hit = h.object();
    if (player && (&hit == &player->object() || hit.isDescendantOf(player->object()))) continue;
    return &hit == &target && h.distance < kReach;
  }
  return false;
}

// Places to stand within reach of `target`, on the mesh and walkable to from
// where the player is, from which it is seen first, shortest walk first.
std::vector<Vec3> standPlaces(Scene& scene, const SceneObject& target, const Vec3& from) {
  std::vector<std::pair<float, Vec3>> found;
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav) return {};
  const Box box = boxOf(target);
  // Three rings of 16 directions, 22.5 degrees apart, make 48 candidates around the target.
  for (float off : {0.55f, 0.85f, 1.15f}) {
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * glm::two_pi<float>() / 16;
      const Vec3 dir(std::sin(a), 0, std::cos(a));
      // Distance is measured from the box's edge, not its centre: where the box reaches 0.4 m, the
      // first ring lies 0.4 + 0.55 = 0.95 m out.
      Vec3 p = box.center + dir * (box.support(dir) + off);
      p.y = box.center.y - 0.3f;
      const nav::NavPoint onMesh = nav->nearestPoint(p, 1.4f);
      // A point the mesh moved more than 0.3 m sideways is dropped, as it no longer stands where
      // the ring put it. The change in height is not counted.
      if (!onMesh.found || flatDistance(onMesh.position, p) > 0.3f) continue;
      const Vec3 eye = onMesh.position + Vec3(0, kEyeHeight, 0);
      // Reach is measured to the nearest point of the box, which suits large targets. The ray and
      // the path search come after this simpler test, so they run for fewer candidates.
      if (glm::distance(eye, box.closest(eye)) > kReach) continue;
      if (!seesFirst(scene, eye, box.center, target)) continue;
      const nav::NavPath path = nav->calculatePath(from, onMesh.position);
      // A partial path ends short of the place, so only complete ones count.
      if (path.status != nav::PathStatus::Complete) continue;
      found.emplace_back(path.length, onMesh.position);
    }
  }
  std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<Vec3> out;
  // The list is sorted by walking distance, so of several places within 0.4 m of each other the
  // one with the shortest walk is kept, and at most kMaxStands remain.
  for (const auto& candidate : found) {
    const Vec3& p = candidate.second;
    // One place per spot: near neighbours are the same try.
    if (std::any_of(out.begin(), out.end(),
                    [&](const Vec3& q) { return glm::distance(p, q) < 0.4f; }))
      continue;
    out.push_back(p);
    if (out.size() == kMaxStands) break;
  }
  return out;
}

}  // namespace

// Searches depth first from the root, which may itself be the button. Children are pushed in order
// and taken from the back, so the last child's branch is searched first. Null when there is no
// match.
ui::Button* firstButtonUnder(SceneObject* root) {
  ui::Button* found = nullptr;
  if (!root) return nullptr;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty() && !found) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skips the children too: nothing below an inactive object can be on the screen.
    if (!o->activeInHierarchy()) continue;
    if (auto* b = o->getComponent<ui::Button>(); b && b->interactable) found = b;
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
  return found;
}

const char* Bot::name(Outcome o) {
  switch (o) {
    case Outcome::Running: return "running";
    case Outcome::Cleared: return "cleared";
    case Outcome::Caught: return "caught";
    case Outcome::Blocked: return "blocked";
    case Outcome::TimedOut: return "out of time";
  }
  return "?";
}

// Blocked, out of time and still running all give 3, the same code the finish hook uses for a bot
// that was cut short.
int Bot::exitCode() const {
  switch (mOutcome) {
    case Outcome::Cleared: return 0;
    case Outcome::Caught: return 4;
    default: return 3;
  }
}

void Bot::afterFrame(Runtime& rt) {
  mRt = &rt;
  if (finished()) return;
  auto* input = rt.services().get<ui::Input>();
  if (!input) return finish(Outcome::Blocked, "no input service");
  // The bot uses the touch layout whatever the machine.
  input->setTouchControls(ui::TouchControls::Always);
  // Comes before the early returns below, so a finger put down in one frame goes up in the next
  // even if that tap began a scene load or opened an ad.
  if (mPendingUp >= 0) {
    input->post(ui::InputEvent::fingerUp(mPendingUp, mTapAt));
    mPendingUp = -1;
  }
  if (mWaitFrames > 0) --mWaitFrames;
  Scene* scene = rt.world().activeScene();
  auto scenes = rt.services().get<scene::SceneManager>();
  if (!scene || (scenes && scenes->loading())) return;
  // Ads can cover the menu as well as the level, so they are dealt with before either; while one
  // is up, the frame ends here.
  if (pastTheAds(rt)) return;
  if (scene->find<game::gameplay>()) {
    inLevel(rt, *scene);
  } else {
    if (mPlaying) {
      // Left the level (a menu button, a reload): start over there.
      mWalker.release(rt);
      mPlaying = false;
    }
    inMenu(*scene);
  }
}

// Callers may ask in every frame: a request is dropped while a finger is down or the 20 frames
// after the last tap are still running. The finger goes up in the next afterFrame.
void Bot::tap(SceneObject* o) {
  auto* r = o ? o->getComponent<ui::RectTransform>() : nullptr;
  if (!r || mWaitFrames > 0 || mPendingUp >= 0) return;
  mTapAt = r->screenRect().center();
  mRt->services().get<ui::Input>()->post(ui::InputEvent::fingerDown(kTapFinger, mTapAt));
  mPendingUp = kTapFinger;
  mWaitFrames = 20;
}

// As a player would: no to personalised ads, and a full-screen ad closed as
// soon as it can be (a rewarded one watched to its end).
bool Bot::pastTheAds(Runtime& rt) {
  if (auto* ads = game::GoogleAdMobControllerM::Instance.get();
      ads && shown(ads->consentPanel.get())) {
    // Looks through the whole panel for the button by its bound method. If several match, only the
    // first is tapped, because tap then refuses until its wait is over.
    std::vector<SceneObject*> stack{ads->consentPanel.get()};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (auto* b = o->getComponent<ui::Button>())
        for (const MethodBinding& m : b->onClick)
          if (m.method == "ConsentNotPersonalised") tap(o);
      for (const auto& child : o->children()) stack.push_back(child.get());
    }
    return true;
  }
  auto* house = dynamic_cast<ads::HouseAdService*>(rt.services().get<services::AdService>());
  if (!house || !house->screens().fullScreen()) return false;
  // With no close button yet there is nothing to tap, but the result is still true, so the bot
  // waits under the ad.
  if (ui::Button* close = house->screens().closeButton()) tap(&close->object());
  return true;
}

void Bot::inMenu(Scene& scene) {
  // Gives the last tap time to change the menu before it is read again.
  if (mWaitFrames > 0) return;
  auto* menu = scene.find<game::SceneLoadewr>();
  if (!menu) return;
  // The light shop's Start goes in; before it, Continue (or Play on a fresh
  // record); a reset question is answered yes, as a player starting anew would.
  if (shown(menu->itemPanel.get())) {
    if (SceneObject* start = menu->itemPanel->findChild("Start"); usable(start)) return tap(start);
  }
  // Asked before the reset question, so a usable Continue is taken even while that panel shows.
  if (usable(menu->continueButton.get())) return tap(menu->continueButton.get());
  if (shown(menu->newPanel.get())) {
    if (SceneObject* yes = menu->newPanel->findChild("Yes"); usable(yes)) return tap(yes);
  }
  if (usable(menu->playBtn.get())) return tap(menu->playBtn.get());
}

// Lets go of the walker's controls first, so nothing stays held once the bot stops. From here on
// finished() keeps afterFrame from doing more.
void Bot::finish(Outcome o, const std::string& why) {
  if (mRt) mWalker.release(*mRt);
  mOutcome = o;
  mReason = why;
  logf("Bot: objective {} {} after {:.1f} s, {:.1f} m walked{}{}", mObjective + 1, name(o),
       mLevelTime, mDistance, why.empty() ? "" : ": ", why);
}

// Also leaves the reason in mRoad, beside the step at which the road stopped.
void Bot::block(const std::string& why) {
  mRoad.failure = why;
  finish(Outcome::Blocked, why);
}

void Bot::startLevel(Scene& scene) {
  mPlaying = true;
  // Objectives count from 0 in the code and from 1 in the first figure of the log: level 8 is
  // logged as objective 9 (number 8).
  mObjective = scene.find<game::gameplay>()->level;
  mLevelTime = 0;
  mSteps = &roadFor(mObjective);
  mRoad = RoadProgress{};
  logf("Bot: playing objective {} (number {}), {} steps", mObjective + 1, mObjective,
       mSteps->size());
  // block sets an outcome, which is why inLevel checks finished() right after calling this.
  if (mSteps->empty()) block("no road for this objective");
}

void Bot::inLevel(Runtime& rt, Scene& scene) {
  auto* level = scene.find<game::gameplay>();
  auto* player = scene.find<game::c>();
  if (!level || !player) return;
  const float dt = rt.clock().deltaTime();

  if (!mPlaying) {
    // The objective panel first: its Play starts the level.
    if (shown(level->objectivesPanel.get())) {
      if (ui::Button* play = firstButtonUnder(level->objectivesPanel.get())) tap(&play->object());
      return;
    }
    // With the panel gone, play counts as begun once the gameplay controls show. A hiding player
    // is let through as well, whether or not they do.
    if (!shown(player->GameplayPanel.get()) && !player->hiding) return;
    startLevel(scene);
    if (finished()) return;
  }
  mLevelTime += dt;

  // Looked at before the caught test, so a level that shows both in one frame counts as cleared.
  if (shown(level->ClearedScreen.get())) return finish(Outcome::Cleared, {});
  if (player->failed || shown(level->failedScreen.get())) return finish(Outcome::Caught, {});
  if (mLevelTime > mConfig.timeLimit)
    return finish(Outcome::TimedOut, "the road took longer than the time limit");
  // Comes after the end checks, since an end screen may show while the clock stands still. Nothing
  // below runs in such a frame, so the step's own times stand still too.
  if (dt <= 0) return;  // paused

  const Vec3 at = player->object().transform().position();
  // Only moves of more than 0.25 m from the last kept point are recorded, so small shifts on the
  // spot do not add to the distance. The first point only starts the list.
  if (mWalked.empty() || glm::length(at - mWalked.back()) > 0.25f) {
    if (!mWalked.empty()) mDistance += glm::length(at - mWalked.back());
    mWalked.push_back(at);
  }

  // While evade takes the frame doStep is not reached, so dodging the clown does not use up the
  // step's limit. The time limit of the whole level runs on.
  if (evade(scene, dt)) return;
  if (mRoad.step >= mSteps->size()) {
    // The road is walked: the level's own end decides.
    mRoad.phase = Phase::Ending;
    // The end screens are tested above in each frame, so this wait ends by itself when one shows,
    // or as blocked after endLimit.
    mRoad.phaseTime += dt;
    mWalker.update(rt, scene, dt);
    if (mRoad.phaseTime > mConfig.endLimit)
      block("the road is walked but the objective did not clear");
    return;
  }
  doStep(scene, (*mSteps)[mRoad.step], dt);
}

// Two clocks run here: phaseTime starts again with each phase or new place, while stepTime covers
// the whole step. A step that keeps moving from place to place therefore still ends at stepLimit.
void Bot::doStep(Scene& scene, const RoadStep& step, float dt) {
  mRoad.phaseTime += dt;
  mRoad.stepTime += dt;
  if (mRoad.stepTime > mConfig.stepLimit)
    return block(fmt::format("could not {} {} in {:.0f} s", step.verb(), step.target.label(),
                             mConfig.stepLimit));
  // Must come before stepDone: until choose has set the target, a Use step would read the null
  // target as already used up and be skipped.
  if (mRoad.phase == Phase::Choose) return choose(scene, step);
  // Tested before the walker moves, so a step that is fulfilled on the way ends there without the
  // rest of the walk.
  if (stepDone(scene, step)) return nextStep(step);
  const Walker::State walking = mWalker.update(*mRt, scene, dt);
  if (mRoad.phase == Phase::Going) {
    if (walking == Walker::State::Stuck) {
      const Vec3 s = mWalker.stuckAt();
      return nextStand(fmt::format("stuck at ({:.1f}, {:.1f}, {:.1f})", s.x, s.y, s.z));
    }
    if (walking != Walker::State::Arrived) return;
    if (step.kind == RoadStep::Kind::Reach) return;  // arrived: stepDone says so next frame
    mRoad.phase = Phase::Acting;
    mRoad.phaseTime = 0;
    mRoad.taps = 0;
  }
  if (mRoad.phase == Phase::Acting) act(scene, step);
}

void Bot::choose(Scene& scene, const RoadStep& step) {
  auto* player = scene.find<game::c>();
  const Vec3 at = player->object().transform().position();
  mRoad.taps = 0;
  mRoad.phaseTime = 0;
  // Coming out of hiding needs neither a target nor a walk, so it goes straight to the button.
  if (step.kind == RoadStep::Kind::Leave) {
    mRoad.phase = Phase::Acting;
    return;
  }
  SceneObject* target = step.target.find(scene);
  if (!target) return block("no " + step.target.label() + " in the level");
  mRoad.target = Ref<SceneObject>(*target);
  // Kept for stepDone, which takes a Use step as done when the target has turned away from this
  // rotation.
  mRoad.targetTurn = target->transform().rotation();
  if (step.kind == RoadStep::Kind::Reach) {
    auto* nav = scene.findSystem<nav::NavWorld>();
    const nav::NavPoint p =
        nav ? nav->nearestPoint(target->transform().position(), 3.0f) : nav::NavPoint{};
    if (!p.found) return block(step.target.label() + " is not near the walkable floor");
    mRoad.stands = {p.position};
  } else {
    mRoad.stands = standPlaces(scene, *target, at);
    if (mRoad.stands.empty())
      return block("nowhere to stand within reach of " + step.target.label());
  }
  mRoad.stand = 0;
  mWalker.lookAhead();
  // The first place is already chosen here, so when it has no path nextStand goes on with the
  // second.
  if (!mWalker.walkTo(scene, mRoad.stands[0])) return nextStand("no way there");
  mRoad.phase = Phase::Going;
  logf("Bot: going to {} {} ({:.1f} m of path)", step.verb(), step.target.label(),
       mWalker.pathLength());
}

void Bot::nextStand(const std::string& why) {
  const RoadStep& step = (*mSteps)[mRoad.step];
  Scene& scene = *mRt->world().activeScene();
  // Steps on before it tests, because the current place has just been tried. When the places run
  // out the bot is blocked, with the latest reason in the message.
  while (++mRoad.stand < mRoad.stands.size()) {
    logf("Bot: {} on the way to {} {}; trying another place", why, step.verb(),
         step.target.label());
    mWalker.lookAhead();
    if (mWalker.walkTo(scene, mRoad.stands[mRoad.stand])) {
      mRoad.phase = Phase::Going;
      mRoad.phaseTime = 0;
      mRoad.taps = 0;
      return;
    }
  }
  block(fmt::format("could not {} {}: {}", step.verb(), step.target.label(), why));
}

void Bot::act(Scene& scene, const RoadStep& step) {
  auto* player = scene.find<game::c>();
  const bool leaving = step.kind == RoadStep::Kind::Leave;
  SceneObject* target = mRoad.target.get();
  if (!leaving) {
    if (!target) return;  // gone: stepDone decides
    // Repeated in each Acting frame, so the aim follows a target that moves.
    mWalker.lookAt(boxOf(*target).center);
  }
  // Each tap earns more time: 4 s with no tap, 5.5 s after one, 7 s after two and 8.5 s after
  // three. After that the bot tries another place.
  if (mRoad.phaseTime > kActLimit + kAfterTapWait * mRoad.taps) {
    // What the player has in view and what lies ahead are gathered for the log only; they do not
    // affect the choice of the next place.
    SceneObject* seen = player->otherObject.get();
    std::string ahead = "nothing";
    if (SceneObject* cam = player->cameraT.get())
      if (auto hit =
              physics::raycast(scene, {cam->transform().position(), cam->transform().forward()},
                               4.0f, player->playerLayer))
        ahead = fmt::format("{} {:.2f} m ahead", hit->object().path(), hit->distance);
    return nextStand(fmt::format("{} ({}aimed, {} in view, {})",
                                 mRoad.taps > 0 ? "it did not respond" : "the button never showed",
                                 mWalker.aimed() ? "" : "not ", seen ? seen->name() : "nothing",
                                 ahead));
  }
  // No more taps at this place; the frames go by until stepDone is true or the time above runs
  // out.
  if (mRoad.taps >= kMaxTaps) return;
  SceneObject* button = leaving                             ? player->unHideButton.get()
                        : step.kind == RoadStep::Kind::Hide ? player->hideButton.get()
                                                            : player->interactButton.get();
  // The offer must be for the target, and the hands free for it.
  if (!usable(button) || player->interacting) return;
  // The view must have settled and the game must be offering this very target, or the tap would
  // act on whatever else is in front.
  if (!leaving && (!mWalker.aimed() || player->otherObject.get() != target)) return;
  // Counted from the start of Acting: the second tap comes at 1.5 s at the earliest and the third
  // at 3 s.
  if (mRoad.taps > 0 && mRoad.phaseTime < kAfterTapWait * mRoad.taps) return;
  tap(button);
  ++mRoad.taps;
}

bool Bot::stepDone(Scene& scene, const RoadStep& step) const {
  auto* player = scene.find<game::c>();
  SceneObject* target = mRoad.target.get();
  switch (step.kind) {
    case RoadStep::Kind::Pick: return target && player->objectCarrying.get() == target;
    case RoadStep::Kind::Use: {
      // Broken, spent, swung open, or the level's end has begun.
      if (!target || !target->getComponent<game::Interactable>() || !player->enabled()) return true;
      // The angle between the two rotations is twice the arc cosine of their dot product. The
      // absolute value is there because a quaternion and its negative are the same rotation, and
      // the clamp keeps rounding from pushing acos out of its range. A door swung by 90 degrees
      // gives a dot product of 0.707 and so 90 again; more than 5 degrees counts as used.
      const float turned =
          glm::degrees(2 * std::acos(std::clamp(
                               std::abs(glm::dot(target->transform().rotation(), mRoad.targetTurn)),
                               0.0f, 1.0f)));
      return turned > 5;
    }
    case RoadStep::Kind::Hide: return player->hiding && player->started;
    case RoadStep::Kind::Leave: return !player->hiding;
    // Reads the state that the walker's last update left, so arrival shows in the frame after it.
    case RoadStep::Kind::Reach: return mWalker.state() == Walker::State::Arrived;
  }
  return false;
}

void Bot::nextStep(const RoadStep& step) {
  logf("Bot: step {}/{} done: {} {} ({:.1f} s)", mRoad.step + 1, mSteps->size(), step.verb(),
       step.target.label(), mLevelTime);
  const size_t next = mRoad.step + 1;
  // The reset drops the old target, places, taps and times in one go, so the index is saved before
  // it and put back after.
  mRoad = RoadProgress{};
  mRoad.step = next;
  mWalker.halt();
  mWalker.lookAhead();
}

}  // namespace tools
