/*
 * Keeps one fixed list of steps per objective and turns the target of a step into a live object on
 * request. roadFor() returns a reference into the table, and each RoadTarget in it holds only a
 * name or a slot number, never a scene pointer. find() therefore looks the object up afresh on
 * each call, and a caller must be ready for nullptr whenever the object is absent.
 */
#include "tools/autoplay/roads.hpp"

#include <array>

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/player/player_controller.hpp"

namespace tools {

using namespace engine;

namespace {

using K = RoadStep::Kind;
using B = RoadTarget::By;

constexpr RoadTarget named(const char* name) { return {B::Name, name, -1}; }
constexpr RoadTarget quest(int slot) { return {B::QuestSlot, "", slot}; }
constexpr RoadTarget field(const char* name) { return {B::LevelField, name, -1}; }

// By objective number; each road ends where the level clears (an end volume,
// a trigger, the obstacle that clears it).
const std::array<std::vector<RoadStep>, game::kObjectiveCount>& table() {
  // Built on the first call and kept for the whole run, so references handed out by roadFor() stay
  // valid. The row's position is the objective number.
  static const std::array<std::vector<RoadStep>, game::kObjectiveCount> roads{{
      /* 0 */ {{K::Pick, named("crowbar")}, {K::Use, named("lockedDoor")}, {K::Reach, quest(2)}},
      /* 1 */
      {{K::Reach, named("ShowWindow")},
       {K::Pick, named("rock")},
       {K::Use, quest(4)},
       {K::Hide, quest(6)},
       {K::Leave, {}},
       {K::Reach, named("OutOfTheWindow")}},
      /* 2 */
      {{K::Pick, named("key")}, {K::Use, named("lockedDoor1")}, {K::Reach, named("BalconyRoom")}},
      /* 3 */ {{K::Pick, named("rock")}, {K::Use, field("doorGlass")}, {K::Reach, quest(13)}},
      /* 4 */ {{K::Use, named("Door_L1")}},
      /* 5 */ {{K::Pick, named("fuelCan")}, {K::Use, field("car")}},
      /* 6 */ {{K::Pick, named("water_bottle")}, {K::Use, field("car")}},
      /* 7 */ {{K::Pick, field("spareWheel")}, {K::Use, field("car")}},
      /* 8 */ {{K::Use, named("Door_L1")}, {K::Use, named("MainGateLeft")}},
      /* 9 */
      {{K::Pick, field("pliers")}, {K::Use, named("chainLock")}, {K::Use, named("MainGateLeft")}},
  }};
  return roads;
}

}  // namespace

SceneObject* RoadTarget::find(Scene& scene) const {
  switch (by) {
    case B::Name: return scene.findObject(name);
    case B::QuestSlot: {
      auto* player = scene.find<game::c>();
      // The range check comes before the cast: the default slot of -1 would otherwise become a
      // huge index.
      if (!player || slot < 0 || slot >= static_cast<int>(player->questObjects.size()))
        return nullptr;
      SceneObject* o = player->questObjects[static_cast<size_t>(slot)].get();
      // An empty slot and an inactive object give the same nullptr, so a caller cannot tell them
      // apart.
      return o && o->activeInHierarchy() ? o : nullptr;
    }
    case B::LevelField: {
      auto* level = scene.find<game::gameplay>();
      if (!level) return nullptr;
      // Held as a std::string so that == below compares text, not pointers.
      const std::string f = name;
      // A field used in the table needs its own branch here; an unlisted name falls through to
      // nullptr.
      const Ref<SceneObject>* ref = f == "doorGlass"    ? &level->doorGlass
                                    : f == "car"        ? &level->car
                                    : f == "spareWheel" ? &level->spareWheel
                                    : f == "pliers"     ? &level->pliers
                                                        : nullptr;
      SceneObject* o = ref ? ref->get() : nullptr;
      return o && o->activeInHierarchy() ? o : nullptr;
    }
  }
  return nullptr;
}

std::string RoadTarget::label() const {
  switch (by) {
    case B::Name: return name;
    case B::QuestSlot: return "quest object " + std::to_string(slot);
    case B::LevelField: return std::string("the level's ") + name;
  }
  return "?";
}

const char* RoadStep::verb() const {
  switch (kind) {
    case K::Pick: return "pick up";
    case K::Use: return "use";
    case K::Hide: return "hide in";
    case K::Leave: return "leave the hiding place";
    case K::Reach: return "reach";
  }
  return "?";
}

const std::vector<RoadStep>& roadFor(int number) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<RoadStep> none;
  return number >= 0 && number < game::kObjectiveCount ? table()[static_cast<size_t>(number)]
                                                       : none;
}

}  // namespace tools
