#include "tools/autoplay/bot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;

namespace {

constexpr int kTapFinger = 9, kStickFinger = 1, kLookFinger = 2;
constexpr float kArriveDistance = 0.7f;  // metres, on the floor plane
constexpr float kCornerDistance = 0.35f;
constexpr float kEyeHeight = 1.6f;
constexpr double kGoalTimeLimit = 75;  // seconds to reach one place
constexpr double kStuckWindow = 1.5;   // seconds without progress before planning again
constexpr int kMaxReplans = 6;

const char* kStepVerb[] = {"pick up", "use it on", "hide in", "reach"};

float wrap180(float deg) {
  deg = std::fmod(deg + 180.0f, 360.0f);
  if (deg < 0) deg += 360.0f;
  return deg - 180.0f;
}
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
float headingOf(const Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

bool shown(const SceneObject* o) { return o && o->activeInHierarchy(); }

bool usable(SceneObject* o) {
  if (!shown(o)) return false;
  auto* b = o->getComponent<ui::Button>();
  return !b || (b->enabled() && b->interactable);
}

}  // namespace

ui::Button* firstButtonUnder(SceneObject* root) {
  ui::Button* found = nullptr;
  if (!root) return nullptr;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty() && !found) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (auto* b = o->getComponent<ui::Button>(); b && b->interactable) found = b;
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
  return found;
}

Bot::Bot(Config config) : mConfig(config) {}

// What a player does, in order; targets are the level's object names (the
// objective groups hold the items).
const std::array<Bot::Road, game::kObjectiveCount>& Bot::roads() {
  using K = Step::Kind;
  static const auto table = std::to_array<Road>({
      {{K::Pick, "crowbar"}, {K::Use, "lockedDoor"}, {K::Reach, "HallExit"}},
      {{K::Pick, "rock"}, {K::Use, "glass"}, {K::Hide, "Cupboard_Window"}},
      {{K::Pick, "key"}, {K::Use, "lockedDoor1"}, {K::Reach, "doorGlass"}},
      {{K::Pick, "rock"}, {K::Use, "doorGlass"}, {K::Reach, "FireEscapeFoot"}},
      {{K::Use, "Door_L1"}},
      {{K::Pick, "fuelCan"}, {K::Use, "body_exterior7"}},
      {{K::Pick, "water_bottle"}, {K::Use, "body_exterior7"}},
      {{K::Pick, "Wheel_FR"}, {K::Use, "body_exterior7"}},
      {{K::Use, "Door_L1"}, {K::Use, "MainGateLeft"}},
      {{K::Pick, "pliers"}, {K::Use, "chainLock"}, {K::Use, "MainGateLeft"}},
  });
  static_assert(std::tuple_size_v<decltype(table)> == game::kObjectiveCount,
                "one road per objective");
  return table;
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

int Bot::exitCode() const {
  switch (mOutcome) {
    case Outcome::Cleared: return 0;
    case Outcome::Caught: return 4;
    default: return 3;
  }
}

void Bot::afterFrame(Runtime& rt) {
  mRt = &rt;
  ++mFrame;
  if (finished()) return;
  auto* input = rt.services().get<ui::Input>();
  if (!input) return finish(Outcome::Blocked, "no input service");
  // The bot uses the touch layout whatever the machine.
  input->setTouchControls(ui::TouchControls::Always);
  if (mPendingUp >= 0) {
    input->post(ui::InputEvent::fingerUp(mPendingUp, mTapAt));
    mPendingUp = -1;
  }
  if (mWaitFrames > 0) --mWaitFrames;
  Scene* scene = rt.world().activeScene();
  auto scenes = rt.services().get<scene::SceneManager>();
  if (!scene || (scenes && scenes->loading())) return;
  if (pastTheAds(rt)) return;
  if (scene->find<game::gameplay>()) {
    inLevel(rt, *scene);
  } else {
    if (mPlaying) {
      // Left the level (a menu button, a reload): start over there.
      releaseFingers();
      mPlaying = false;
    }
    inMenu(*scene);
  }
}

void Bot::tap(SceneObject* o) {
  auto* r = o ? o->getComponent<ui::RectTransform>() : nullptr;
  if (!r || mWaitFrames > 0 || mPendingUp >= 0) return;
  mTapAt = r->screenRect().center();
  mRt->services().get<ui::Input>()->post(ui::InputEvent::fingerDown(kTapFinger, mTapAt));
  mPendingUp = kTapFinger;
  mWaitFrames = 20;
}

void Bot::releaseFingers() {
  auto* input = mRt ? mRt->services().get<ui::Input>() : nullptr;
  if (!input) return;
  if (mStickDown) input->post(ui::InputEvent::fingerUp(kStickFinger, mStickBase));
  if (mLookDown) input->post(ui::InputEvent::fingerUp(kLookFinger, mLookAt));
  mStickDown = mLookDown = false;
}

// As a player would: no to personalised ads, and a full-screen ad closed as
// soon as it can be (a rewarded one watched to its end).
bool Bot::pastTheAds(Runtime& rt) {
  if (auto* ads = game::GoogleAdMobControllerM::Instance.get();
      ads && shown(ads->consentPanel.get())) {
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
  if (ui::Button* close = house->screens().closeButton()) tap(&close->object());
  return true;
}

void Bot::inMenu(Scene& scene) {
  if (mWaitFrames > 0) return;
  auto* menu = scene.find<game::SceneLoadewr>();
  if (!menu) return;
  // The light shop's Start goes in; before it, Continue (or Play on a fresh
  // record); a reset question is answered yes, as a player starting anew would.
  if (shown(menu->itemPanel.get())) {
    if (SceneObject* start = menu->itemPanel->findChild("Start"); usable(start)) return tap(start);
  }
  if (usable(menu->continueButton.get())) return tap(menu->continueButton.get());
  if (shown(menu->newPanel.get())) {
    if (SceneObject* yes = menu->newPanel->findChild("Yes"); usable(yes)) return tap(yes);
  }
  if (usable(menu->playBtn.get())) return tap(menu->playBtn.get());
}

void Bot::finish(Outcome o, const std::string& why) {
  releaseFingers();
  mOutcome = o;
  mReason = why;
  logf("Bot: objective {} {} after {:.1f} s, {:.1f} m walked{}{}", mObjective + 1, name(o),
       mLevelTime, mDistance, why.empty() ? "" : ": ", why);
}

void Bot::block(const std::string& why) {
  if (!mConfig.tourWhenBlocked || mTouring) return finish(Outcome::Blocked, why);
  logf("Bot: the road stops here ({}); touring the building instead", why);
  mTouring = true;
  mTourIndex = 0;
  mHaveGoal = false;
  mBlockedWhy = why;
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
    if (!shown(player->GameplayPanel.get())) return;
    mPlaying = true;
    mObjective = level->level;
    mLevelTime = 0;
    logf("Bot: playing objective {} (number {})", mObjective + 1, mObjective);
    startRoad();
  }
  mLevelTime += dt;

  if (shown(level->ClearedScreen.get())) return finish(Outcome::Cleared, {});
  if (player->failed || shown(level->failedScreen.get())) return finish(Outcome::Caught, {});
  if (mLevelTime > mConfig.timeLimit)
    return finish(Outcome::TimedOut, mTouring ? mBlockedWhy : "the road took too long");
  if (dt <= 0) return;  // paused

  Vec3 at = player->object().transform().position();
  if (mWalked.empty() || glm::length(at - mWalked.back()) > 0.25f) {
    if (!mWalked.empty()) mDistance += glm::length(at - mWalked.back());
    mWalked.push_back(at);
  }

  if (!mHaveGoal && !nextGoal(scene)) return;
  if (finished()) return;
  mGoalTime += dt;
  if (mGoalTime > kGoalTimeLimit) {
    const bool stuck = mGoalTime > kGoalTimeLimit + 0.5;
    std::string why =
        stuck ? fmt::format("could not get past ({:.1f}, {:.1f}, {:.1f}) on the way to {}",
                            mStuckAt.x, mStuckAt.y, mStuckAt.z, mGoal.label)
              : fmt::format("could not reach {} in {:.0f} s", mGoal.label, kGoalTimeLimit);
    mHaveGoal = false;
    if (mTouring) {
      logf("Bot: {}; going on", why);
      return;
    }
    return block(why);
  }
  if (!walk(scene, dt)) return;

  // Standing there.
  if (mTouring) {
    ++mToured;
    logf("Bot: reached {} after {:.1f} s", mGoal.label, mLevelTime);
    mHaveGoal = false;
    return;
  }
  const Step& step = (*mRoad)[mStep];
  auto advance = [&] {
    logf("Bot: step {}/{} done: {} {} ({:.1f} s)", mStep + 1, mRoad->size(),
         kStepVerb[static_cast<int>(step.kind)], step.target, mLevelTime);
    ++mStep;
    mHaveGoal = false;
    mActTries = 0;
    mActWait = 0;
  };
  switch (step.kind) {
    case Step::Kind::Reach: return advance();
    case Step::Kind::Hide:
      if (player->hiding) return advance();
      [[fallthrough]];
    case Step::Kind::Pick:
    case Step::Kind::Use: {
      bool done = step.kind == Step::Kind::Pick ? player->carrying
                  : step.kind == Step::Kind::Use
                      ? (mCarryingBefore && !player->carrying) || !shown(mGoal.look)
                      : player->hiding;
      if (mActTries > 0 && done) return advance();
      mActWait -= dt;
      if (mActWait > 0) return;
      SceneObject* button =
          step.kind == Step::Kind::Hide ? player->hideButton.get() : player->interactButton.get();
      const char* control = step.kind == Step::Kind::Hide ? "hide" : "interact";
      if (mActTries >= 4 || (!usable(button) && mActWait < -2.5))
        return block(usable(button)
                         ? fmt::format("{} did not respond to the {} button", step.target, control)
                         : fmt::format("the {} button never showed at {}", control, step.target));
      if (!usable(button)) return;
      mCarryingBefore = player->carrying;
      tap(button);
      ++mActTries;
      mActWait = 1.0;
      return;
    }
  }
}

void Bot::startRoad() {
  mStep = 0;
  const auto& table = roads();
  if (mObjective < 0 || mObjective >= static_cast<int>(table.size()))
    return block("no road for this objective");
  mRoad = &table[static_cast<size_t>(mObjective)];
}

bool Bot::nextGoal(Scene& scene) {
  auto* player = scene.find<game::c>();
  const Vec3 at = player->object().transform().position();
  auto* nav = scene.findSystem<nav::NavWorld>();
  if (!nav || !nav->hasMesh()) {
    finish(Outcome::Blocked, "the level has no navigation mesh");
    return false;
  }
  mGoalTime = 0;
  mReplans = 0;
  mCorners.clear();
  if (mTouring) {
    auto* clown = scene.find<game::aiBehaviour>();
    const size_t count = clown ? clown->wayp.size() : 0;
    while (mTourIndex < count && !clown->wayp[mTourIndex]) ++mTourIndex;
    if (mTourIndex >= count) {
      finish(Outcome::Blocked, mBlockedWhy + "; toured " + std::to_string(mToured) + " of " +
                                   std::to_string(count) + " waypoints");
      return false;
    }
    SceneObject* w = clown->wayp[mTourIndex].get();
    mGoal = {w->transform().position(), nullptr, "waypoint " + std::to_string(mTourIndex)};
    ++mTourIndex;
  } else {
    if (mStep >= mRoad->size()) {
      // The road is walked: the level's own end decides (a few seconds to show it).
      mEndWait += mRt->clock().deltaTime();
      if (mEndWait < 8) return false;
      block("the road is walked but the objective did not clear");
      return false;
    }
    const Step& step = (*mRoad)[mStep];
    SceneObject* target = scene.findObject(step.target);
    if (!target) {
      block(fmt::format("no {} in the level", step.target));
      return false;
    }
    // Stand on the walkable floor next to it, on the player's side.
    Vec3 p = target->transform().position();
    Vec3 toward = at - p;
    toward.y = 0;
    if (glm::length(toward) > 1e-3f) p += glm::normalize(toward) * 0.6f;
    mGoal = {p, target, std::string(kStepVerb[static_cast<int>(step.kind)]) + " " + step.target};
    if (step.kind == Step::Kind::Reach) mGoal.look = nullptr;
  }
  nav::NavPoint onMesh = nav->nearestPoint(mGoal.point, 3.0f);
  if (!onMesh.found) {
    std::string why = mGoal.label + " is not near the walkable floor";
    if (mTouring) {
      logf("Bot: {}; going on", why);
      return false;
    }
    block(why);
    return false;
  }
  mGoal.point = onMesh.position;
  mHaveGoal = true;
  mLastProgressPos = at;
  mStuckFor = 0;
  if (!planPath(scene)) {
    mHaveGoal = false;
    std::string why = "no way to " + mGoal.label;
    if (mTouring) {
      logf("Bot: {}; going on", why);
      return false;
    }
    block(why);
    return false;
  }
  logf("Bot: going to {} ({:.1f} m of path)", mGoal.label, mPathLength);
  return true;
}

bool Bot::planPath(Scene& scene) {
  auto* nav = scene.findSystem<nav::NavWorld>();
  auto* player = scene.find<game::c>();
  const Vec3 at = player->object().transform().position();
  nav::NavPath path = nav->calculatePath(at, mGoal.point, Vec3(1.0f, 2.0f, 1.0f));
  if (!path.found() || path.corners.empty()) return false;
  if (path.status == nav::PathStatus::Partial &&
      flatDistance(path.corners.back(), mGoal.point) > 1.0f)
    return false;
  mCorners = path.corners;
  mPathLength = path.length;
  mCorner = mCorners.size() > 1 ? 1 : 0;
  mReplanIn = 2.0;
  return true;
}

bool Bot::walk(Scene& scene, float dt) {
  auto* player = scene.find<game::c>();
  SceneObject& body = player->object();
  const Vec3 at = body.transform().position();

  // Progress: plan again when the body stops getting anywhere.
  mStuckFor += dt;
  if (mStuckFor > kStuckWindow) {
    if (glm::length(at - mLastProgressPos) < 0.3f) {
      if (++mReplans > kMaxReplans) {
        mStuckAt = at;
        mGoalTime = kGoalTimeLimit + 1;  // gives up on this goal next frame
        return false;
      }
      planPath(scene);
    }
    mLastProgressPos = at;
    mStuckFor = 0;
  }
  mReplanIn -= dt;
  if (mReplanIn <= 0) planPath(scene);

  while (mCorner + 1 < mCorners.size() && flatDistance(at, mCorners[mCorner]) < kCornerDistance)
    ++mCorner;
  const Vec3 aim = mCorners.empty() ? mGoal.point : mCorners[mCorner];
  const float left = flatDistance(at, mGoal.point);
  const bool arrived = left < kArriveDistance && std::abs(at.y - mGoal.point.y) < 1.2f;

  const float bodyYaw = headingOf(body.transform().forward());
  float yawError = 0, pitchError = 0;
  Vec2 move{0};
  if (!arrived) {
    Vec3 d = aim - at;
    const float err = wrap180(headingOf(d) - bodyYaw);
    // Full throw toward the corner, gentler on the last metre.
    const float throw_ = std::clamp(left / 1.0f, 0.45f, 1.0f);
    move = Vec2(std::sin(glm::radians(err)), std::cos(glm::radians(err))) * throw_;
    yawError = err;
  } else if (mGoal.look) {
    const Vec3 target = mGoal.look->transform().position();
    yawError = wrap180(headingOf(target - at) - bodyYaw);
  }
  // Pitch: level while walking; at a target, down (or up) at it.
  float wantPitch = 0;
  if (arrived && mGoal.look) {
    const Vec3 target = mGoal.look->transform().position();
    wantPitch = glm::degrees(
        std::atan2(at.y + kEyeHeight - target.y, std::max(0.3f, flatDistance(at, target))));
    wantPitch = std::clamp(wantPitch, -30.0f, 70.0f);
  }
  if (SceneObject* cam = player->cameraT.get()) {
    const Vec3 f = cam->transform().forward();
    pitchError = wantPitch - glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  }
  steer(yawError, pitchError, dt, !arrived, move);
  if (!arrived) return false;
  // Facing it well enough to use it.
  return !mGoal.look || (std::abs(yawError) < 6 && std::abs(pitchError) < 8);
}

void Bot::steer(float yawError, float pitchError, float dt, bool moving, Vec2 moveLocal) {
  Scene* scene = mRt->world().activeScene();
  auto* input = mRt->services().get<ui::Input>();
  auto* player = scene->find<game::c>();
  auto* looker = scene->find<game::look>();

  // The joystick: a finger resting on its base, pushed toward the way to go.
  if (ui::Joystick* stick = player->Joystick.get(); stick && stick->object().activeInHierarchy()) {
    if (auto* r = stick->object().getComponent<ui::RectTransform>()) {
      mStickRadius = std::max(20.0f, r->screenRect().width() / 2);
      if (!mStickDown) {
        mStickBase = stick->baseCenter();
        input->post(ui::InputEvent::fingerDown(kStickFinger, mStickBase));
        mStickDown = true;
      } else {
        const Vec2 knob = mStickBase + (moving ? moveLocal * mStickRadius : Vec2(0));
        input->post(ui::InputEvent::fingerMove(kStickFinger, knob));
      }
    }
  }

  // The look field: a second finger dragged sideways to turn, up and down to pitch.
  if (!looker || !looker->fixedTouch || dt <= 0) return;
  SceneObject& field = looker->fixedTouch->object();
  auto* fr = field.getComponent<ui::RectTransform>();
  if (!fr || !field.activeInHierarchy()) return;
  if (!mLookDown) {
    mLookHome = fr->screenRect().center();
    mLookAt = mLookHome;
    input->post(ui::InputEvent::fingerDown(kLookFinger, mLookAt));
    mLookDown = true;
    return;
  }
  const float speed = std::max(0.1f, looker->speed);
  const float yawStep = std::clamp(yawError * 0.25f, -4.0f, 4.0f);
  const float pitchStep = std::clamp(pitchError * 0.2f, -3.0f, 3.0f);
  Vec2 drag{yawStep / (speed * dt), -pitchStep / (speed * dt * 0.5f)};
  // Right turns under the field's threshold do not register; do not bother.
  if (std::abs(drag.x) < 3.5f) drag.x = 0;
  if (std::abs(drag.y) < 1.0f) drag.y = 0;
  const Vec2 next = mLookAt + drag;
  const float reach = std::min(fr->screenRect().width(), fr->screenRect().height()) * 0.4f;
  if (glm::length(next - mLookHome) > reach) {
    // At the field's edge: lift and land again at its middle.
    input->post(ui::InputEvent::fingerUp(kLookFinger, mLookAt));
    mLookDown = false;
    return;
  }
  if (drag != Vec2(0)) {
    mLookAt = next;
    input->post(ui::InputEvent::fingerMove(kLookFinger, mLookAt));
  }
}

}  // namespace tools
