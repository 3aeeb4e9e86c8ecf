/*
 * Checks that copying an object carries its registered fields over and keeps its references
 * meaningful, and that the same registered fields can be set by name from loose values. Holder
 * supplies one field for each way a reference can point: into the copied subtree, out of it, at
 * itself, and both ways in a list.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/recorder.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {

class Holder : public Behaviour {
 public:
  float speed = 1;
  std::string label;
  Ref<SceneObject> inside;   // points into the copied subtree
  Ref<SceneObject> outside;  // points elsewhere
  Ref<Holder> self;
  std::vector<Ref<SceneObject>> list;
  // Left out of bind(), so it is not a registered field. The source was awoken when it got its
  // component, so a copied count would reach 2 where the test expects 1.
  int awakes = 0;
  void awake() override { ++awakes; }
  static void bind(ClassBuilder<Holder>& b) {
    b.field("speed", &Holder::speed)
        .field("label", &Holder::label)
        .field("inside", &Holder::inside)
        .field("outside", &Holder::outside)
        .field("self", &Holder::self)
        .field("list", &Holder::list);
  }
};
GH_REGISTER_COMPONENT(Holder);

}  // namespace

TEST(Instantiate, CopiesFieldsAndRepointsInternalReferences) {
  TestRuntime t;
  SceneObject& world = t.create("World");
  SceneObject& src = t.create("Rock");
  SceneObject& glow = t.create("Glow", &src);
  glow.setActive(false);
  src.setTag("interactable");
  src.setLayer(8);
  src.transform().setPosition({1, 2, 3});
  auto& h = src.addComponent<Holder>();
  h.speed = 4.5f;
  h.label = "rock";
  h.inside = glow;
  h.outside = world;
  h.self = h;
  // One reference of each sort in the same list, so the elements have to be re-pointed one by one.
  h.list = {glow, world};

  SceneObject& copy = t.scene().instantiate(src);
  auto* hc = copy.getComponent<Holder>();
  ASSERT_NE(hc, nullptr);
  EXPECT_NE(hc, &h);
  EXPECT_EQ(hc->awakes, 1) << "the copy is awoken once it is complete";
  EXPECT_EQ(hc->speed, 4.5f);
  EXPECT_EQ(hc->label, "rock");
  EXPECT_EQ(copy.tag(), "interactable");
  EXPECT_EQ(copy.layer(), 8);
  EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));
  ASSERT_EQ(copy.childCount(), 1u);
  EXPECT_FALSE(copy.child(0)->activeSelf());
  EXPECT_EQ(hc->inside.get(), copy.child(0)) << "internal reference re-pointed";
  EXPECT_EQ(hc->outside.get(), &world) << "external reference kept";
  EXPECT_EQ(hc->self.get(), hc);
  EXPECT_EQ(hc->list[0].get(), copy.child(0));
  EXPECT_EQ(hc->list[1].get(), &world);
}

TEST(Registry, FieldsSetThroughValuesAndRefuseWrongKinds) {
  TestRuntime t;
  auto& h = t.create("H").addComponent<Holder>();
  const TypeInfo& type = h.type();
  EXPECT_EQ(type.name, "Holder");
  EXPECT_EQ(Registry::instance().find("Holder"), &type);
  const FieldInfo* speed = type.findField("speed");
  ASSERT_NE(speed, nullptr);
  // set() returns an empty string on success and the reason on refusal. The double 2.5 is exact as
  // a float, so the next comparison can be exact too.
  EXPECT_EQ(speed->set(h, Value(2.5)), "");
  EXPECT_EQ(h.speed, 2.5f);
  EXPECT_EQ(speed->set(h, Value(int64_t{3})), "") << "ints are numbers too";
  EXPECT_EQ(speed->set(h, Value(std::string("fast"))), "expected a number, got \"fast\"");
  EXPECT_EQ(h.speed, 3.0f) << "a refused value leaves the field as it was";
  EXPECT_EQ(type.findField("label")->set(h, Value(true)), "expected string, got true");
}
