/*
 * Drives the player toward a goal by posting touch events. walkTo() plans a path; each update()
 * then checks progress, picks the corner to head for, works out the yaw and pitch errors and
 * passes them to steer(), which turns them into moves of two fingers. The finger flags persist
 * between frames, so release() has to run when control ends, or the fingers stay down. The errors
 * stored by update() are also what aimed() judges.
 */
#include "tools/autoplay/walker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;

namespace {

constexpr int kStickFinger = 1, kLookFinger = 2;
constexpr float kEyeHeight = 1.6f;
constexpr float kProgress = 0.3f;  // metres that count as getting somewhere

// Brings an angle into [-180, 180), so turns take the short way round: 350 becomes 530, then 170,
// then -10. The extra 360 is needed because fmod keeps the sign of a negative input.
float wrap180(float deg) {
  deg = std::fmod(deg + 180.0f, 360.0f);
  if (deg < 0) deg += 360.0f;
  return deg - 180.0f;
}
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
// Zero along +z and 90 along +x; height is ignored.
float headingOf(const Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

game::c* playerOf(Scene& scene) { return scene.find<game::c>(); }

}  // namespace

bool Walker::walkTo(Scene& scene, const Vec3& goal) {
  mGoal = goal;
  mReplans = 0;
  mSinceProgress = 0;
  // Progress is measured from this spot, so a new walk does not inherit the stuck timing of the
  // last one.
  if (game::c* p = playerOf(scene)) mLastProgress = p->object().transform().position();
  mState = plan(scene) ? State::Walking : State::Stuck;
  if (mState == State::Stuck && playerOf(scene)) mStuckAt = mLastProgress;
  return mState == State::Walking;
}

void Walker::halt() {
  mState = State::Idle;
  mCorners.clear();
}

void Walker::lookAt(const Vec3& point) {
  mLooking = true;
  mLookAt = point;
}

void Walker::lookAhead() { mLooking = false; }

bool Walker::plan(Scene& scene) {
  auto* nav = scene.findSystem<nav::NavWorld>();
  game::c* player = playerOf(scene);
  if (!nav || !player) return false;
  const Vec3 at = player->object().transform().position();
  nav::NavPath path = nav->calculatePath(at, mGoal, Vec3(1.0f, 2.0f, 1.0f));
  if (!path.found() || path.corners.empty()) return false;
  // A way that stops short (something shut) is no way there.
  if (path.status == nav::PathStatus::Partial &&
      flatDistance(path.corners.back(), mGoal) > mConfig.arriveDistance)
    return false;
  // Members change only once a path is accepted; a failed plan leaves the old corners in place.
  mCorners = std::move(path.corners);
  mPathLength = path.length;
  // The first corner is taken as the starting point, so aiming begins at the second unless there
  // is only one.
  mCorner = mCorners.size() > 1 ? 1 : 0;
  mReplanIn = mConfig.replanEvery;
  return true;
}

Walker::State Walker::update(Runtime& rt, Scene& scene, float dt) {
  game::c* player = playerOf(scene);
  // steer() divides by dt, so a frame of zero length must stop here.
  if (!player || dt <= 0) return mState;
  SceneObject& body = player->object();
  const Vec3 at = body.transform().position();

  if (mState == State::Walking) {
    // Progress: plan again when the body stops getting anywhere; give up
    // after a few plans in a row that did not help.
    mSinceProgress += dt;
    // Measured from the last progress point, not the last frame, so slow walking adds up while
    // jitter on the spot does not.
    if (glm::length(at - mLastProgress) > kProgress) {
      mLastProgress = at;
      mSinceProgress = 0;
      mReplans = 0;
    } else if (mSinceProgress > mConfig.stuckWindow) {
      mSinceProgress = 0;
      // With the defaults, five windows of 1.5 s each bring a new plan and the sixth gives up,
      // about 9 s after the last progress.
      if (++mReplans > mConfig.maxReplans || !plan(scene)) {
        mState = State::Stuck;
        mStuckAt = at;
      }
    }
    // The regular re-plan leaves mReplans alone, so it does not use up the attempts counted above.
    mReplanIn -= dt;
    if (mState == State::Walking && mReplanIn <= 0 && !plan(scene)) {
      mState = State::Stuck;
      mStuckAt = at;
    }
    // Several close corners can be passed in one frame; the last one is never skipped.
    while (mCorner + 1 < mCorners.size() &&
           flatDistance(at, mCorners[mCorner]) < mConfig.cornerDistance)
      ++mCorner;
    // The height test keeps a goal on another floor, straight above or below, from counting as
    // reached.
    if (flatDistance(at, mGoal) < mConfig.arriveDistance && std::abs(at.y - mGoal.y) < 1.2f)
      mState = State::Arrived;
  }

  const float bodyYaw = headingOf(body.transform().forward());
  Vec2 move{0};
  mYawError = 0;
  float wantPitch = 0;
  if (mState == State::Walking) {
    const Vec3 aim = mCorners.empty() ? mGoal : mCorners[mCorner];
    mYawError = wrap180(headingOf(aim - at) - bodyYaw);
    // Full throw toward the corner, gentler on the last metre; slow while
    // turning hard, so the body does not swing wide of a doorway.
    const float left = flatDistance(at, mGoal);
    // At 3 m the throw is 1, at 0.7 m it is 0.7, and from 0.45 m inward it stays at 0.45 so the
    // body keeps moving.
    float throwOf = std::clamp(left / 1.0f, 0.45f, 1.0f);
    if (std::abs(mYawError) > 60) throwOf = std::min(throwOf, 0.35f);
    // The push is relative to the body: y is forward, x sideways. An error of 90 degrees gives
    // (0.35, 0), a side step while the look finger turns.
    move = Vec2(std::sin(glm::radians(mYawError)), std::cos(glm::radians(mYawError))) * throwOf;
  } else if (mLooking) {
    mYawError = wrap180(headingOf(mLookAt - at) - bodyYaw);
    const float eye = at.y + kEyeHeight;
    // Positive pitch looks down: a point on the floor 1.6 m ahead gives 45 degrees. The 0.2 m
    // minimum tames the angle when the point is almost straight above or below.
    wantPitch =
        glm::degrees(std::atan2(eye - mLookAt.y, std::max(0.2f, flatDistance(at, mLookAt))));
    wantPitch = std::clamp(wantPitch, -30.0f, 70.0f);
  }
  mPitchError = 0;
  if (SceneObject* cam = player->cameraT.get()) {
    const Vec3 f = cam->transform().forward();
    // The clamp keeps rounding in f.y from pushing asin outside its domain and yielding NaN.
    mPitchError = wantPitch - glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  }
  steer(rt, scene, mYawError, mPitchError, dt, move);
  return mState;
}

bool Walker::aimed(float yawDegrees, float pitchDegrees) const {
  // Uses the errors of the last update(), so a new lookAt() point needs one more update() before
  // this answer refers to it.
  return mLooking && mState != State::Walking && std::abs(mYawError) < yawDegrees &&
         std::abs(mPitchError) < pitchDegrees;
}

void Walker::steer(Runtime& rt, Scene& scene, float yawError, float pitchError, float dt,
                   Vec2 move) {
  auto* input = rt.services().get<ui::Input>();
  game::c* player = playerOf(scene);
  auto* looker = scene.find<game::look>();
  if (!input || !player) return;

  // The joystick: a finger resting on its base, pushed toward the way to go.
  if (ui::Joystick* stick = player->Joystick.get(); stick && stick->object().activeInHierarchy()) {
    if (auto* r = stick->object().getComponent<ui::RectTransform>()) {
      const float radius = std::max(20.0f, r->screenRect().width() / 2);
      if (!mStickDown) {
        mStickBase = stick->baseCenter();
        input->post(ui::InputEvent::fingerDown(kStickFinger, mStickBase));
        mStickDown = true;
      } else {
        input->post(ui::InputEvent::fingerMove(kStickFinger, mStickBase + move * radius));
      }
    }
  } else if (mStickDown) {
    // Hidden (a hiding place): the finger comes off with it.
    input->post(ui::InputEvent::fingerUp(kStickFinger, mStickBase));
    // When the stick shows again, the finger lands anew and the base position is read afresh.
    mStickDown = false;
  }

  // The look field: a second finger dragged sideways to turn, up and down to tilt.
  if (!looker || !looker->fixedTouch) return;
  SceneObject& field = looker->fixedTouch->object();
  auto* fr = field.getComponent<ui::RectTransform>();
  if (!fr || !field.activeInHierarchy()) return;
  if (!mLookDown) {
    mLookHome = fr->screenRect().center();
    mLookFinger = mLookHome;
    input->post(ui::InputEvent::fingerDown(kLookFinger, mLookFinger));
    mLookDown = true;
    return;
  }
  const float speed = std::max(0.1f, looker->speed);
  // Turns a share of the error each frame and slows as it closes: 10 degrees off gives a step of
  // 3, 90 degrees off is capped at 5.
  const float yawStep = std::clamp(yawError * 0.3f, -5.0f, 5.0f);
  const float pitchStep = std::clamp(pitchError * 0.25f, -3.0f, 3.0f);
  // Converts degrees into drag for this frame. With speed 10 and dt 0.02, a yaw step of 5 becomes
  // 25 and a pitch step of 3 becomes -30.
  Vec2 drag{yawStep / (speed * dt), -pitchStep / (speed * dt * 0.5f)};
  // Drags inside the field's dead zone do not look: small ones wait.
  const float least = game::look::kDeadZone * dt * 1.05f;
  if (std::abs(drag.x) < least) drag.x = 0;
  if (std::abs(drag.y) < least) drag.y = 0;
  const Vec2 next = mLookFinger + drag;
  const float reach = std::min(fr->screenRect().width(), fr->screenRect().height()) * 0.4f;
  if (glm::length(next - mLookHome) > reach) {
    // At the field's edge: lift and land again at its middle.
    input->post(ui::InputEvent::fingerUp(kLookFinger, mLookFinger));
    // This frame's drag is dropped; the next call lands the finger and the one after drags by
    // fresh errors.
    mLookDown = false;
    return;
  }
  if (drag != Vec2(0)) {
    mLookFinger = next;
    input->post(ui::InputEvent::fingerMove(kLookFinger, mLookFinger));
  }
}

void Walker::release(Runtime& rt) {
  auto* input = rt.services().get<ui::Input>();
  if (input) {
    if (mStickDown) input->post(ui::InputEvent::fingerUp(kStickFinger, mStickBase));
    if (mLookDown) input->post(ui::InputEvent::fingerUp(kLookFinger, mLookFinger));
  }
  // Cleared even without an Input, so a second call posts nothing and a later update() presses the
  // fingers again.
  mStickDown = mLookDown = false;
}

}  // namespace tools
