// Buttons, toggles and sliders through the real router: presses bound by
// name with arguments, the enabled and interactable switches, and the check
// of a binding when its scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using uitest::Target;

namespace {

// The button covers 100 to 300 on both axes, and tap() presses its centre by default. The target
// sits on an object of its own, so a press reaches it only through a binding.
struct Screen : uitest::UiFixture {
  Target& target = t.create("Level").addComponent<Target>();
  SceneObject& panel = rect("Panel", {0, 0}, {1920, 1080});
  Button& button = widget<Button>("Button", {100, 100}, {200, 200}, &panel);

  // Press and lift go in separate frames, so a tap takes two frames and the widget is seen pressed
  // in between.
  void tap(float x = 200, float y = 200) {
    down(1, x, y);
    frame();
    up(1, x, y);
    frame();
  }
};

struct BindingCase {
  const char* method;
  Value argument;
  const char* expected;
};

// The empty string is the component name: the method is looked up by name alone on the target
// object.
MethodBinding call(SceneObject& target, const char* method, Value argument = {}) {
  return MethodBinding{Ref<SceneObject>(target), "", method, std::move(argument)};
}

// GoogleTest finds this by its name and argument type, so it must stay in the same namespace as
// BindingCase. Failures then print "withInt -> int 3" rather than raw bytes.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.method << " -> " << c.expected; }

class ButtonBinding : public testing::TestWithParam<BindingCase> {};

TEST_P(ButtonBinding, TapCallsTheMethodByNameWithItsArgument) {
  Screen s;
  const BindingCase& c = GetParam();
  s.button.onClick = {call(s.target.object(), c.method, c.argument)};
  s.tap();
  EXPECT_THAT(s.target.calls, ElementsAre(c.expected));
}

// The index keeps the generated names unique, as withInt appears twice: plain0, withInt1,
// withInt2, withString3.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ButtonBinding,
    testing::Values(BindingCase{"plain", {}, "plain"}, BindingCase{"withInt", int64_t{3}, "int 3"},
                    BindingCase{"withInt", int64_t{-2}, "int -2"},
                    BindingCase{"withString", std::string("Panels/Shop"), "string Panels/Shop"}),
    [](const auto& info) { return std::string(info.param.method) + std::to_string(info.index); });

TEST(Button, NotInteractableIgnoresPressesAndShowsTheDimmedLook) {
  Screen s;
  s.button.onClick = {call(s.target.object(), "plain")};
  s.button.interactable = false;
  s.frame();
  EXPECT_EQ(s.button.stateTint(), s.button.disabledColor);
  s.tap();
  EXPECT_TRUE(s.target.calls.empty());
  s.button.press();  // pressing by name obeys the same switch
  EXPECT_TRUE(s.target.calls.empty());
  s.button.interactable = true;
  s.tap();
  // One entry only: the tap and the press made while the button was off are dropped, not kept for
  // later.
  EXPECT_THAT(s.target.calls, ElementsAre("plain"));
}

TEST(Button, TurnedNonInteractableWhilePressedDoesNotClickOnLift) {
  Screen s;
  s.button.onClick = {call(s.target.object(), "plain")};
  s.down(1, 200, 200);
  s.frame();
  EXPECT_EQ(s.button.stateTint(), s.button.pressedColor);
  // Switched off between the frame that takes the press and the one that takes the lift, so the
  // click has to be judged again on the lift.
  s.button.interactable = false;
  s.up(1, 200, 200);
  s.frame();
  EXPECT_TRUE(s.target.calls.empty());
}

TEST(Button, DisabledComponentOrNonInteractableGroupIgnoresPresses) {
  Screen s;
  s.button.onClick = {call(s.target.object(), "plain")};
  s.button.setEnabled(false);
  s.tap();
  EXPECT_TRUE(s.target.calls.empty());
  s.button.setEnabled(true);
  // The group goes on the button's parent. The button's own switch stays on, so isInteractable()
  // has to look up the hierarchy as well.
  auto& group = s.panel.addComponent<CanvasGroup>();
  group.interactable = false;
  s.tap();
  EXPECT_TRUE(s.target.calls.empty());
  EXPECT_FALSE(s.button.isInteractable());
  group.interactable = true;
  s.tap();
  EXPECT_THAT(s.target.calls, ElementsAre("plain"));
}

TEST(Button, BindingToAMissingMethodIsReportedWhenTheSceneLoads) {
  testsupport::TestRuntime t;
  // Capturing starts before the scene is made active, since that is when the bindings are checked
  // and the message is logged.
  LogCapture logs;
  auto next = std::make_unique<Scene>(t.ctx(), "menu", 0);
  SceneObject& level = next->createObject("Level");
  level.addComponent<Target>();
  SceneObject& canvas = next->createObject("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& b = next->createObject("Continue", &canvas);
  auto& button = b.addComponent<Button>();
  button.onClick = {call(level, "plain"), call(level, "continueGame")};
  t.rt.world().setActiveScene(std::move(next));
  EXPECT_TRUE(logs.contains(
      "Button /Canvas/Continue: onClick: /Level has no component with a method \"continueGame\""));
  // The scene now belongs to the world, so the reference to the button still holds. withInt does
  // exist on the target; this time it is the type of the argument that is refused.
  button.onClick = {call(level, "withInt", std::string("two"))};
  EXPECT_EQ(button.checkBinding(),
            "Button /Canvas/Continue: onClick: withInt expected an int argument, got \"two\"");
}

TEST(Button, RunsEveryBindingInOrderThenTheListeners) {
  Screen s;
  s.button.onClick = {call(s.target.object(), "plain")};
  s.button.onClick.push_back(call(s.target.object(), "withString", std::string("sound")));
  int id = s.button.addListener([&] { s.target.calls.push_back("listener"); });
  s.tap();
  // The second tap shows that removal takes away the listener alone: the two bindings run again,
  // in the same order.
  s.button.removeListener(id);
  s.tap();
  EXPECT_THAT(s.target.calls,
              ElementsAre("plain", "string sound", "listener", "plain", "string sound"));
}

TEST(Toggle, TapFlipsItShowsItsGraphicAndCallsItsBindings) {
  Screen s;
  auto& toggle = s.widget<Toggle>("Toggle", {400, 100}, {200, 200});
  toggle.onValueChanged = {call(s.target.object(), "withInt", int64_t{7})};
  SceneObject& mark = s.rect("Mark", {0, 0}, {50, 50}, &toggle.object());
  auto& check = mark.addComponent<Image>();
  toggle.graphic = &check;
  // Fixes the starting state. The calls expected at the end are those of the two taps, so this
  // line must not add one.
  toggle.setIsOn(false, false);
  s.tap(500, 200);
  EXPECT_TRUE(toggle.isOn);
  EXPECT_TRUE(check.enabled());
  s.tap(500, 200);
  EXPECT_FALSE(toggle.isOn);
  EXPECT_FALSE(check.enabled());
  // The bindings get the argument they were written with, not the new state: turning on and
  // turning off both send 7.
  EXPECT_THAT(s.target.calls, ElementsAre("int 7", "int 7"));
}

TEST(Slider, PressAndDragSetTheValueAndDriveFillAndHandle) {
  Screen s;
  auto& slider = s.widget<Slider>("Volume", {400, 500}, {1000, 100});
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  slider.onValueChanged = {call(s.target.object(), "plain")};
  auto& fill = *s.rect("Fill", {0, 0}, {0, 0}, &slider.object()).getComponent<RectTransform>();
  auto& handle =
      *s.rect("Handle", {0, 0}, {40, 40}, &slider.object()).getComponent<RectTransform>();
  slider.fillRect = &fill;
  slider.handleRect = &handle;
  s.down(1, 700, 550);  // 300 of 1000 px: 3
  s.frame();
  // The slider starts at x = 400 and is 1000 wide: (700 - 400) / 1000 of the range 0 to 10 is 3.
  EXPECT_EQ(slider.value(), 3);
  s.move(1, 2000, 900);  // far outside: a slider keeps its finger, clamped to 10
  s.frame();
  EXPECT_EQ(slider.value(), 10);
  s.up(1, 2000, 900);
  s.frame();
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 1.0f);
  // The value changes twice, to 3 and then to 10. Lifting the finger where it already was changes
  // nothing and calls nothing.
  EXPECT_THAT(s.target.calls, ElementsAre("plain", "plain")) << "one call per change";
  slider.interactable = false;  // a progress bar
  // This point would set the value to 1 if the slider took the press, so a value still at 10 shows
  // that it was ignored.
  s.tap(500, 550);
  EXPECT_EQ(slider.value(), 10);
}

}  // namespace
