/*
 * Holds the part of the ad service that does not depend on a provider, along with the text forms
 * of its enums. Subscribers are kept in a locked list. A state change is posted to the main-thread
 * executor, and the posted task looks up the subscribers and calls them.
 */
#include "engine/services/ads.hpp"

#include <fmt/format.h>

#include <map>
#include <mutex>

namespace engine::services {

std::string_view toString(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "medium rectangle";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app open";
  }
  return "ad";
}

AdFormat formatOf(BannerSize size) {
  return size == BannerSize::Standard ? AdFormat::Banner : AdFormat::MediumRectangle;
}

namespace {
constexpr std::pair<std::string_view, AdPosition> kPositions[] = {
    {"top", AdPosition::Top},
    {"bottom", AdPosition::Bottom},
    {"top_left", AdPosition::TopLeft},
    {"top_right", AdPosition::TopRight},
    {"bottom_left", AdPosition::BottomLeft},
    {"bottom_right", AdPosition::BottomRight},
    {"center", AdPosition::Center},
};
}  // namespace

// The match is exact and case-sensitive: "top_left" is found, "Top" gives nullopt.
std::optional<AdPosition> parseAdPosition(std::string_view text) {
  for (auto& [name, p] : kPositions)
    if (name == text) return p;
  return std::nullopt;
}

std::string_view toString(AdPosition position) {
  for (auto& [name, p] : kPositions)
    if (p == position) return name;
  return "center";
}

std::string_view toString(AppState state) {
  return state == AppState::Foreground ? "Foreground" : "Background";
}

std::string AdError::toString() const {
  return fmt::format("Code: {}, Message: {}", code, message);
}

struct AdService::Listeners {
  std::mutex mutex;
  // Ids count up from 1 and are not reused, and the map is ordered by id, so listeners are called
  // in the order they subscribed.
  int next = 1;
  std::map<int, std::function<void(AppState)>> byId;
};

AdService::AdService(std::shared_ptr<MainThreadExecutor> executor)
    : mExecutor(std::move(executor)), mListeners(std::make_shared<Listeners>()) {}

void AdService::runOnMainThread(std::function<void()> action) {
  mExecutor->post(std::move(action));
}

AdService::Subscription AdService::subscribeAppState(std::function<void(AppState)> listener) {
  std::lock_guard lock(mListeners->mutex);
  int id = mListeners->next++;
  mListeners->byId[id] = std::move(listener);
  return id;
}

void AdService::unsubscribeAppState(Subscription id) {
  std::lock_guard lock(mListeners->mutex);
  mListeners->byId.erase(id);
}

void AdService::notifyAppState(AppState state) {
  // Who hears is decided when it runs: one who left meanwhile does not.
  mExecutor->post([listeners = mListeners, state] {
    // Copied under the lock but called after it is released: a listener may then subscribe or
    // unsubscribe without deadlocking on the mutex. One removed by an earlier listener of the same
    // pass is still called.
    std::vector<std::function<void(AppState)>> now;
    {
      std::lock_guard lock(listeners->mutex);
      for (auto& [id, fn] : listeners->byId) now.push_back(fn);
    }
    for (auto& fn : now) fn(state);
  });
}

}  // namespace engine::services
