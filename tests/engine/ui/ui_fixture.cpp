/*
 * Sets up the screen the UI tests share: settings() fixes its size, the constructor installs the
 * UI module and a canvas to match, and rect() places objects on that canvas.
 */
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;

namespace uitest {

void Target::bind(ClassBuilder<Target>& b) {
  b.method("plain", &Target::plain)
      .method("withInt", &Target::withInt)
      .method("withString", &Target::withString);
}
GH_REGISTER_COMPONENT(Target);

namespace {
engine::ui::UiSettings settings() {
  engine::ui::UiSettings s;
  s.screen.width = static_cast<int>(UiFixture::kWidth);
  s.screen.height = static_cast<int>(UiFixture::kHeight);
  s.screen.dpi = 400;
  return s;
}
}  // namespace

// The members are built in their declared order, so the runtime exists before the module and the
// canvas that use it.
UiFixture::UiFixture()
    : ui(engine::ui::installUi(t.rt, settings())),
      canvas(t.create("Canvas").addComponent<engine::ui::Canvas>()) {
  canvas.referenceResolution = {kWidth, kHeight};
}

SceneObject& UiFixture::rect(const std::string& name, Vec2 at, Vec2 size, SceneObject* parent) {
  SceneObject& o = t.create(name, parent ? parent : &canvas.object());
  auto& rt = o.addComponent<engine::ui::RectTransform>();
  rt.place(Vec2(0), at, size);
  return o;
}

}  // namespace uitest
