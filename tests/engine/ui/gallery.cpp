#include "tests/engine/ui/gallery.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/sprites.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_builder.hpp"

using namespace engine;
using namespace engine::ui;

namespace uitest {

namespace {

const Color kPanel{0.05f, 0.06f, 0.09f, 0.72f};
const Color kControl{0.12f, 0.14f, 0.2f, 0.78f};

// The gallery's round or framed button with an icon in the middle.
Button& iconButton(UiBuilder& u, SceneObject& parent, const char* name, Vec2 corner, Vec2 pos,
                   float size, const char* icon, bool round = true) {
  SceneObject& b = u.node(parent, name, corner, pos, {size, size});
  u.image(b, round ? "circle" : "button", kControl,
          round ? Image::Type::Simple : Image::Type::Sliced);
  auto& button = b.addComponent<Button>();
  u.image(u.fill(b, "Icon", size * 0.22f), icon);
  return button;
}

}  // namespace

Gallery buildGallery(Scene& scene) {
  UiBuilder u(scene);
  Gallery g;
  SceneObject& root = scene.createObject("Canvas");
  auto& canvas = root.addComponent<Canvas>();
  canvas.referenceResolution = {1920, 1080};
  canvas.matchWidthOrHeight = 0.5f;

  // A dim backdrop stands in for the level behind the HUD.
  u.image(u.fill(root, "Backdrop"), "", Color{0.16f, 0.18f, 0.2f, 1});
  SceneObject& hud = u.fill(root, "Hud");
  hud.addComponent<SafeArea>();

  // Top left: the objective and the balances.
  SceneObject& bar = u.node(hud, "Status", {0, 1}, {40, -40}, {700, 120});
  u.image(bar, "panel", kPanel, Image::Type::Sliced);
  u.text(u.node(bar, "Objective", {0, 0.5f}, {26, 0}, {320, 80}), "Objective # 3", 44,
         Text::Alignment::MiddleLeft);
  u.image(u.node(bar, "GemIcon", {0, 0.5f}, {350, 0}, {72, 72}), "gem");
  u.text(u.node(bar, "Gems", {0, 0.5f}, {430, 0}, {104, 70}), "1250", 38,
         Text::Alignment::MiddleLeft);
  u.image(u.node(bar, "DiamondIcon", {0, 0.5f}, {538, 0}, {72, 72}), "diamond");
  u.text(u.node(bar, "Diamonds", {0, 0.5f}, {618, 0}, {76, 70}), "45", 38,
         Text::Alignment::MiddleLeft);

  // Top centre: the clown's attention ring, and the hint line (best fit) below.
  SceneObject& meter = u.node(hud, "Attention", {0.5f, 1}, {0, -40}, {130, 130});
  u.image(meter, "circle", Color{0, 0, 0, 0.45f});
  auto& ring = u.image(u.fill(meter, "Ring"), "circle", Color{0.95f, 0.25f, 0.2f, 0.9f},
                       Image::Type::Filled);
  ring.fillMethod = Image::FillMethod::Radial360;
  ring.fillOrigin = 2;
  ring.fillAmount = 0.7f;
  u.image(u.fill(meter, "Dark", 12), "circle", Color{0.06f, 0.07f, 0.1f, 1});
  u.image(u.fill(meter, "Eye", 24), "eye");
  auto& hint = u.text(u.node(hud, "Hint", {0.5f, 1}, {0, -190}, {900, 100}),
                      "Find the fuel can in the garage, then bring it to the car", 44,
                      Text::Alignment::UpperCenter, Color{1, 0.92f, 0.2f, 1});
  hint.bestFit = true;
  hint.minSize = 30;
  hint.maxSize = 44;

  // Top right: pause.
  iconButton(u, hud, "Pause", {1, 1}, {-40, -40}, 150, "pause", false);

  // Bottom left: the joystick.
  SceneObject& stick = u.node(hud, "Joystick", {0, 0}, {60, 60}, {400, 400});
  g.joystick = &stick.addComponent<Joystick>();
  g.joystick->baseSize = 400;

  // Bottom right: the action buttons; drop is not usable now (dimmed), the
  // footsteps guide shows its countdown.
  g.interact = &iconButton(u, hud, "Interact", {1, 0}, {-60, 250}, 200, "hand");
  iconButton(u, hud, "Sprint", {1, 0}, {-290, 60}, 170, "sprint");
  g.drop = &iconButton(u, hud, "Drop", {1, 0}, {-60, 40}, 170, "drop");
  g.drop->interactable = false;
  Button& steps = iconButton(u, hud, "Footsteps", {1, 0}, {-290, 270}, 150, "footsteps");
  u.text(u.node(steps.object(), "Timer", {0.5f, 0}, {0, -44}, {180, 40}), "12 sec", 30);

  // The light-item panel, on a canvas of its own above the HUD. Its dim
  // backdrop lets fingers through here, so that the picture can show the
  // HUD's controls held; a modal panel would keep raycastTarget on.
  SceneObject& popupRoot = scene.createObject("Popup");
  auto& popup = popupRoot.addComponent<Canvas>();
  popup.referenceResolution = {1920, 1080};
  popup.sortOrder = 1;
  u.image(u.fill(popupRoot, "Dim"), "", Color{0, 0, 0, 0.4f}).raycastTarget = false;
  SceneObject& safe = u.fill(popupRoot, "Safe");
  safe.addComponent<SafeArea>();
  SceneObject& shop = u.node(safe, "Items", {0.5f, 0.5f}, {0, -40}, {900, 580});
  u.image(shop, "panel", kPanel, Image::Type::Sliced);
  u.text(u.node(shop, "Title", {0.5f, 1}, {0, -30}, {560, 70}), "Light items", 46);
  iconButton(u, shop, "Close", {1, 1}, {-16, -16}, 144, "close", false);
  const char* items[] = {"lighter", "candle", "torch", "lantern"};
  const char* prices[] = {"Owned", "120", "300", "600"};
  for (int i = 0; i < 4; ++i) {
    float x = 50 + i * 205.0f;
    Button& item = iconButton(u, shop, items[i], {0, 1}, {x, -180}, 180, items[i], false);
    item.interactable = i < 2;
    u.text(u.node(shop, "Price", {0, 1}, {x, -370}, {180, 44}), prices[i], 34);
  }
  // Toggle: "Sound" with its check. Small controls take fingers in a larger
  // invisible area around what they show.
  SceneObject& toggle = u.node(shop, "Sound", {0, 0}, {20, 20}, {144, 144});
  SceneObject& box = u.node(toggle, "Box", {0.5f, 0.5f}, {0, 0}, {88, 88});
  u.image(box, "button", kControl, Image::Type::Sliced);
  auto& t = toggle.addComponent<Toggle>();
  t.targetGraphic = box.getComponent<Image>();
  auto& check = u.image(u.fill(box, "Check", 14), "check", Color{0.45f, 0.95f, 0.5f, 1});
  t.graphic = &check;
  t.isOn = true;
  u.text(u.node(shop, "SoundLabel", {0, 0}, {160, 62}, {130, 60}), "Sound", 36,
         Text::Alignment::MiddleLeft);
  // Slider: volume, with a fill and a handle.
  SceneObject& slider = u.node(shop, "Volume", {0, 0}, {310, 20}, {320, 144});
  SceneObject& track = u.node(slider, "Track", {0, 0.5f}, {0, 0}, {320, 40});
  track.getComponent<RectTransform>()->anchorMax = {1, 0.5f};
  track.getComponent<RectTransform>()->sizeDelta = {0, 40};
  u.image(track, "panel", Color{0, 0, 0, 0.5f}, Image::Type::Sliced).pixelsPerUnitMultiplier = 0.5f;
  auto& s = slider.addComponent<Slider>();
  SceneObject& fillArea = u.fill(track, "Fill");
  u.image(fillArea, "panel", Color{0.35f, 0.75f, 1, 1}, Image::Type::Sliced)
      .pixelsPerUnitMultiplier = 0.5f;
  SceneObject& handle = u.node(track, "Handle", {0, 0.5f}, {0, 0}, {64, 64});
  handle.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  u.image(handle, "joystick_knob");
  s.targetGraphic = handle.getComponent<Image>();
  s.fillRect = fillArea.getComponent<RectTransform>();
  s.handleRect = handle.getComponent<RectTransform>();
  s.setValue(0.6f, false);
  // Loading bar: an image filled from the left.
  SceneObject& loading = u.node(shop, "Loading", {0, 0}, {670, 72}, {160, 40});
  u.image(loading, "panel", Color{0, 0, 0, 0.5f}, Image::Type::Sliced).pixelsPerUnitMultiplier =
      0.5f;
  auto& bar2 =
      u.image(u.fill(loading, "Bar", 4), "", Color{1, 0.75f, 0.2f, 1}, Image::Type::Filled);
  bar2.fillAmount = 0.65f;
  return g;
}

}  // namespace uitest
