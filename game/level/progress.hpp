// The progress record: the keys the game keeps in the settings store. Every
// value is a signed 32-bit integer and an absent key reads 0. Nothing caches
// a balance: each change reads the key right before writing it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/scene.hpp"
#include "game/level/objective_table.hpp"

namespace engine::ui {
class Text;
}

namespace game::progress {

inline constexpr std::string_view kInit = "init";            // the record has been initialised
inline constexpr std::string_view kFirstTime = "firsttime";  // the first-run lighter was given
inline constexpr std::string_view kLevelNo =
    "LevelNo";  // objective to play next, 0..9 (10: all done)
inline constexpr std::string_view kGems = "gems";
inline constexpr std::string_view kDiamonds = "diamonds";
// Light ownership as the menu controller Menu keeps it...
inline constexpr std::string_view kLighter = "lighter";
inline constexpr std::string_view kCandle = "candle";
inline constexpr std::string_view kTorch = "torch";
inline constexpr std::string_view kLantern = "lantern";
// ... and as SceneLoadewr keeps it (also the names of its select buttons).
inline constexpr std::string_view kNewLighterBtn = "NewLighterBtn";
inline constexpr std::string_view kNewCandleBtn = "NewCandleBtn";
inline constexpr std::string_view kNewTorchBtn = "NewTorchBtn";
inline constexpr std::string_view kNewLatrenBtn = "NewLatrenBtn";
// Lights lent through a rewarded ad for the current menu visit.
inline constexpr std::string_view kTempLighter = "tempLighter";
inline constexpr std::string_view kTempCandle = "tempCandle";
inline constexpr std::string_view kTempTorch = "tempTorch";
inline constexpr std::string_view kTempLantern = "tempLantern";

using game::kObjectiveCount;  // kLevelNo runs 0..kObjectiveCount

// Every key of the record and the values the game writes under it (balances
// never below 0): what `grinhouse store set` accepts.
struct KeyRange {
  std::string_view key;
  int32_t min, max;
};
std::vector<KeyRange> keyRanges();

int32_t read(engine::Context& ctx, std::string_view key);
void write(engine::Context& ctx, std::string_view key, int32_t value);

// A record never initialised gets its starting values (progress, lights
// owned, balances at 0) where none is stored yet, and the "init" mark; a
// started one is left alone.
void initialise(engine::Context& ctx);

// What the player is told when neither the save nor its copy could be read.
inline constexpr std::string_view kResetNotice = "Saved progress could not be read and was reset";
// True the first time it is asked in a session whose store started over that
// way (the first screen shows kResetNotice), false ever after.
bool takeResetNotice(engine::Context& ctx);

// a + b, held at the 32-bit limits instead of wrapping round.
int32_t saturatingAdd(int32_t a, int64_t b);
// Reads the balance under `key`, adds `amount` (saturating) and writes it back.
int32_t add(engine::Context& ctx, std::string_view key, int64_t amount);

using Texts = std::vector<engine::Ref<engine::ui::Text>>;
// Writes the balance under `key` into each text that is set.
void showBalance(engine::Context& ctx, std::string_view key, const Texts& texts);
// The gems and the diamonds, each into its own texts.
void showBalances(engine::Context& ctx, const Texts& gems, const Texts& diamonds);

}  // namespace game::progress
