// c: using what is in view, picking items up and letting go of them, and the
// five hands models.
#include <array>
#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/interactable.hpp"
#include "game/level/objective_steps.hpp"
#include "game/level/progress.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {

constexpr int kHandsModels = 5;

// What using an obstacle does with the held item, by the first row that
// matches (held item, obstacle, objective number).
enum class Use : uint8_t {
  Consume,  // use it; the item is spent
  Keep,     // use it; the item stays in the hand
  Bat,      // the guard post's window: also its marker and quest object 15
  Crowbar,  // "lockedDoor": its padlock goes, quest object 2
  Key,      // "lockedDoor1": the guide's target goes, quest object 10
  Locked,   // the locked sound
};

struct UseRow {
  std::string_view held, target;
  int level;  // -1: any
  Use use;
};

constexpr std::array<UseRow, 16> kUseRows{{
    {"rock", "glass", -1, Use::Consume},
    {"fuelCan", "body_exterior7", 5, Use::Consume},
    {"water_bottle", "body_exterior7", 6, Use::Consume},
    {"Wheel_FR", "body_exterior7", 7, Use::Consume},
    {"Baseball_bat", "glass (2)", -1, Use::Bat},
    {"crowbar", "lockedDoor", -1, Use::Crowbar},
    {{}, "lockedDoor", -1, Use::Locked},
    {"key", "lockedDoor1", -1, Use::Key},
    {{}, "lockedDoor1", -1, Use::Locked},
    {{}, "MainGateLeft", -1, Use::Keep},
    {{}, "MainGateRight", -1, Use::Keep},
    {{}, "door02_1", -1, Use::Keep},
    {"pliers", "chainLock", -1, Use::Consume},
    {{}, "chainLock", -1, Use::Locked},
    {{}, "Door_L1", -1, Use::Keep},
    {"wireCutter", "Steer", -1, Use::Consume},
}};

// What picking an item up points the guide at, and its sound.
enum class Sound : uint8_t { None, Metal, Can };
enum class Guide : uint8_t { Always, IfChildren, IfChildrenOrMarker };
struct PickRow {
  std::string_view item;
  int slot;  // quest object guided to; -1: none
  Guide when;
  bool dropsMarker;  // its own footStepTarget goes (if it has one)
  Sound sound;
};

constexpr std::array<PickRow, 9> kPickRows{{
    {"crowbar", 1, Guide::Always, true, Sound::Metal},
    {"key", 8, Guide::IfChildren, false, Sound::Metal},
    {"rock", 4, Guide::Always, false, Sound::Metal},  // at objective 3 see takeItem
    {"Baseball_bat", 14, Guide::Always, true, Sound::None},
    {"fuelCan", 18, Guide::Always, true, Sound::Can},
    {"water_bottle", 18, Guide::IfChildren, false, Sound::Metal},
    {"Wheel_FR", 18, Guide::Always, true, Sound::None},
    {"wireCutter", 18, Guide::IfChildrenOrMarker, true, Sound::None},
    {"pliers", 19, Guide::Always, true, Sound::None},
}};

template <class T>
void enable(SceneObject& o, bool on) {
  if (auto* x = o.getComponent<T>()) x->setEnabled(on);
}

}  // namespace

void c::Interact() {
  SceneObject* o = otherObject.get();
  auto* it = o ? o->getComponent<Interactable>() : nullptr;
  if (!it) return;
  if (it->Type == Interactable::pickable) {
    if (Anim) Anim->setTrigger("pickup");
    interacting = true;
    mInteractWhat = o->path();
    return;
  }
  if (it->Type != Interactable::breakable) return;
  const std::string& t = o->name();
  SceneObject* held = objectCarrying.get();
  if (!held) {
    if (t == "lockedDoor") it->faileToOpen();
    if (t == "lockedDoor1" || t == "chainLock") return it->faileToOpen();
    if (t == "MainGateLeft" || t == "MainGateRight" || t == "door02_1" || t == "Door_L1") use(*o);
    return;
  }
  gameplay* g = level();
  const int number = g ? g->level : -1;
  const UseRow* row = nullptr;
  for (const UseRow& r : kUseRows)
    if ((r.held.empty() || r.held == held->name()) && r.target == t &&
        (r.level < 0 || r.level == number)) {
      row = &r;
      break;
    }
  if (!row) return;
  switch (row->use) {
    case Use::Consume:
      use(*o);
      consumeHeld();
      break;
    case Use::Keep: use(*o); break;
    case Use::Bat:
      interacting = true;
      mInteractWhat = o->path();
      it->breakObject();
      if (auto* marker = o->getComponent<footStepTarget>()) destroy(*marker);
      markQuestObject(*this, 15);
      otherObject.reset();
      consumeHeld();
      break;
    case Use::Crowbar:
      if (SceneObject* padlock = o->child(0)) destroy(*padlock);
      markQuestObject(*this, 2);
      use(*o);
      consumeHeld();
      break;
    case Use::Key:
      if (auto* target = find<footStepTarget>()) destroy(*target);
      markQuestObject(*this, 10);
      use(*o);
      consumeHeld();
      break;
    case Use::Locked: it->faileToOpen(); break;
  }
}

// Sets interacting, runs the obstacle's reaction (which releases the player)
// and forgets the obstacle.
void c::use(SceneObject& obstacle) {
  interacting = true;
  mInteractWhat = obstacle.path();
  if (auto* it = obstacle.getComponent<Interactable>()) it->breakObject();
  otherObject.reset();
}

void c::consumeHeld() {
  if (SceneObject* held = objectCarrying.get()) destroy(*held);
  clearHand();
}

void c::clearHand() {
  objectCarrying.reset();
  if (pickObjectImg && !pickObjectSprite.empty()) pickObjectImg->sprite = pickObjectSprite[0];
  carrying = false;
  showHeld(nullptr);
}

void c::dropObject() {
  if (Anim) Anim->setTrigger("pickup");
  interacting = true;
  if (SceneObject* held = objectCarrying.get()) mInteractWhat = held->path();
}

void c::pickObject() {
  if (SceneObject* held = objectCarrying.get()) {
    letGo(*held);
  } else if (SceneObject* item = otherObject.get()) {
    takeItem(*item);
  }
  interacting = false;
}

void c::guideTo(int slot) {
  markQuestObject(*this, slot);
  if (gameplay* g = level(); g && g->footStepBtn) g->footStepBtn->interactable = true;
  footArray = footprintCleanUp(*this);
}

void c::takeItem(SceneObject& item) {
  objectCarrying = Ref<SceneObject>(item);
  const std::string& name = item.name();
  gameplay* g = level();
  const int number = g ? g->level : -1;
  const bool children = item.childCount() > 0;
  auto* marker = item.getComponent<footStepTarget>();
  Sound sound = Sound::Metal;
  if (name == "rock" && number == 3) {
    log("Rock Is Picable Object");
    log("Rock Index 11");
    if (g && g->footStepBtn) g->footStepBtn->object().setActive(false);
    footArray = footprintCleanUp(*this);
    if (g && g->footStepBtn1) g->footStepBtn1->object().setActive(true);
    markQuestObject(*this, 10);
  } else {
    for (const PickRow& row : kPickRows) {
      if (row.item != name) continue;
      sound = row.sound;
      if (name == "rock" || name == "crowbar" || name == "Baseball_bat") {
        log("Rock Is Picable Object");
        if (children && name != "rock") log("Rock Is Picable Object");
      }
      const bool guide = row.when == Guide::Always || (row.when == Guide::IfChildren && children) ||
                         (row.when == Guide::IfChildrenOrMarker && (children || marker));
      if (guide) guideTo(row.slot);
      if (row.dropsMarker && marker) destroy(*marker);
      break;
    }
  }
  if (SceneObject* first = item.child(0)) first->setActive(false);
  enable<render::MeshRenderer>(item, false);
  item.setParent(rightHand.get(), true);
  enable<physics::BoxCollider>(item, false);
  enable<physics::SphereCollider>(item, false);
  if (auto* body = item.getComponent<physics::RigidBody>()) body->setKinematic(true);
  item.transform().setLocalPosition(Vec3(-0.5f, 0, 0));
  item.transform().setLocalRotation(Quat(1, 0, 0, 0));
  const auto* it = item.getComponent<Interactable>();
  const int icon = it ? it->indexO : 0;
  if (pickObjectImg && icon >= 0 && icon < static_cast<int>(pickObjectSprite.size()))
    pickObjectImg->sprite = pickObjectSprite[static_cast<size_t>(icon)];
  const Clip& clip = sound == Sound::Can ? pickupCan : sound == Sound::Metal ? pickupMetal : Clip{};
  playAt(*this, clip, transform().position());
  setActive(interactButton, false);
  carrying = true;
  showHeld(&item);
}

void c::letGo(SceneObject& item) {
  if (!playingCinematic)
    if (SceneObject* first = item.child(0)) first->setActive(true);
  item.setParent(nullptr, true);
  enable<physics::BoxCollider>(item, true);
  enable<physics::SphereCollider>(item, true);
  if (auto* body = item.getComponent<physics::RigidBody>()) body->setKinematic(false);
  enable<render::MeshRenderer>(item, true);
  const std::string& name = item.name();
  playAt(*this,
         name == "rock"      ? rockDropped
         : name == "fuelCan" ? canDropped
                             : drop,
         transform().position());
  clearHand();
}

// The held item's look, shown in the right hand (the item itself is hidden
// while carried): a copy of its mesh and material, sized to the hand.
void c::showHeld(SceneObject* item) {
  SceneObject* view = heldView();
  if (!view) return;
  auto* filter = view->getComponent<MeshFilter>();
  auto* renderer = view->getComponent<render::MeshRenderer>();
  if (!filter || !renderer) return;
  const MeshFilter* from = item ? item->getComponent<MeshFilter>() : nullptr;
  const auto* look = item ? item->getComponent<render::MeshRenderer>() : nullptr;
  if (!from || !from->mesh || !look) {
    renderer->setEnabled(false);
    return;
  }
  filter->mesh = from->mesh;
  renderer->sharedMaterial = look->sharedMaterial;
  const Bounds b = from->mesh->bounds();
  const Vec3 size = b.max - b.min;
  const float longest = std::max({size.x, size.y, size.z, 1e-3f});
  // Small things at their size, big ones (the can, the wheel) down to what
  // fits the hand this close to the eye.
  const float scale = std::min(1.0f, 0.14f / longest);
  view->transform().setLocalScale(Vec3(scale));
  view->transform().setLocalPosition(-(b.min + b.max) * 0.5f * scale);
  renderer->setEnabled(true);
}

SceneObject* c::heldView() const {
  SceneObject* hand = rightHand.get();
  return hand ? hand->findChild("HeldItem") : nullptr;
}

// Index 0 (no light) always; a light when it is owned in either menu's
// record, lent for this visit, or the one the menu put in hand.
bool c::ownsHands(int index) const {
  if (index <= 0) return index == 0;
  if (index == SceneLoadewr::lightEquipped) return true;
  static constexpr std::array<std::array<std::string_view, 4>, 3> kKeys{{
      {progress::kNewLighterBtn, progress::kNewCandleBtn, progress::kNewTorchBtn,
       progress::kNewLatrenBtn},
      {progress::kLighter, progress::kCandle, progress::kTorch, progress::kLantern},
      {progress::kTempLighter, progress::kTempCandle, progress::kTempTorch, progress::kTempLantern},
  }};
  for (const auto& family : kKeys)
    if (progress::read(ctx(), family[static_cast<size_t>(index - 1)]) == 1) return true;
  return false;
}

void c::toggleHands(const std::string& s) {
  const int count = static_cast<int>(hands.size());
  if ((s == "next" || s == "previous") && count == kHandsModels) {
    const int step = s == "next" ? 1 : kHandsModels - 1;
    int next = currentHands;
    // Past the lights the player does not have; the model in hand is always had.
    for (int tries = 0; tries < kHandsModels; ++tries) {
      next = (next + step) % kHandsModels;
      if (ownsHands(next)) break;
    }
    setActive(hands[static_cast<size_t>(currentHands)], false);
    currentHands = next;
    showHands(currentHands);
    return;
  }
  if (lightObjectImg && currentHands >= 0 &&
      currentHands < static_cast<int>(lightObjectSprite.size()))
    lightObjectImg->sprite = lightObjectSprite[static_cast<size_t>(currentHands)];
}

}  // namespace game
