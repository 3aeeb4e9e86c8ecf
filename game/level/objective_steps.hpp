// The small steps that the objective's objects share — the obstacles'
// reactions (Interactable), the trigger volumes (objective) and the player's
// carrying (c): marking quest objects, the footprint clean-up, the hint line,
// the alarm that sends the clown searching and the completion freeze. Each
// acts on what the scene holds and skips what it lacks.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/core.hpp"

namespace engine::audio {
class AudioClip;
}

namespace game {

class gameplay;

using ObjectRef = engine::Ref<engine::SceneObject>;

// Hint colours: directions in yellow, alarms in red.
inline constexpr engine::Color kHintYellow = engine::Color::yellow();
inline constexpr engine::Color kHintRed = engine::Color::red();

// Marks entry `slot` of the player's questObjects (the footsteps guide's
// target and a glow); a missing player, slot or object is skipped.
void markQuestObject(const engine::Behaviour& from, int slot);

// Destroys every object tagged "footStep" (the footprints of the guide);
// returns what it found.
std::vector<ObjectRef> footprintCleanUp(const engine::Behaviour& from);

// The level controller's hint line: text and colour, then showHint(sound)
// (0 the notice sound, 1 the alarm).
void showLevelHint(gameplay& level, std::string_view text, engine::Color colour, int sound);

// The clown, when the scene has one, searches at `where`.
void alarmSearch(const engine::Behaviour& from, const engine::Vec3& where);

// The level's end is under way: the effect object shows, the player's hands
// come to rest, the player controller, the player's audio source and the
// clown's behaviour are switched off. Returns the player object (or empty).
ObjectRef completionFreeze(const engine::Behaviour& from, const ObjectRef& effect);

// A clip played once at a point of the scene (it outlives the object).
void playAt(const engine::Behaviour& from, const engine::AssetRef<engine::audio::AudioClip>& clip,
            const engine::Vec3& where);

}  // namespace game
