// The UI module: the frame-level part of the UI. In frame step 1 it applies
// the platform's input events to the Input service, lays out the canvases and
// routes every pointer change to the widgets (buttons fire their bound
// methods here); in step 6 it lays out again and draws the canvases.
//
//   auto& ui = engine::ui::installUi(runtime, {.screen = {1280, 720, 96}});
//   ui.inputState().post(engine::ui::InputEvent::fingerDown(7, {100, 80}));
//
// installUi() adds the module and provides the Input service
// (ctx().services.get<ui::Input>()). The window's SDL events reach the Input
// through engine/app/sdl_input.hpp; tests post events themselves.
//
// Threading: main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/runtime/runtime.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/router.hpp"

namespace engine::render {
class DrawList2D;
}

namespace engine::ui {

class Graphic;

struct UiSettings {
  Screen screen;
  bool forceTouchUi = false;  // --touch-ui
  TouchControls touchControls = TouchControls::Auto;
  Bindings bindings = defaultBindings();
};

class UiModule : public RuntimeModule {
 public:
  UiModule(Runtime& rt, const UiSettings& settings);
  ~UiModule() override;

  // After the platform's event pump, before anything else of step 1.
  int order() const override { return 100; }
  void input(Runtime& rt) override;
  void render(Runtime& rt) override;

  // Draws every canvas into `list` as last laid out (render() does, into the
  // renderer's overlay; tests and tools may draw into their own list).
  void draw(render::DrawList2D& list);

  Input& inputState() { return *mInput; }
  Layout& layout() { return mLayout; }
  PointerRouter& router() { return mRouter; }

 private:
  void routeAll();
  bool clicksTheView(const InputEvent& e);
  void drawCaptureMark(render::DrawList2D& list);
  Runtime& mRuntime;
  std::shared_ptr<Input> mInput;
  Layout mLayout;
  PointerRouter mRouter;
  std::vector<PointerChange> mChanges;
  struct Press {
    Vec2 center{0};
    float scale = 1;
  };
  std::vector<std::pair<const Graphic*, Color>> mTints;
  std::vector<Press> mPress;
  bool mRuntimeFocused = true;
};

UiModule& installUi(Runtime& rt, const UiSettings& settings = {});

}  // namespace engine::ui
