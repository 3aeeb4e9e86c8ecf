// The UI's cost per frame: ten fingers routed through a canvas of 200
// widgets (the input step: events, layout, hit tests, callbacks), the layout
// pass alone, and filling the 2D draw list for that canvas.
#include <benchmark/benchmark.h>

#include "engine/core/core.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprites.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_module.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// 200 widgets: a 10 x 10 grid of framed buttons, each with a label or an
// icon, on panels, a joystick, over a full-screen touch area.
struct Canvas200 {
  Runtime rt;
  UiModule& ui = installUi(rt, [] {
    UiSettings s;
    s.screen = {1920, 1080, 400};
    return s;
  }());
  Scene& scene = *rt.world().activeScene();
  int widgets = 0;

  SceneObject& node(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size) {
    SceneObject& o = scene.createObject(name, parent);
    o.addComponent<RectTransform>().place(Vec2(0), at, size);
    ++widgets;
    return o;
  }

  Canvas200() {
    SceneObject& root = scene.createObject("Canvas");
    root.addComponent<Canvas>().referenceResolution = {1920, 1080};
    SceneObject& look = node(&root, "Look", {0, 0}, {1920, 1080});
    look.addComponent<Image>().color = Color::clear();
    SceneObject& stick = node(&root, "Joystick", {40, 40}, {400, 400});
    stick.addComponent<Joystick>();
    auto button = iconSprite("button"), gem = iconSprite("gem");
    for (int row = 0; row < 10 && widgets < 200; ++row) {
      SceneObject& panel = node(&root, "Row", {520, 40 + row * 100.0f}, {1380, 96});
      panel.addComponent<Image>().color = Color::rgba(0, 0, 0, 0.3f);
      for (int col = 0; col < 10 && widgets < 200; ++col) {
        SceneObject& b = node(&panel, "Button", {col * 138.0f, 4}, {130, 88});
        auto& img = b.addComponent<Image>();
        img.sprite = button;
        img.type = Image::Type::Sliced;
        b.addComponent<Button>();
        if (widgets >= 200) break;
        SceneObject& content = node(&b, "Content", {10, 10}, {110, 68});
        if (col % 2) {
          content.addComponent<Text>().text = "Item " + std::to_string(col);
        } else {
          auto& icon = content.addComponent<Image>();
          icon.sprite = gem;
          icon.raycastTarget = false;
        }
      }
    }
    rt.frame(1.0 / 60);
  }
};

void BM_Route10FingersThrough200Widgets(benchmark::State& state) {
  Canvas200 c;
  Input& in = c.ui.inputState();
  int frame = 0;
  for (auto _ : state) {
    // Ten fingers down across the screen, each moving every frame; every 30
    // frames they lift and land again.
    for (int f = 0; f < 10; ++f) {
      Vec2 p(100.0f + f * 180.0f + (frame % 30) * 2.0f, 80.0f + f * 95.0f);
      if (frame % 30 == 0)
        in.post(InputEvent::fingerDown(f, p));
      else if (frame % 30 == 29)
        in.post(InputEvent::fingerUp(f, p));
      else
        in.post(InputEvent::fingerMove(f, p));
    }
    c.rt.frame(1.0 / 60);
    ++frame;
  }
  state.counters["widgets"] = c.widgets;
  state.counters["nodes"] = static_cast<double>(c.ui.layout().nodeCount());
}
BENCHMARK(BM_Route10FingersThrough200Widgets)->Unit(benchmark::kMicrosecond);

void BM_Layout200Widgets(benchmark::State& state) {
  Canvas200 c;
  for (auto _ : state) c.ui.layout().build(c.rt.ctx(), c.ui.inputState());
  state.counters["widgets"] = c.widgets;
}
BENCHMARK(BM_Layout200Widgets)->Unit(benchmark::kMicrosecond);

void BM_Draw200Widgets(benchmark::State& state) {
  Canvas200 c;
  render::DrawList2D list;
  list.setScreenSize({1920, 1080});
  c.ui.layout().build(c.rt.ctx(), c.ui.inputState());
  for (auto _ : state) {
    list.clear();
    c.ui.draw(list);
  }
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
  state.counters["draw_calls"] = static_cast<double>(list.commands().size());
}
BENCHMARK(BM_Draw200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
