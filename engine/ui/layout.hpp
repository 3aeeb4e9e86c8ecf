// The layout pass: every enabled canvas of a runtime, laid out for the
// current screen into a flat list of nodes in draw order (parents before
// children, siblings in order). The router hit-tests the list backwards; the
// drawer walks it forwards. Rebuilt at the start of frame step 1 and before
// drawing, and again whenever a pointer callback may have changed the UI.
//
// Node pointers are valid until the next build (objects are destroyed only at
// a frame's end). Threading: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/element.hpp"

namespace engine {
class SceneObject;
struct Context;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;
class Input;
class PointerHandler;
class RectTransform;
class Selectable;

struct UiNode {
  SceneObject* object = nullptr;
  RectTransform* rect = nullptr;  // null: the object takes its parent's rect
  Rect screenRect;                // pixels, y up
  Rect clip;                      // pixels: what the RectMasks above let through
  float alpha = 1;                // product of the CanvasGroups above and here
  bool interactable = true;       // every CanvasGroup above allows it
  bool blocksRaycasts = true;     // every CanvasGroup above allows it
  bool raycastTarget = false;     // a graphic or a handler here takes pointers
  int parent = -1;
  int handlerNode = -1;  // nearest node (this or above) with a handler
  Component* handlerComponent = nullptr;
  PointerHandler* handler = nullptr;
  Selectable* selectable = nullptr;
  uint32_t firstGraphic = 0, graphicCount = 0;  // into CanvasLayout::graphics
};

struct CanvasLayout {
  Canvas* canvas = nullptr;
  float scale = 1;  // pixels per canvas unit
  std::vector<UiNode> nodes;
  std::vector<Graphic*> graphics;
};

class Layout {
 public:
  // Lays out the enabled canvases of `ctx`'s world for the input's screen and mode.
  void build(const Context& ctx, const Input& input);
  void markDirty() { mDirty = true; }
  bool dirty() const { return mDirty; }

  // Bottom canvas first (draw order).
  const std::vector<CanvasLayout>& canvases() const { return mCanvases; }
  size_t nodeCount() const;

 private:
  void layoutCanvas(CanvasLayout& out, const Input& input);
  std::vector<CanvasLayout> mCanvases;
  std::vector<Canvas*> mOrder;  // scratch
  size_t mUsed = 0;
  bool mDirty = true;
};

}  // namespace engine::ui
