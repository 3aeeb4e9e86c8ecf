// Small physics scenes built in code: boxes, spheres, capsules, bodies, and a
// behaviour that writes down the physics callbacks it hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "tests/support/test_world.hpp"

namespace physicstest {

using namespace engine;
using namespace engine::physics;

// Every callback as one line: "enter Crate", "stay Crate", "exit Crate", "hit Crate".
class Listener : public Behaviour {
 public:
  std::vector<std::string> heard;
  std::vector<Collision> hits;
  void onTriggerEnter(Collider& c) override { heard.push_back("enter " + c.object().name()); }
  void onTriggerStay(Collider& c) override { heard.push_back("stay " + c.object().name()); }
  void onTriggerExit(Collider& c) override { heard.push_back("exit " + c.object().name()); }
  void onCollisionEnter(const Collision& c) override {
    heard.push_back("hit " + c.object->name());
    hits.push_back(c);
  }
  int count(const std::string& line) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), line));
  }
  // The lines other than "stay ...".
  std::vector<std::string> changes() const {
    std::vector<std::string> out;
    for (auto& h : heard)
      if (h.rfind("stay ", 0) != 0) out.push_back(h);
    return out;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  testsupport::TestRuntime rt;

  Scene& scene() { return rt.scene(); }
  PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }

  SceneObject& box(const std::string& name, const Vec3& pos, const Vec3& size, bool trigger = false,
                   SceneObject* parent = nullptr) {
    SceneObject& o = rt.create(name, parent);
    o.transform().setPosition(pos);
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return o;
  }
  SceneObject& sphere(const std::string& name, const Vec3& pos, float radius) {
    SceneObject& o = rt.create(name);
    o.transform().setPosition(pos);
    o.addComponent<SphereCollider>().setRadius(radius);
    return o;
  }
  RigidBody& body(SceneObject& o, float mass = 1) {
    auto& b = o.addComponent<RigidBody>();
    b.setMass(mass);
    return b;
  }
  // A floor whose top is at y = 0.
  SceneObject& floor(float size = 40) { return box("Floor", {0, -0.5f, 0}, {size, 1, size}); }

  // Physics steps of 0.02 s: frames of exactly one step each.
  void steps(int n) { rt.step(n, 0.02); }
};

}  // namespace physicstest
