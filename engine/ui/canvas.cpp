#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
std::vector<Canvas*>& registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
uint64_t gNextSerial = 1;
}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() { return registry(); }

void Canvas::onEnable() {
  mSerial = gNextSerial++;
  registry().push_back(this);
}

void Canvas::onDisable() { std::erase(registry(), this); }

Canvas::~Canvas() { std::erase(registry(), this); }

float Canvas::scaleFor(Vec2 screen, float screenDpi) const {
  switch (scaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    case ScaleMode::ConstantPhysicalSize:
      return screenDpi > 0 && std::isfinite(screenDpi) ? screenDpi / 160.0f : 1.0f;
    case ScaleMode::ScaleWithScreenSize: break;
  }
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0) || !(screen.x > 0 && screen.y > 0))
    return 1.0f;
  // Blending the logs keeps a 2x-wide, 0.5x-tall screen at scale 1 for match 0.5.
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * match);
}

void Canvas::bind(ClassBuilder<Canvas>& b) {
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
