/*
 * Turns the enabled canvases whose objects are active into flat node lists holding screen rects,
 * clips and inherited group values. build sorts the canvases and runs layoutCanvas on each, which
 * walks the object tree with an explicit stack instead of recursion. For an object taken off the
 * stack, readComponents gathers what its components contribute, then the rect is computed in the
 * parent's frame and mapped to pixels. A parent is stored before its children are pushed, so a
 * child can copy values from a finished entry. Results are also written back into the canvas, its
 * RectTransforms and its Selectables, where they stay until the next build.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>

#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

namespace {

// Maps a frame's coordinates to screen pixels: p -> origin + k * p.
struct Frame {
  Vec2 origin{0};
  Vec2 k{1};
  Vec2 toScreen(Vec2 p) const { return origin + k * p; }
  Vec2 fromScreen(Vec2 p) const { return (p - origin) / k; }
  Rect toScreen(const Rect& r) const { return {toScreen(r.min), toScreen(r.max)}; }
};

// An object waiting for its turn. The parent is an index, not a pointer, because the node vector
// may reallocate while the entry waits.
struct Pending {
  SceneObject* object;
  int parent;
  Frame frame;  // the frame the object's rect is computed in
  Rect parentRect;
};

bool visibleFor(InputModeVisibility::When w, const Input& in) {
  using W = InputModeVisibility::When;
  switch (w) {
    case W::TouchControls: return in.touchControlsShown();
    case W::NoTouchControls: return !in.touchControlsShown();
    case W::GamepadConnected: return in.gamepadConnected();
    case W::NoGamepad: return !in.gamepadConnected();
  }
  // A value outside the four cases leaves the object visible.
  return true;
}

// What an object's components make of its node: the rect, safe area, mask
// and visibility it has; its graphics go on `graphics`, its handler and
// group values into `node`.
struct NodeParts {
  RectTransform* rect = nullptr;
  SafeArea* safe = nullptr;
  bool mask = false, hidden = false, nestedCanvas = false;
};

// The caller must fill in the inherited alpha, interactable and blocksRaycasts first, since groups
// here multiply and AND onto what `node` already holds.
NodeParts readComponents(SceneObject& o, bool isRoot, const Input& input, UiNode& node,
                         std::vector<Graphic*>& graphics) {
  NodeParts parts;
  for (const auto& owned : o.components()) {
    Component* c = owned.get();
    auto* ui = dynamic_cast<UiComponent*>(c);
    if (!ui) {
      // A game behaviour taking pointers (a touch area).
      if (auto* h = dynamic_cast<PointerHandler*>(c);
          h && c->isActiveAndEnabled() && !node.handler) {
        // The first active handler in component order wins; later ones on the same object are
        // ignored.
        node.handler = h;
        node.handlerComponent = c;
      }
      continue;
    }
    switch (ui->uiKind()) {
      // Taken even when the component is disabled, so a disabled RectTransform still places its
      // object.
      case UiComponent::Kind::Rect: parts.rect = static_cast<RectTransform*>(ui); break;
      // Only an enabled canvas below the root counts as nested; a disabled one is walked through
      // like an ordinary object.
      case UiComponent::Kind::Canvas: parts.nestedCanvas = !isRoot && ui->enabled(); break;
      case UiComponent::Kind::Group:
        if (ui->enabled()) {
          auto* g = static_cast<CanvasGroup*>(ui);
          // Under a parent alpha of 0.5, a group alpha of 0.5 gives 0.25, while a group alpha of 3
          // counts as 1 and leaves 0.5.
          node.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
          // ANDed with the inherited value, so a group cannot re-enable what one above it has
          // switched off.
          node.interactable = node.interactable && g->interactable;
          node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
        }
        break;
      case UiComponent::Kind::SafeArea:
        if (ui->enabled()) parts.safe = static_cast<SafeArea*>(ui);
        break;
      case UiComponent::Kind::Mask: parts.mask = parts.mask || ui->enabled(); break;
      case UiComponent::Kind::Visibility:
        if (ui->enabled() && !visibleFor(static_cast<InputModeVisibility*>(ui)->visibleWhen, input))
          parts.hidden = true;
        break;
      case UiComponent::Kind::Graphic:
        if (ui->enabled()) {
          auto* g = static_cast<Graphic*>(ui);
          graphics.push_back(g);
          node.raycastTarget = node.raycastTarget || g->raycastTarget;
        }
        break;
      case UiComponent::Kind::Selectable: node.selectable = static_cast<Selectable*>(ui); break;
    }
    // Asked after the switch, not as a case of it, because one component can be both a graphic and
    // a handler, as Joystick is.
    if (PointerHandler* h = ui->pointerHandler(); h && ui->enabled() && !node.handler) {
      node.handler = h;
      node.handlerComponent = ui;
    }
  }
  return parts;
}

}  // namespace

size_t Layout::nodeCount() const {
  size_t n = 0;
  for (const CanvasLayout& c : mCanvases) n += c.nodes.size();
  return n;
}

void Layout::build(const Context& ctx, const Input& input) {
  std::vector<Canvas*>& canvases = mOrder;  // kept: the layout runs every frame
  canvases.clear();
  for (Canvas* c : Canvas::enabledCanvases(ctx))
    if (c->object().activeInHierarchy()) canvases.push_back(c);
  // A canvas inside another's subtree still lays out on its own.
  // A total order (serials are unique): std::sort, which needs no buffer.
  std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->serial() < b->serial();
  });
  // Keep the vectors' storage from frame to frame.
  if (mCanvases.size() < canvases.size()) mCanvases.resize(canvases.size());
  for (size_t i = 0; i < canvases.size(); ++i) {
    mCanvases[i].canvas = canvases[i];
    layoutCanvas(mCanvases[i], input);
  }
  for (size_t i = canvases.size(); i < mCanvases.size(); ++i) {
    mCanvases[i].canvas = nullptr;
    mCanvases[i].nodes.clear();
    mCanvases[i].graphics.clear();
  }
  mCanvases.resize(canvases.size());
  // Cleared last: the router's hit tests reuse this result until something marks the layout dirty
  // again.
  mDirty = false;
}

void Layout::layoutCanvas(CanvasLayout& out, const Input& input) {
  out.nodes.clear();
  out.graphics.clear();
  Canvas& canvas = *out.canvas;
  const Screen& screen = input.screen();
  float scale = canvas.scaleFor(screen.size(), screen.dpi);
  out.scale = scale;
  canvas.mCurrentScale = scale;
  // In canvas units: a 1920 x 1080 screen at scale 2 gives a rect of 960 x 540.
  canvas.mRect = {Vec2(0), screen.size() / scale};
  const Rect screenRect{Vec2(0), screen.size()};
  const Rect safeScreen{Vec2(screen.safeLeft, screen.safeBottom),
                        screen.size() - Vec2(screen.safeRight, screen.safeTop)};

  // Kept from call to call (main thread only): the layout runs every frame.
  static std::vector<Pending> stack;
  // Being static, the stack keeps its capacity between calls, so it has to be emptied before the
  // root goes in.
  stack.clear();
  stack.push_back({&canvas.object(), -1, Frame{Vec2(0), Vec2(scale)}, canvas.mRect});
  while (!stack.empty()) {
    // Copied before the pop, because the children pushed below reuse the slot.
    Pending p = stack.back();
    stack.pop_back();
    SceneObject& o = *p.object;
    // Its children are never pushed, so the whole subtree drops out.
    if (!o.activeInHierarchy()) continue;

    UiNode node;
    node.object = &o;
    node.parent = p.parent;
    // Points into out.nodes, so it must not be used after the push_back below, which may move the
    // storage.
    const UiNode* parent = p.parent >= 0 ? &out.nodes[static_cast<size_t>(p.parent)] : nullptr;
    node.alpha = parent ? parent->alpha : 1;
    node.interactable = parent ? parent->interactable : true;
    node.blocksRaycasts = parent ? parent->blocksRaycasts : true;
    node.clip = parent ? parent->clip : screenRect;
    node.handlerNode = parent ? parent->handlerNode : -1;
    bool isRoot = parent == nullptr;

    // Marks where this object's graphics begin, both to count them and to take them back if the
    // object is skipped.
    uint32_t firstGraphic = static_cast<uint32_t>(out.graphics.size());
    const NodeParts parts = readComponents(o, isRoot, input, node, out.graphics);
    RectTransform* rt = parts.rect;
    const SafeArea* safe = parts.safe;
    if (parts.nestedCanvas || parts.hidden) {
      // readComponents has already added this object's graphics; without the cut they would stay
      // in the list with no node owning them. The subtree is left out as well, and a nested canvas
      // gets its own pass from build.
      out.graphics.resize(firstGraphic);
      continue;
    }

    // The rect, in the parent's frame, then on the screen.
    Rect local = p.parentRect;
    Frame frame = p.frame;
    if (isRoot) {
      local = canvas.mRect;
    } else if (safe) {
      // Worked out in screen pixels and mapped back into the parent's frame, ignoring the object's
      // own anchors. A side that is switched off reaches to the screen's edge. With a left inset
      // of 40 pixels in a frame of scale 2 and origin 0, the local left edge is 20.
      Rect s = safeScreen;
      if (!safe->left) s.min.x = 0;
      if (!safe->bottom) s.min.y = 0;
      if (!safe->right) s.max.x = screenRect.max.x;
      if (!safe->top) s.max.y = screenRect.max.y;
      local = {frame.fromScreen(s.min), frame.fromScreen(s.max)};
    } else if (rt) {
      local = rt->rectIn(p.parentRect);
    }
    // The root is left out so that its rect keeps matching the screen; a non-finite scale is
    // treated as no scale, which keeps it from spreading to the children.
    if (rt && !isRoot && rt->scale != Vec2(1) && isFinite(rt->scale)) {
      // Scale about the pivot: the element and its children.
      Vec2 pivotAt = local.min + local.size() * rt->pivot;
      Vec2 screenPivot = frame.toScreen(pivotAt);
      frame.k *= rt->scale;
      // Moves the origin so that the pivot stays on the same pixel. With k 2, origin 0 and the
      // pivot at 100, the pivot is on pixel 200; a scale of 0.5 makes k 1 and the origin 200 - 100
      // = 100, so 100 still maps to 200.
      frame.origin = screenPivot - frame.k * pivotAt;
    }
    node.rect = rt;
    node.screenRect = frame.toScreen(local);
    // A negative scale or size turns the corners round; they are put back in order for the
    // clipping and hit tests that read this rect.
    if (node.screenRect.min.x > node.screenRect.max.x)
      std::swap(node.screenRect.min.x, node.screenRect.max.x);
    if (node.screenRect.min.y > node.screenRect.max.y)
      std::swap(node.screenRect.min.y, node.screenRect.max.y);
    if (rt) {
      rt->mScreenRect = node.screenRect;
      // Divided by the canvas scale alone, so the scales of the object and its ancestors remain in
      // the result.
      rt->mCanvasRect = {node.screenRect.min / scale, node.screenRect.max / scale};
    }
    // Applied to the mask's own node too, so its own graphics are clipped along with its children.
    // Nested masks narrow each other: 0..100 and 50..200 leave 50..100.
    if (parts.mask) node.clip = node.clip.intersect(node.screenRect);
    node.firstGraphic = firstGraphic;
    node.graphicCount = static_cast<uint32_t>(out.graphics.size()) - firstGraphic;
    if (node.selectable) node.selectable->mGroupInteractable = node.interactable;

    int index = static_cast<int>(out.nodes.size());
    // A handler here replaces the inherited one for this node and its subtree, and takes pointers
    // even when the object has no graphic.
    if (node.handler) {
      node.handlerNode = index;
      node.raycastTarget = true;
    }
    out.nodes.push_back(node);

    // Children in order: pushed last first.
    const auto& children = o.children();
    // The stack gives back the last entry first, so for children A, B, C the push order C, B, A
    // finishes A's subtree before B starts. `local` is still unscaled; the scale reaches the
    // children through `frame`.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({it->get(), index, frame, local});
  }
}

}  // namespace engine::ui
