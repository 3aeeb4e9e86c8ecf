// PointerRouter: multi-touch routing of pointer changes (ui/input.hpp) to the
// PointerHandlers of the canvases (ui/pointer.hpp), in frame step 1.
//
// The rules, each one a classic mobile fault when broken:
//  - a finger belongs to the handler it went down on until it lifts: drags and
//    the lift go there, wherever the finger is;
//  - each finger has its own deltas; lifting one never releases another;
//  - a finger landing on a handler already held to its maxPointers() is
//    swallowed: it neither steals the held finger nor falls through;
//  - a finger that went down on no widget belongs to no widget until it lifts;
//  - losing focus (or the handler going away) ends every press with a
//    cancelled pointer-up, so nothing stays pressed;
//  - unknown fingers, non-finite positions and changes beyond the ten fingers
//    the input keeps are ignored.
//
// Threading: main thread only.
#pragma once

#include <array>

#include "engine/core/object.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/pointer.hpp"

namespace engine {
struct Context;
}

namespace engine::ui {

class PointerRouter {
 public:
  struct Hit {
    int canvas = -1, node = -1;  // the topmost node that takes pointers
    Component* handlerComponent = nullptr;
    PointerHandler* handler = nullptr;  // null: a plain blocking graphic, or nothing hit
    bool any() const { return node >= 0; }
  };

  PointerRouter(Layout& layout, const Context& ctx, const Input& input)
      : mLayout(layout), mCtx(ctx), mInput(input) {}

  void route(const PointerChange& change);
  // Cancels every finger's press (focus lost, the module going away).
  void cancelAll();

  Hit hitTest(Vec2 screenPosition);
  // The component holding a finger, or nullptr (up, swallowed, or on no widget).
  Component* holder(int fingerId) const;

 private:
  struct Capture {
    bool down = false;
    ObjectHandle handler;  // the handler's component; null: reaches nothing
    Vec2 pressPosition{0}, lastPosition{0};
  };
  PointerHandler* liveHandler(Capture& c, Component** component) const;
  PointerEvent makeEvent(const Capture& c, Component& comp, int fingerId, Vec2 position) const;
  void down(int fingerId, Vec2 p);
  void move(int fingerId, Vec2 p);
  void up(int fingerId, Vec2 p, bool cancelled);
  void refreshLayout();

  Layout& mLayout;
  const Context& mCtx;
  const Input& mInput;
  std::array<Capture, Input::kMaxFingers> mCaptures{};
};

}  // namespace engine::ui
