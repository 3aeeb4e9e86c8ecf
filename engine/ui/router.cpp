/*
 * Delivers finger changes to handlers, using one capture slot per finger id. down hit-tests the
 * layout and stores a handle to the handler's component; move and up then go through that handle
 * without testing again. A press is live only while both sides agree: the slot names the handler
 * and the handler still lists the finger, so either can end it. Callbacks may alter the UI, so the
 * layout is marked dirty after them and rebuilt at the next hit test.
 */
#include "engine/ui/router.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

namespace {

// Has to pass before an id is used as an index into mCaptures.
bool validFinger(int id) { return id >= 0 && id < Input::kMaxFingers; }

// The rect a handler takes pointers in: its object's, or the nearest parent's.
Rect handlerRect(const Component& c, float* scale) {
  for (const SceneObject* o = &c.object(); o; o = o->parent()) {
    if (auto* rt = o->getComponent<RectTransform>()) {
      if (scale) {
        const Canvas* canvas = o->getComponentInParent<Canvas>();
        *scale = canvas ? canvas->currentScale() : 1.0f;
      }
      return rt->screenRect();
    }
  }
  if (scale) *scale = 1;
  return {};
}

}  // namespace

void PointerRouter::refreshLayout() {
  // Building waits until a hit test needs it, so a run of drags that only marks the layout dirty
  // costs no build here.
  if (mLayout.dirty()) mLayout.build(mCtx, mInput);
}

PointerRouter::Hit PointerRouter::hitTest(Vec2 p) {
  refreshLayout();
  Hit hit;
  if (!isFinite(p)) return hit;
  const auto& canvases = mLayout.canvases();
  // Canvases and nodes are stored in draw order, so walking both backwards meets the topmost one
  // first.
  for (int ci = static_cast<int>(canvases.size()) - 1; ci >= 0; --ci) {
    const auto& nodes = canvases[static_cast<size_t>(ci)].nodes;
    for (int ni = static_cast<int>(nodes.size()) - 1; ni >= 0; --ni) {
      const UiNode& n = nodes[static_cast<size_t>(ni)];
      if (!n.raycastTarget || !n.blocksRaycasts) continue;
      if (!n.screenRect.contains(p) || !n.clip.contains(p)) continue;
      hit.canvas = ci;
      hit.node = ni;
      // An image without a handler of its own passes the hit to the nearest handler above it, as a
      // label inside a button does. With none above, the hit still ends here with a null handler
      // and blocks what lies below.
      if (n.handlerNode >= 0) {
        const UiNode& h = nodes[static_cast<size_t>(n.handlerNode)];
        hit.handler = h.handler;
        hit.handlerComponent = h.handlerComponent;
      }
      return hit;
    }
  }
  return hit;
}

Component* PointerRouter::holder(int fingerId) const {
  if (!validFinger(fingerId)) return nullptr;
  // A copy, because liveHandler clears a dead handle in the capture it is given and this method is
  // const.
  Capture c = mCaptures[static_cast<size_t>(fingerId)];
  if (!c.down) return nullptr;
  Component* comp = nullptr;
  PointerHandler* h = liveHandler(c, &comp);
  return h && h->holds(fingerId) ? comp : nullptr;
}

PointerHandler* PointerRouter::liveHandler(Capture& c, Component** component) const {
  // Resolved afresh on each use instead of keeping a pointer, since the component may be destroyed
  // while the finger rests on it.
  auto* comp = dynamic_cast<Component*>(Object::resolve(c.handler));
  auto* h = dynamic_cast<PointerHandler*>(comp);
  if (!h) c.handler = {};
  if (component) *component = h ? comp : nullptr;
  return h;
}

PointerEvent PointerRouter::makeEvent(const Capture& c, Component& comp, int fingerId,
                                      Vec2 position) const {
  PointerEvent e;
  e.pointerId = fingerId;
  e.position = position;
  // Callers must update lastPosition only after making the event, or the delta would be zero.
  e.delta = position - c.lastPosition;
  e.pressPosition = c.pressPosition;
  e.rect = handlerRect(comp, &e.scale);
  e.inside = e.rect.contains(position);
  return e;
}

void PointerRouter::route(const PointerChange& change) {
  switch (change.kind) {
    case PointerChange::Kind::Down: down(change.fingerId, change.position); break;
    case PointerChange::Kind::Move: move(change.fingerId, change.position); break;
    case PointerChange::Kind::Up: up(change.fingerId, change.position, false); break;
    case PointerChange::Kind::Cancel: up(change.fingerId, change.position, true); break;
  }
}

void PointerRouter::down(int fingerId, Vec2 p) {
  if (!validFinger(fingerId) || !isFinite(p)) return;
  Capture& c = mCaptures[static_cast<size_t>(fingerId)];
  if (c.down) up(fingerId, p, true);  // the input never sends this; a stale one must not stick
  c = Capture{};
  // Recorded before the hit test, so a finger that lands on nothing or is swallowed still counts
  // as down and later moves cannot pick up a handler.
  c.down = true;
  c.pressPosition = c.lastPosition = p;
  Hit hit = hitTest(p);
  if (!hit.handler || !hit.handlerComponent->isActiveAndEnabled()) return;
  if (hit.handler->heldCount() >= hit.handler->maxPointers()) return;  // swallowed
  c.handler = hit.handlerComponent->handle();
  // Held before the callback runs, so a handler that calls releasePointers inside onPointerDown
  // really does let go.
  hit.handler->hold(fingerId);
  PointerEvent e = makeEvent(c, *hit.handlerComponent, fingerId, p);
  hit.handler->onPointerDown(e);
  mLayout.markDirty();
}

void PointerRouter::move(int fingerId, Vec2 p) {
  if (!validFinger(fingerId) || !isFinite(p)) return;
  Capture& c = mCaptures[static_cast<size_t>(fingerId)];
  if (!c.down) return;
  Component* comp = nullptr;
  PointerHandler* h = liveHandler(c, &comp);
  if (h && !h->holds(fingerId)) {
    c.handler = {};  // the handler let go of it (a reset): it reaches nothing now
    h = nullptr;
  }
  if (h && !comp->isActiveAndEnabled()) {
    // The control went away under the finger: end its press now.
    PointerEvent e = makeEvent(c, *comp, fingerId, p);
    e.cancelled = true;
    // Dropped before the callback, so isHeld no longer counts this finger inside onPointerUp.
    h->drop(fingerId);
    c.handler = {};
    h->onPointerUp(e);
    mLayout.markDirty();
    h = nullptr;
  }
  if (h) {
    // A held finger needs no hit test: its handler's rect as laid out will do.
    PointerEvent e = makeEvent(c, *comp, fingerId, p);
    h->onDrag(e);
    mLayout.markDirty();
  }
  // Updated with or without a handler. Going from 100 to 110 and then 115 gives deltas of 10 and
  // 5.
  c.lastPosition = p;
}

void PointerRouter::up(int fingerId, Vec2 p, bool cancelled) {
  if (!validFinger(fingerId)) return;
  Capture& c = mCaptures[static_cast<size_t>(fingerId)];
  if (!c.down) return;
  if (!isFinite(p)) p = c.lastPosition;  // a garbage lift still lifts
  Component* comp = nullptr;
  PointerHandler* h = liveHandler(c, &comp);
  Capture ended = c;
  // The slot is emptied before the callback, so a cancelAll from inside it cannot end the same
  // press twice; the copy keeps the press and last positions for the event.
  c = Capture{};
  // A finger the handler has already released gets no pointer-up.
  if (!h || !h->holds(fingerId)) return;
  h->drop(fingerId);
  PointerEvent e = makeEvent(ended, *comp, fingerId, p);
  e.cancelled = cancelled || !comp->isActiveAndEnabled();
  h->onPointerUp(e);
  mLayout.markDirty();
}

void PointerRouter::cancelAll() {
  for (int id = 0; id < Input::kMaxFingers; ++id) {
    const Capture& c = mCaptures[static_cast<size_t>(id)];
    if (c.down) up(id, c.lastPosition, true);
  }
}

}  // namespace engine::ui
