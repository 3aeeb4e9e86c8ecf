/*
 * Draws a button straight into the 2D overlay and tests touches against it by hand, every frame in
 * which shown() allows it. A touch that begins inside the box calls press, which swaps the sky,
 * the label and the sun's intensity. The label doubles as the state: name holds the mode the next
 * press switches to, and press decides by it.
 */
#include "game/guidance/gui.hpp"

#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/input.hpp"

namespace game {

using namespace engine;

namespace {
// Screen pixels from the top left corner.
constexpr float kX = 10, kY = 10, kWidth = 150, kHeight = 100;
}  // namespace

bool gui::shown() const {
  if (!developerOnly) return true;
  auto* rs = ctx().services.get<render::RenderService>();
  return rs && rs->statsOverlay();
}

void gui::press() {
  auto* settings = find<render::RenderSettings>();
  const bool toDay = name == "DAY";
  const AssetRef<render::Material>& sky = toDay ? mat : mat1;
  // The settings get a clone, so later changes to the sky in use do not reach the material kept in
  // mat or mat1.
  if (settings && sky) settings->skybox = AssetRef<render::Material>(sky->clone());
  name = toDay ? "NIGHT" : "DAY";
  SceneObject* sun = scene().findObject("sun");
  if (auto* light = sun ? sun->getComponent<render::Light>() : nullptr)
    light->intensity = toDay ? 0.1f : 0.0f;
  else
    log("gui: the scene has no light named \"sun\"");
  logf("gui: sky {}", mat ? mat->path() : std::string("(none)"));
}

void gui::update() {
  if (!shown()) return;
  auto* rs = ctx().services.get<render::RenderService>();
  auto* input = ctx().services.get<ui::Input>();
  if (!rs || !input) return;
  // The overlay counts from the top left, y down; touches from the bottom left.
  const render::Rect box{kX, kY, kWidth, kHeight};
  // Flips touches into the overlay's direction: on a screen 1080 high, a touch at y = 1050 becomes
  // 30, inside the box's 10 to 110.
  const float h = static_cast<float>(input->screen().height);
  for (int i = 0; i < input->touchCount(); ++i) {
    const ui::Touch& t = input->touch(i);
    if (t.phase == ui::TouchPhase::Began && box.contains({t.position.x, h - t.position.y})) press();
  }
  // Drawn after the touches are handled, so a press shows its new label in the same frame.
  render::DrawList2D& list = rs->overlay();
  list.rect(box, Color::rgba(0.1f, 0.1f, 0.12f, 0.85f));
  list.textBox(*render::Font::defaultFont(), 28, box, name, Color::white(),
               render::TextAlign::Center, render::TextVAlign::Middle, false);
}

void gui::bind(ClassBuilder<gui>& b) {
  b.field("mat", &gui::mat).field("mat1", &gui::mat1).field("developerOnly", &gui::developerOnly);
  b.method("press", &gui::press);
}
GH_REGISTER_COMPONENT(gui);

}  // namespace game
