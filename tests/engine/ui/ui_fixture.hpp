// A runtime with the UI module on a 1920x1080 screen and a canvas whose
// reference resolution is the screen's (one canvas unit is one pixel), plus
// helpers to build widgets and to script fingers, frame by frame.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/support/test_world.hpp"

namespace uitest {

// A game-side touch area: a behaviour taking pointers, writing what it heard.
class TouchArea : public engine::Behaviour, public engine::ui::PointerHandler {
 public:
  struct Heard {
    std::string what;  // "down", "drag", "up", "cancel"
    int pointer;
    engine::Vec2 position, delta;
  };
  std::vector<Heard> heard;
  int fingers = 1;        // maxPointers
  bool viewArea = false;  // isViewArea: stands for the 3D view (a look area)

  void onPointerDown(const engine::ui::PointerEvent& e) override { note("down", e); }
  void onDrag(const engine::ui::PointerEvent& e) override { note("drag", e); }
  void onPointerUp(const engine::ui::PointerEvent& e) override {
    note(e.cancelled ? "cancel" : "up", e);
  }
  int maxPointers() const override { return fingers; }
  bool isViewArea() const override { return viewArea; }
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (auto& h : heard) out.push_back(h.what + std::to_string(h.pointer));
    return out;
  }

 private:
  void note(const char* what, const engine::ui::PointerEvent& e) {
    heard.push_back({what, e.pointerId, e.position, e.delta});
  }
};

// Something buttons can call by name.
class Target : public engine::Behaviour {
 public:
  std::vector<std::string> calls;
  void plain() { calls.push_back("plain"); }
  void withInt(int i) { calls.push_back("int " + std::to_string(i)); }
  void withString(const std::string& s) { calls.push_back("string " + s); }
  static void bind(engine::ClassBuilder<Target>& b);
};

struct UiFixture {
  static constexpr float kWidth = 1920, kHeight = 1080;

  testsupport::TestRuntime t;
  engine::ui::UiModule& ui;
  engine::ui::Canvas& canvas;

  UiFixture();
  engine::ui::Input& input() { return ui.inputState(); }

  // An object under `parent` (the canvas by default) with a rect of `size`
  // whose bottom-left corner sits at `at` in the parent (canvas units).
  engine::SceneObject& rect(const std::string& name, engine::Vec2 at, engine::Vec2 size,
                            engine::SceneObject* parent = nullptr);
  template <class T>
  T& widget(const std::string& name, engine::Vec2 at, engine::Vec2 size,
            engine::SceneObject* parent = nullptr) {
    return rect(name, at, size, parent).addComponent<T>();
  }

  // Scripted fingers: events are posted now and take effect at the next frame().
  void down(int64_t id, float x, float y) {
    input().post(engine::ui::InputEvent::fingerDown(id, {x, y}));
  }
  void move(int64_t id, float x, float y) {
    input().post(engine::ui::InputEvent::fingerMove(id, {x, y}));
  }
  void up(int64_t id, float x, float y) {
    input().post(engine::ui::InputEvent::fingerUp(id, {x, y}));
  }
  void frame(int n = 1) { t.step(n); }
};

}  // namespace uitest
