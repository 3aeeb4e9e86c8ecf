// c: the look-ahead ray and the prompts — what the player is offered for the
// interactable object straight ahead and within reach.
#include <array>
#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/physics/queries.hpp"
#include "engine/ui/text.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/interactable.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {

constexpr float kReach = 2;  // metres from the eye
// An interaction left hanging (no grab came, or nothing released the player)
// gives the controls back after this long.
constexpr double kInteractTimeout = 3;

enum class Prompt : uint8_t {
  Offer,    // hide the hint, show the interact button
  Say,      // show the hint; the button as it was
  SayOnly,  // show the hint, hide the button
  Ask,      // show the button and the hint
  Nothing,  // leave both as they are
  OfferAndResetGuide,
};

constexpr std::string_view kAny;
constexpr int kAnyLevel = -1;

// One row of a prompt table: it matches the held item, the target and the
// objective number (`match`); its prompt then applies only at `only` (any
// other number gives nothing, and the row still decides).
struct PromptRow {
  std::string_view held, target;
  int match = kAnyLevel, only = kAnyLevel;
  Prompt prompt;
  std::string_view text;
};

constexpr std::string_view kBreakGlass = "Find something to break the glass with";
constexpr std::string_view kFindBat = "Find baseball bat to break the window";
constexpr std::string_view kForceDoor = "Find something to force the door open";
constexpr std::string_view kFindFuel = "Find fuel can in store room upstairs";
constexpr std::string_view kFindWater = "Find water bottle in the cafeteria";
constexpr std::string_view kFindWheel = "Bring the spare wheel from the store room";
constexpr std::string_view kFindKey = "Find the key to this door downstairs";
constexpr std::string_view kFindCutter = "Find wire Cutter in lab to cut wire";
constexpr std::string_view kBreakChain = "Find something to break the chain lock";

// Holding an item. The fuel can and the water bottle are offered at the car
// only where it takes them (5 and 6): elsewhere the button would do nothing.
constexpr std::array<PromptRow, 22> kHeldRows{{
    {"rock", "glass", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "glass", kAnyLevel, kAnyLevel, Prompt::Say, kBreakGlass},
    {"Baseball_bat", "glass (2)", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {"fuelCan", "body_exterior7", 5, kAnyLevel, Prompt::Offer, {}},
    {"water_bottle", "body_exterior7", 6, kAnyLevel, Prompt::Offer, {}},
    {"Wheel_FR", "body_exterior7", 7, kAnyLevel, Prompt::Offer, {}},
    {kAny, "body_exterior7", 5, kAnyLevel, Prompt::Say, kFindFuel},
    {"wireCutter", "Steer", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "Steer", kAnyLevel, kAnyLevel, Prompt::SayOnly, kFindCutter},
    {kAny, "body_exterior7", 6, kAnyLevel, Prompt::SayOnly, kFindWater},
    {kAny, "body_exterior7", 7, kAnyLevel, Prompt::SayOnly, kFindWheel},
    {kAny, "glass (2)", kAnyLevel, kAnyLevel, Prompt::Say, kFindBat},
    {"crowbar", "lockedDoor", kAnyLevel, 0, Prompt::Offer, {}},
    {kAny, "lockedDoor", kAnyLevel, 0, Prompt::Ask, kForceDoor},
    {"key", kAny, kAnyLevel, 2, Prompt::OfferAndResetGuide, {}},
    {kAny, "lockedDoor1", kAnyLevel, 2, Prompt::Ask, kFindKey},
    {"pliers", "chainLock", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "chainLock", kAnyLevel, kAnyLevel, Prompt::Ask, kBreakChain},
    {kAny, "MainGateLeft", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "MainGateRight", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "door02_1", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "Door_L1", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
}};

// With an empty hand.
constexpr std::array<PromptRow, 14> kEmptyRows{{
    {kAny, "glass", kAnyLevel, kAnyLevel, Prompt::Say, kBreakGlass},
    {kAny, "glass1", kAnyLevel, kAnyLevel, Prompt::Say, kBreakGlass},
    {kAny, "glass (2)", kAnyLevel, kAnyLevel, Prompt::Say, kFindBat},
    {kAny, "lockedDoor", kAnyLevel, 0, Prompt::Ask, kForceDoor},
    {kAny, "body_exterior7", 5, kAnyLevel, Prompt::SayOnly, kFindFuel},
    {kAny, "body_exterior7", 6, kAnyLevel, Prompt::SayOnly, kFindWater},
    {kAny, "body_exterior7", 7, kAnyLevel, Prompt::SayOnly, kFindWheel},
    {kAny, "lockedDoor1", kAnyLevel, 2, Prompt::Ask, kFindKey},
    {kAny, "MainGateLeft", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "MainGateRight", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "Steer", kAnyLevel, kAnyLevel, Prompt::Say, kFindCutter},
    {kAny, "chainLock", kAnyLevel, kAnyLevel, Prompt::Ask, kBreakChain},
    {kAny, "door02_1", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
    {kAny, "Door_L1", kAnyLevel, kAnyLevel, Prompt::Offer, {}},
}};

template <size_t N>
const PromptRow* firstRow(const std::array<PromptRow, N>& rows, std::string_view held,
                          std::string_view target, int number) {
  for (const PromptRow& r : rows) {
    if (!r.held.empty() && r.held != held) continue;
    if (!r.target.empty() && r.target != target) continue;
    if (r.match != kAnyLevel && r.match != number) continue;
    return &r;
  }
  return nullptr;
}

bool pickStates(const anim::Animator* a) {
  if (!a) return false;
  const std::string& s = a->currentStateName(0);
  return s == "pick" || s == "pickup object" || s == "pickup from ground";
}

}  // namespace

void c::lookAhead() {
  if (interacting) {
    setActive(interactButton, false);
    guardInteraction();
    return;
  }
  mInteractWatched = false;
  SceneObject* cam = cameraT.get();
  std::optional<physics::RayHit> hit;
  if (cam)
    hit = physics::raycast(scene(), {cam->transform().position(), cam->transform().forward()},
                           kReach, playerLayer);
  if (!hit) {
    mHintShown = false;
    setActive(interactButton, false);
    otherObject.reset();
    setActive(hideButton, false);
    mKeyGuideTarget.reset();
    return;
  }
  SceneObject& h = hit->object();
  auto* it = h.getComponent<Interactable>();
  if (!h.compareTag("interactable") || !it) {
    setActive(interactButton, false);
    otherObject.reset();
    setActive(hideButton, false);
    mKeyGuideTarget.reset();
    return;
  }
  if (it->Type == Interactable::pickable && !carrying) {
    mHintShown = false;
    setActive(interactButton, true);
    otherObject = Ref<SceneObject>(h);
  } else if (it->Type == Interactable::hidingPlace && !hiding) {
    sayHint("Hide here to avoid the clown");
    setActive(hideButton, true);
    otherObject = Ref<SceneObject>(h);
  } else if (hiding) {
    setActive(hideButton, false);
    otherObject.reset();
  } else if (it->Type == Interactable::breakable) {
    otherObject = Ref<SceneObject>(h);
    obstaclePrompt(h);
    return;
  }
  mKeyGuideTarget.reset();
}

void c::obstaclePrompt(SceneObject& target) {
  gameplay* g = level();
  const int number = g ? g->level : kAnyLevel;
  SceneObject* held = objectCarrying.get();
  const PromptRow* row = held ? firstRow(kHeldRows, held->name(), target.name(), number)
                              : firstRow(kEmptyRows, kAny, target.name(), number);
  if (!row || (row->only != kAnyLevel && row->only != number)) {
    mKeyGuideTarget.reset();
    return;
  }
  auto say = [&] { sayHint(row->text); };
  switch (row->prompt) {
    case Prompt::Offer:
      mHintShown = false;
      setActive(interactButton, true);
      break;
    case Prompt::OfferAndResetGuide:
      mHintShown = false;
      setActive(interactButton, true);
      // Once for each obstacle looked at with the key, not in every frame.
      if (!(mKeyGuideTarget == &target)) {
        mKeyGuideTarget = Ref<SceneObject>(target);
        ++mGuideResets;
        static bool warned = false;
        if (g && !Registry::callMethod(*g, "disableFootSteps").empty() && !warned) {
          warned = true;
          warnf("{}: the level controller has no disableFootSteps", g->object().path());
        }
      }
      return;
    case Prompt::Say: say(); break;
    case Prompt::SayOnly:
      say();
      setActive(interactButton, false);
      break;
    case Prompt::Ask:
      say();
      setActive(interactButton, true);
      break;
    case Prompt::Nothing: break;
  }
  mKeyGuideTarget.reset();
}

void c::sayHint(std::string_view text) {
  // The same words as last frame are not written again (a new text is laid out anew).
  if (hint && hint->text != text) hint->text = std::string(text);
  mHintShown = true;
}

// The prompt line shows or hides once the frame's prompt is known: hiding it
// in step 2 and showing it again in step 3 every frame rebuilt it each time.
void c::showHint() {
  if (hint && hint->object().activeSelf() != mHintShown) hint->object().setActive(mHintShown);
}

// A grab that never comes, or an obstacle that never lets go, must not keep
// the controls: they come back when the hands leave their pick-up states or
// after a few seconds, with one warning naming what was being done.
void c::guardInteraction() {
  const double now = time().time();
  if (!mInteractWatched) {
    mInteractWatched = true;
    mInteractSince = now;
    mSawPickStates = false;
  }
  const bool inPick = pickStates(Anim.get());
  if (inPick) mSawPickStates = true;
  const bool animationOver = mSawPickStates && !inPick;
  if (!animationOver && now - mInteractSince < kInteractTimeout) return;
  warnf("{}: the interaction with {} did not finish ({}); the controls are given back",
        object().path(), mInteractWhat.empty() ? "an object" : mInteractWhat,
        animationOver ? "the pick-up animation ended without its grab" : "nothing released it");
  interacting = false;
  mInteractWatched = false;
}

}  // namespace game
