#include "engine/ui/ui_module.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_service.hpp"
#include "engine/ui/drawer.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

UiModule::UiModule(Runtime& rt, const UiSettings& settings)
    : mRuntime(rt), mInput(std::make_shared<Input>()), mRouter(mLayout, rt.ctx(), *mInput) {
  mInput->setScreen(settings.screen);
  mInput->forceHandheld(settings.forceTouchUi);
  mInput->setTouchControls(settings.touchControls);
  mInput->actions().setBindings(settings.bindings);
  mRuntimeFocused = rt.focused();
}

UiModule::~UiModule() {
  // Widgets may outlive the module (the scene ends after it in some tests):
  // end every press while they can still hear it.
  mRouter.cancelAll();
}

void UiModule::routeAll() {
  for (const PointerChange& c : mChanges) mRouter.route(c);
  mChanges.clear();
}

bool UiModule::clicksTheView(const InputEvent& e) {
  const PointerRouter::Hit hit = mRouter.hitTest(e.position);
  if (!hit.any()) return true;
  // A look area is the view for the mouse, unless the touch layout is shown:
  // then the mouse stands in for a finger and drags it.
  return hit.handler && hit.handler->isViewArea() && !mInput->touchControlsShown();
}

void UiModule::input(Runtime& rt) {
  Input& in = *mInput;
  in.beginFrame();
  mLayout.build(rt.ctx(), in);
  // A focus change of the runtime (the platform window's, or a test's) ends
  // every press; so does a focus event in the queue, which also keeps a loss
  // and a regain within one frame apart. Behaviours hear of focus from the
  // runtime, not from here.
  if (rt.focused() != mRuntimeFocused) {
    mRuntimeFocused = rt.focused();
    in.setFocused(mRuntimeFocused, mChanges);
    routeAll();
  }
  for (const InputEvent& e : in.takeEvents()) {
    if (e.type == InputEvent::Type::Focus) {
      in.setFocused(e.down, mChanges);
      routeAll();
      continue;
    }
    // With mouse look allowed, a click in the view (on no widget) captures
    // the pointer and goes no further.
    if (e.type == InputEvent::Type::MouseButton && e.down && e.button == MouseButton::Left &&
        in.mouseLookAllowed() && !in.pointerCaptured() && in.focused() && clicksTheView(e)) {
      in.setPointerCaptured(true);
      continue;
    }
    // The first touch on a desktop brings the touch layout in: that finger
    // already lands on it (on the joystick, not on the space it will fill).
    const bool touchShown = in.touchControlsShown();
    in.apply(e, mChanges);
    if (in.touchControlsShown() != touchShown) mLayout.build(rt.ctx(), in);
    routeAll();
  }
  in.endEvents(rt.clock().unscaledDeltaTime());
}

void UiModule::render(Runtime& rt) {
  auto* rs = rt.services().get<render::RenderService>();
  if (rs) {
    // The renderer knows the drawable; a resize reaches the layout here.
    Vec2 size = rs->screenSize();
    Screen s = mInput->screen();
    if (size.x >= 1 && size.y >= 1 && (size.x != s.width || size.y != s.height)) {
      s.width = static_cast<int>(size.x);
      s.height = static_cast<int>(size.y);
      mInput->setScreen(s);
    }
  }
  if (!rs) return;  // nothing draws: the next input step lays out again
  mLayout.build(rt.ctx(), *mInput);
  draw(rs->overlay());
  if (mInput->pointerCaptured()) drawCaptureMark(rs->overlay());
}

void UiModule::drawCaptureMark(render::DrawList2D& list) {
  // A small cross at the centre, white on a dark edge so it shows on any
  // wall: where the view points while the mouse looks around.
  const Vec2 size = mInput->screen().size();
  const float s = std::max(1.0f, std::round(size.y / 720));
  const float arm = 6 * s, half = 1 * s, edge = 1 * s;
  const Vec2 c{std::round(size.x / 2), std::round(size.y / 2)};
  auto cross = [&](float grow, const Color& color) {
    list.rect({c.x - arm - grow, c.y - half - grow, 2 * (arm + grow), 2 * (half + grow)}, color);
    list.rect({c.x - half - grow, c.y - arm - grow, 2 * (half + grow), 2 * (arm + grow)}, color);
  };
  cross(edge, Color{0, 0, 0, 0.55f});
  cross(0, Color{1, 1, 1, 0.9f});
}

void UiModule::draw(render::DrawList2D& list) {
  UiDrawer drawer(list, mInput->screen().size());
  const Rect screen{Vec2(0), mInput->screen().size()};
  for (const CanvasLayout& canvas : mLayout.canvases()) {
    drawer.setScale(canvas.scale);
    // The looks of the controls: the tint of the graphic each one drives, and
    // the shrink of a pressed control's subtree (parents come first).
    mTints.clear();
    mPress.assign(canvas.nodes.size(), Press{});
    for (size_t i = 0; i < canvas.nodes.size(); ++i) {
      const UiNode& n = canvas.nodes[i];
      if (n.parent >= 0) mPress[i] = mPress[static_cast<size_t>(n.parent)];
      if (!n.selectable || !n.selectable->enabled()) continue;
      if (const Graphic* g = n.selectable->tintTarget())
        mTints.emplace_back(g, n.selectable->stateTint());
      float s = n.selectable->pressedScale;
      if (n.selectable->isPressed() && std::isfinite(s) && s > 0 && s != 1)
        mPress[i] = {n.screenRect.center(), s};
    }
    for (size_t i = 0; i < canvas.nodes.size(); ++i) {
      const UiNode& n = canvas.nodes[i];
      if (n.graphicCount == 0 || n.alpha <= 0) continue;
      drawer.setClip(n.clip == screen ? std::nullopt : std::optional<Rect>(n.clip));
      UiNode shown = n;
      if (mPress[i].scale != 1) {
        Vec2 c = mPress[i].center;
        float s = mPress[i].scale;
        shown.screenRect = {c + (n.screenRect.min - c) * s, c + (n.screenRect.max - c) * s};
      }
      for (uint32_t k = 0; k < n.graphicCount; ++k) {
        const Graphic* g = canvas.graphics[n.firstGraphic + k];
        Color tint{1, 1, 1, n.alpha};
        for (const auto& [target, look] : mTints)
          if (target == g) tint = tint * look;
        g->draw(drawer, shown, tint);
      }
    }
  }
  drawer.setClip(std::nullopt);
}

UiModule& installUi(Runtime& rt, const UiSettings& settings) {
  auto module = std::make_shared<UiModule>(rt, settings);
  UiModule& ref = *module;
  rt.services().provide<Input>(std::shared_ptr<Input>(module, &module->inputState()));
  rt.addModule(std::move(module));
  return ref;
}

}  // namespace engine::ui
