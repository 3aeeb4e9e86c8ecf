/*
 * Tracks the enabled canvases of a context, works out the pixels per canvas unit for a screen, and
 * registers the fields of the canvas components. Enabling a canvas appends it to the context's
 * list, and the canvas keeps a pointer to that list so that disabling or destroying it can take it
 * off again without the context.
 */
#include "engine/ui/canvas.hpp"

#include "engine/core/scene.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// A runtime's enabled canvases (a service of its context, made on first use).
struct EnabledCanvases {
  std::vector<Canvas*> list;
  uint64_t nextSerial = 1;
};
// The returned reference relies on the services holding the object after the local shared pointer
// is gone.
EnabledCanvases& enabledOf(Context& ctx) {
  if (auto* e = ctx.services.get<EnabledCanvases>()) return *e;
  auto made = std::make_shared<EnabledCanvases>();
  ctx.services.provide(made);
  return *made;
}
}  // namespace

// The lookup never creates the service: before the first canvas is enabled it returns a shared
// empty list.
const std::vector<Canvas*>& Canvas::enabledCanvases(const Context& ctx) {
  static const std::vector<Canvas*> kNone;
  const auto* e = ctx.services.get<EnabledCanvases>();
  return e ? e->list : kNone;
}

void Canvas::onEnable() {
  EnabledCanvases& e = enabledOf(ctx());
  // A canvas enabled again gets a new serial and goes to the end, so list order and serial order
  // agree.
  mSerial = e.nextSerial++;
  e.list.push_back(this);
  mListedIn = &e.list;
}

void Canvas::onDisable() {
  if (mListedIn) std::erase(*mListedIn, this);
  // With the pointer cleared, a second call or the destructor does nothing.
  mListedIn = nullptr;
}

Canvas::~Canvas() {
  // Covers a canvas destroyed while still enabled, which would otherwise leave a dangling pointer
  // in the list.
  if (mListedIn) std::erase(*mListedIn, this);
}

float Canvas::scaleFor(Vec2 screen, float screenDpi) const {
  switch (scaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    case ScaleMode::ConstantPhysicalSize:
      return screenDpi > 0 && std::isfinite(screenDpi) ? screenDpi / 160.0f : 1.0f;
    case ScaleMode::ScaleWithScreenSize: break;
  }
  // Written as negated comparisons so that NaN is caught too; log2 needs positive ratios.
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0) || !(screen.x > 0 && screen.y > 0))
    return 1.0f;
  // Blending the logs keeps a 2x-wide, 0.5x-tall screen at scale 1 for match 0.5.
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  // For 2400 x 1080 against 1920 x 1080 with match 0.5, lw is 0.322 and lh is 0, so the scale is
  // 2^0.161, about 1.12.
  return std::exp2(lw + (lh - lw) * match);
}

void Canvas::bind(ClassBuilder<Canvas>& b) {
  // The numbers must stay equal to the enumerators' values in ScaleMode.
  registerEnum<ScaleMode>(
      "Canvas.ScaleMode",
      {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}});
  b.field("scaleMode", &Canvas::scaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleFactor", &Canvas::scaleFactor)
      .field("referenceDpi", &Canvas::referenceDpi)
      .field("sortOrder", &Canvas::sortOrder);
}
GH_REGISTER_COMPONENT(Canvas);

void CanvasGroup::bind(ClassBuilder<CanvasGroup>& b) {
  b.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
GH_REGISTER_COMPONENT(CanvasGroup);

void SafeArea::bind(ClassBuilder<SafeArea>& b) {
  b.field("left", &SafeArea::left)
      .field("right", &SafeArea::right)
      .field("top", &SafeArea::top)
      .field("bottom", &SafeArea::bottom);
}
GH_REGISTER_COMPONENT(SafeArea);

void RectMask::bind(ClassBuilder<RectMask>&) {}
GH_REGISTER_COMPONENT(RectMask);

void InputModeVisibility::bind(ClassBuilder<InputModeVisibility>& b) {
  registerEnum<When>(
      "InputModeVisibility.When",
      {{"TouchControls", 0}, {"NoTouchControls", 1}, {"GamepadConnected", 2}, {"NoGamepad", 3}});
  b.field("visibleWhen", &InputModeVisibility::visibleWhen);
}
GH_REGISTER_COMPONENT(InputModeVisibility);

}  // namespace engine::ui
