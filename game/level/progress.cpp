/*
 * Reads and writes the player's progress as integers in the settings store, fills in starting
 * values, and puts balances on screen. Nothing is cached, so each read goes to the store.
 */
#include "game/level/progress.hpp"

#include <limits>
#include <memory>

#include "engine/store/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "game/services.hpp"

namespace game::progress {

int32_t read(engine::Context& ctx, std::string_view key) { return settings(ctx).getInt(key); }

void write(engine::Context& ctx, std::string_view key, int32_t value) {
  settings(ctx).setInt(key, value);
}

void initialise(engine::Context& ctx) {
  // A nonzero mark means the starting values were already written.
  if (read(ctx, kInit) != 0) return;
  // Starting values go only where nothing is stored yet: values set before the
  // first launch (`grinhouse store set gems 500`) are kept.
  for (std::string_view k :
       {kLevelNo, kNewLighterBtn, kNewCandleBtn, kNewTorchBtn, kNewLatrenBtn, kDiamonds, kGems})
    if (read(ctx, k) == 0) write(ctx, k, 0);
  // Written last, so a run that stops earlier is done again next time.
  write(ctx, kInit, 1);
}

std::vector<KeyRange> keyRanges() {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The level number may equal kObjectiveCount, the mark for all objectives cleared, so its upper
  // bound is one past the last playable number.
  std::vector<KeyRange> out = {
      {kLevelNo, 0, kObjectiveCount}, {kGems, 0, kMax}, {kDiamonds, 0, kMax}};
  for (std::string_view flag :
       {kInit, kFirstTime, kLighter, kCandle, kTorch, kLantern, kNewLighterBtn, kNewCandleBtn,
        kNewTorchBtn, kNewLatrenBtn, kTempLighter, kTempCandle, kTempTorch, kTempLantern})
    out.push_back({flag, 0, 1});
  return out;
}

namespace {
// Provided once the player has been told (the session's mark; nothing is stored).
struct ResetNoticeGiven {};
}  // namespace

// True at most once for a given set of services: the first call after a reset leaves the mark that
// makes later calls return false.
bool takeResetNotice(engine::Context& ctx) {
  if (!settings(ctx).status().progressReset || ctx.services.get<ResetNoticeGiven>()) return false;
  ctx.services.provide(std::make_shared<ResetNoticeGiven>());
  return true;
}

// The sum is formed in 64 bits and then clamped: 2147483600 + 100 gives 2147483647 instead of
// wrapping to a negative number.
int32_t saturatingAdd(int32_t a, int64_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Returns the value as stored, after clamping. A negative amount subtracts, and the lower limit is
// the int32 minimum, not zero.
int32_t add(engine::Context& ctx, std::string_view key, int64_t amount) {
  int32_t value = saturatingAdd(read(ctx, key), amount);
  write(ctx, key, value);
  return value;
}

void showBalance(engine::Context& ctx, std::string_view key, const Texts& texts) {
  const std::string value = std::to_string(read(ctx, key));
  for (auto& t : texts) setText(t, value);
}

void showBalances(engine::Context& ctx, const Texts& gems, const Texts& diamonds) {
  showBalance(ctx, kGems, gems);
  showBalance(ctx, kDiamonds, diamonds);
}

}  // namespace game::progress
