// HouseAdScreens: the ad inspector, a developer's panel — the provider, the
// consent of the last request, and per format what was asked, filled, failed
// and shown, and what it is doing now. It can make every load fail.
#include <fmt/format.h>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_style.hpp"
#include "engine/ui/ui_builder.hpp"

namespace engine::ads {

using namespace services;
using ui::Text;

void HouseAdScreens::openInspector() {
  if (mInspector) return;
  ui::UiBuilder u(mRt.world().persistentScene());
  SceneObject& safe = layer("Inspector");
  SceneObject& panel = u.node(safe, "Inspector", {1, 0.5f}, {-30, 0}, {1060, 900});
  u.image(panel, "panel", style::kCardSolid, ui::Image::Type::Sliced).raycastTarget = true;
  u.text(u.node(panel, "Title", {0, 1}, {40, -30}, {700, 80}), "Ad inspector", 56,
         Text::Alignment::MiddleLeft, style::kAmber);
  // Starts empty and is kept as a Ref, since refreshInspector writes the whole report into this
  // one widget again on each pass.
  mInspectorText = Ref<Text>(u.text(u.node(panel, "State", {0, 1}, {40, -130}, {980, 600}), "", 30,
                                    Text::Alignment::UpperLeft, style::kPale));
  ui::Button& fail = u.button(panel, "FailLoads", {0, 0}, {40, 30}, {520, 100}, "Make loads fail",
                              style::kButton, 36);
  // The flag sits in the shared core, where HouseAdService::setFailLoads writes it too. The
  // button's own label is not touched here; it follows at the next refresh.
  fail.addListener([this] { mCore->failLoads = !mCore->failLoads; });
  ui::Button& close =
      u.button(panel, "Close", {1, 1}, {-24, -24}, {100, 100}, "", style::kButton, 40, "close");
  close.addListener([this] {
    if (SceneObject* p = mInspector.get()) mRt.world().destroy(*p);
    // Clearing the Ref lets the next openInspector build a new panel, and makes refreshInspector
    // return early until then.
    mInspector.reset();
  });
  mInspector = Ref<SceneObject>(panel);
  refreshInspector();
}

// Called by openInspector for the first text and then by input() each frame. It leaves at once
// when the panel or its text is gone, so a closed inspector costs two lookups and no formatting.
void HouseAdScreens::refreshInspector() {
  SceneObject* panel = mInspector.get();
  Text* out = mInspectorText.get();
  if (!panel || !out) return;
  const HouseCore& c = *mCore;
  std::string s = fmt::format("House ads: {} cards, {} of them promoted apps\n",
                              c.catalog.cards.size(), c.catalog.apps());
  s += fmt::format("Requests: {}   Loads: {}\n\n",
                   c.personalised ? "personalised" : "not personalised",
                   c.failLoads ? "every one fails" : "fill");
  const AdFormat formats[] = {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial,
                              AdFormat::Rewarded, AdFormat::AppOpen};
  for (AdFormat f : formats) {
    const HouseFormatStats& st = c.stats[formatIndex(f)];
    // Three sources, the later one winning: the last load result or "never asked for", then a
    // banner of this format on screen, then the full-screen ad now playing.
    std::string now = st.last.empty() ? "never asked for" : st.last;
    if (SceneObject* b = bannerOnScreen(f)) now = "on screen (" + b->name() + ")";
    // The time is rounded to the nearest second, while the ad's own countdown rounds up. With 10.2
    // s left this line says 10 and the countdown says 11.
    if (mPlaying && mPlaying->ad->kind() == f)
      now = fmt::format("on screen: {}, {:.0f} s left", mPlaying->ad->card().id, remaining());
    s += fmt::format("{}: {}\n   unit \"{}\": asked {}, filled {}, failed {}, shown {}\n",
                     toString(f), now, st.unit, st.requests, st.fills, st.failures, st.shows);
  }
  out->text = s;
  // The label is reached by object names, "FailLoads" from openInspector and "Label" inside the
  // button. If either is renamed, the caption silently stops following the flag. The caption names
  // what a press would do next, not the present state.
  if (SceneObject* b = panel->findChild("FailLoads"))
    if (SceneObject* l = b->findChild("Label"))
      if (auto* t = l->getComponent<Text>())
        t->text = c.failLoads ? "Let loads fill" : "Make loads fail";
}

SceneObject* HouseAdScreens::inspector() const { return mInspector.get(); }

}  // namespace engine::ads
