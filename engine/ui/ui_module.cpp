#include "engine/ui/ui_module.hpp"

namespace engine::ui {

UiModule::UiModule(Runtime& rt, const UiSettings& settings)
    : mRuntime(rt),
      mInput(std::make_shared<Input>()),
      mRouter(mLayout, rt.ctx(), *mInput) {
  mInput->setScreen(settings.screen);
  mInput->forceHandheld(settings.forceTouchUi);
  mInput->setTouchControls(settings.touchControls);
  mInput->actions().setBindings(settings.bindings);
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

void UiModule::input(Runtime& rt) {
  Input& in = *mInput;
  in.beginFrame();
  mLayout.build(rt.ctx(), in);
  // The runtime's focus is the truth (the platform or a test set it).
  if (rt.focused() != in.focused()) {
    in.setFocused(rt.focused(), mChanges);
    routeAll();
  }
  for (const InputEvent& e : in.takeEvents()) {
    if (e.type == InputEvent::Type::Focus) {
      in.setFocused(e.down, mChanges);
      routeAll();
      rt.setFocus(e.down);  // behaviours hear of it after the presses ended
      continue;
    }
    // With mouse look allowed, a click on no widget captures the pointer and
    // goes no further.
    if (e.type == InputEvent::Type::MouseButton && e.down && e.button == MouseButton::Left &&
        in.mouseLookAllowed() && !in.pointerCaptured() && in.focused() &&
        !mRouter.hitTest(e.position).any()) {
      in.setPointerCaptured(true);
      continue;
    }
    in.apply(e, mChanges);
    routeAll();
  }
  in.endEvents(rt.clock().unscaledDeltaTime());
}

void UiModule::render(Runtime& rt) { mLayout.build(rt.ctx(), *mInput); }

UiModule& installUi(Runtime& rt, const UiSettings& settings) {
  auto module = std::make_shared<UiModule>(rt, settings);
  UiModule& ref = *module;
  rt.services().provide<Input>(std::shared_ptr<Input>(module, &module->inputState()));
  rt.addModule(std::move(module));
  return ref;
}

}  // namespace engine::ui
