// Canvas and the components that shape a canvas's subtree as a whole.
//
//  - Canvas: the root of a screen-space UI. Lays its children out in canvas
//    units against a reference resolution and scales them to the screen
//    (match width, height or a blend, in log space, so that one layout fits
//    16:9 and 19.5:9 phones and 4:3 tablets). Higher sortOrder draws on top
//    and gets pointers first.
//  - CanvasGroup: alpha, interactable and blocksRaycasts for a subtree (fades,
//    whole panels switched off).
//  - SafeArea: its object's rect becomes the screen's safe area (notches,
//    rounded corners), whatever its own anchors say.
//  - RectMask: children are drawn and hit only inside its rect.
//  - InputModeVisibility: the subtree shows (and takes pointers) only in one
//    input mode — the on-screen touch controls, or prompts for keyboard users.
//
// Canvases are found through Canvas::enabledCanvases(ctx): the enabled
// canvases of one runtime, kept in its services. Threading: main thread only.
#pragma once

#include <vector>

#include "engine/core/registry.hpp"
#include "engine/ui/element.hpp"

namespace engine::ui {

class Canvas : public UiComponent {
 public:
  enum class ScaleMode : uint8_t {
    ConstantPixelSize,     // one canvas unit is scaleFactor pixels
    ScaleWithScreenSize,   // against referenceResolution, blended by matchWidthOrHeight
    ConstantPhysicalSize,  // one canvas unit is one dp on the real screen
  };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
  float scaleFactor = 1;            // ConstantPixelSize
  // The screen density the reference layout is designed for: touch-target and
  // text-size rules (ui/audit.hpp) measure millimetres and dp with it.
  float referenceDpi = 400;
  int sortOrder = 0;

  Kind uiKind() const override { return Kind::Canvas; }
  void onEnable() override;
  void onDisable() override;
  ~Canvas() override;

  // Pixels per canvas unit on a screen of this size and density.
  float scaleFor(Vec2 screenPixels, float screenDpi) const;
  // Canvas units of a length in dp or millimetres at the reference density.
  float dp(float v) const { return v * referenceDpi / 160.0f; }
  float mm(float v) const { return v / 25.4f * referenceDpi; }

  // As last laid out: pixels per unit and the canvas's rect in its own units.
  float currentScale() const { return mCurrentScale; }
  const Rect& rect() const { return mRect; }
  uint64_t serial() const { return mSerial; }  // enable order, the tie-break of sortOrder

  // In the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases(const Context& ctx);
  static void bind(ClassBuilder<Canvas>& b);

 private:
  friend class Layout;
  float mCurrentScale = 1;
  Rect mRect;
  uint64_t mSerial = 0;
  // The list this canvas is on while enabled; it outlives the scenes.
  std::vector<Canvas*>* mListedIn = nullptr;
};

class CanvasGroup : public UiComponent {
 public:
  float alpha = 1;  // multiplies the subtree's colours
  bool interactable = true;
  bool blocksRaycasts = true;
  Kind uiKind() const override { return Kind::Group; }
  static void bind(ClassBuilder<CanvasGroup>& b);
};

class SafeArea : public UiComponent {
 public:
  // Which edges keep clear of the unsafe margins.
  bool left = true, right = true, top = true, bottom = true;
  Kind uiKind() const override { return Kind::SafeArea; }
  static void bind(ClassBuilder<SafeArea>& b);
};

class RectMask : public UiComponent {
 public:
  Kind uiKind() const override { return Kind::Mask; }
  static void bind(ClassBuilder<RectMask>& b);
};

class InputModeVisibility : public UiComponent {
 public:
  enum class When : uint8_t {
    TouchControls,    // the on-screen controls are shown (handheld, --touch-ui)
    NoTouchControls,  // keyboard and mouse prompts
    GamepadConnected,
    NoGamepad,
  };
  When visibleWhen = When::TouchControls;
  Kind uiKind() const override { return Kind::Visibility; }
  static void bind(ClassBuilder<InputModeVisibility>& b);
};

}  // namespace engine::ui
