// GoogleAdMobControllerM: the consent question of the first run. Until the
// player says yes, every request asks for ads that are not personalised.
#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/store/settings_store.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
constexpr int32_t kNotAsked = 0, kYes = 1, kNo = 2;
}

void GoogleAdMobControllerM::askConsentIfNeeded() {
  // With the setting off the panel stays closed, but personalised() still reads the stored answer.
  if (!config(ctx()).getBool("ads.ask_consent", true)) return;
  int32_t answer = settings(ctx()).getInt(kConsentKey);
  if (answer == kYes || answer == kNo) return;
  // A stored 0 opens the panel silently, while a 7, for instance, is logged first.
  if (answer != kNotAsked)
    warnf("Stored {} = {} is not an answer (1 personalised, 2 not): the question is asked again",
          kConsentKey, answer);
  // While this panel is open, blockedForPlayer() holds back the interstitial and app-open ads.
  setActive(consentPanel, true);
}

void GoogleAdMobControllerM::answerConsent(bool yes) {
  settings(ctx()).setInt(kConsentKey, yes ? kYes : kNo);
  setActive(consentPanel, false);
  PrintStatus(yes ? "Ads are personalised." : "Ads are not personalised.");
}

void GoogleAdMobControllerM::ConsentPersonalised() { answerConsent(true); }
void GoogleAdMobControllerM::ConsentNotPersonalised() { answerConsent(false); }

bool GoogleAdMobControllerM::personalised() const {
  // Anything but a stored yes counts as no, including an unanswered question and an unknown value.
  return settings(ctx()).getInt(kConsentKey) == kYes;
}

}  // namespace game
