// Interactable: on every object the player can use — items picked up and
// carried, obstacles that react (doors, glass, the chain lock, the gates, the
// car), hiding places. The player is offered it only while it carries the tag
// "interactable" (and this component: removing it is how a used obstacle
// stops being offered). An obstacle's reaction is chosen by the object's exact
// name; it plays its sound at the object, moves or removes it, writes the
// hint line, alarms the clown, marks the next target, and for the last
// obstacle of an objective freezes the scene and clears the level.
//
// interactable.cpp holds the data and start-up, interactable_reactions.cpp
// the reactions by name.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/core.hpp"

namespace engine::audio {
class AudioClip;
}
namespace engine::ui {
class Text;
}

namespace game {

class gameplay;

class Interactable : public engine::Behaviour {
 public:
  enum objectType : int32_t { pickable = 0, breakable = 1, cinematic = 2, hidingPlace = 3 };
  using Object = engine::Ref<engine::SceneObject>;
  using Clip = engine::AssetRef<engine::audio::AudioClip>;

  objectType Type = pickable;
  Clip glassBreaking, doorOpening, chainBreaking, doorLocked, chainLocked, gateOpening, fuel,
      carStarting;
  Object lGate, rGate;  // the main gates some reactions make usable
  Object cellPhone;     // the ringing phone "door02_1" silences
  Object particals;     // shown by the completion freeze
  Object playerDisable;
  int32_t opened = 0;
  engine::Ref<engine::ui::Text> objectivesText;
  int32_t indexO = 0;  // the item's icon in the player's pickObjectSprite
  std::vector<Object> footStepArray;
  // Shown where the obstacle breaks, moved out from under it first: the
  // shards of a pane, the chain that falls. May be empty.
  Object breakEffect;

  void start() override;

  // The reaction of a breakable object, by its name; nothing for a name the
  // table does not hold (the caller's interacting flag stays as it was).
  void breakObject();
  // The player tried it without the right item.
  void faileToOpen();
  // The level clears 4 seconds from now.
  void clear();

  // Whether breakObject has a reaction for this name (the scene check and
  // the start-up warning use it).
  static bool knowsObstacle(std::string_view name);

  static void bind(engine::ClassBuilder<Interactable>& b);

 private:
  using Reaction = void (Interactable::*)(gameplay* level);
  static Reaction reactionFor(std::string_view name);

  // The steps the reactions share.
  void soundHere(const Clip& clip);
  void release();
  void removeComponent();
  void showBreakEffect();
  void freeze();

  // Reactions by name.
  void glass(gameplay* level);
  void guardPostGlass(gameplay* level);
  void lockedDoor(gameplay* level);
  void key(gameplay* level);
  void rock(gameplay* level);
  void lockedDoor1(gameplay* level);
  void backDoor(gameplay* level);
  void steer(gameplay* level);
  void carBody(gameplay* level);
  void chainLock(gameplay* level);
  void mainGate(gameplay* level);
  void phoneRoomDoor(gameplay* level);
  void openWay();
};

}  // namespace game
