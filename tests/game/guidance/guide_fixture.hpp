// A tiny level for the guides, built in code in the game's engine: a floor
// (solid, walkable, top at y = 0), the footsteps guide at the origin facing
// +z with its two footprint templates, and whatever a test adds (walls,
// targets). The navigation mesh is baked when the test says so.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "game/guidance/foot_step_instantiator.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/guidance/footstep_trigger.hpp"
#include "tests/game/support/game_world.hpp"

namespace guidetest {

using namespace engine;

inline constexpr float kStep = 0.7f;

struct GuideWorld : gametest::GameWorld {
  GuideWorld() {
    nav::NavBakeSettings s;
    s.agentRadius = 0.3f;
    s.cellSize = 0.1f;
    s.cellHeight = 0.05f;
    scene().createObject("Navigation").addComponent<nav::NavMeshSettings>().set(s);
    solid("Floor", {0, -0.25f, 0}, {40, 0.5f, 40}, nav::NavArea::Walkable);
    printMaterial = std::make_shared<render::Material>();
    printMaterial->shader = render::ShaderKind::Additive;
    SceneObject& templates = scene().createObject("Templates");
    left = &footprint("FootprintL", templates);
    right = &footprint("FootprintR", templates);
    templates.setActive(false);
    SceneObject& g = scene().createObject("Guide");
    guide = &g.addComponent<game::footStepInstantiator>();
    guide->step1 = Ref<SceneObject>(*left);
    guide->step2 = Ref<SceneObject>(*right);
    guide->stepSize = kStep;
  }

  // A box with a collider on the Default layer; a navigation source of `area`.
  SceneObject& solid(const std::string& name, const Vec3& center, const Vec3& size,
                     nav::NavArea area) {
    SceneObject& o = scene().createObject(name);
    o.transform().setPosition(center);
    o.addComponent<MeshFilter>().mesh = MeshBuilder().box(Vec3(0), size).build();
    o.addComponent<physics::BoxCollider>().setSize(size);
    o.addComponent<nav::NavMeshSource>().area = area;
    return o;
  }

  SceneObject& footprint(const std::string& name, SceneObject& parent) {
    SceneObject& o = scene().createObject(name, &parent);
    o.setTag("footStep");
    o.addComponent<MeshFilter>().mesh = MeshBuilder().plane(Vec3(0), {0.1f, 0.28f}).build();
    o.addComponent<render::MeshRenderer>().sharedMaterial = printMaterial;
    auto& box = o.addComponent<physics::BoxCollider>();
    box.setSize({0.12f, 0.08f, 0.28f});
    box.setTrigger(true);
    o.addComponent<game::footstepTrigger>().ground = LayerMask::only(0);
    return o;
  }

  // An object the guide can lead to, standing on the floor at `at`.
  SceneObject& target(const std::string& name, const Vec3& at) {
    SceneObject& o = scene().createObject(name);
    o.transform().setPosition(at);
    return o;
  }

  void bake() { ASSERT_TRUE(nav::bakeNow(scene()).ok()); }

  // The usual start: a target at `at`, the mesh baked, the target marked and
  // the trail laid toward it.
  SceneObject& layTo(const std::string& name, const Vec3& at) {
    SceneObject& goal = target(name, at);
    bake();
    game::mark(goal);
    guide->instantiate();
    return goal;
  }

  // The prints of the last trail, in the order they were laid.
  std::vector<SceneObject*> prints() const { return guide->trail(); }

  game::footStepInstantiator* guide = nullptr;
  SceneObject* left = nullptr;
  SceneObject* right = nullptr;
  std::shared_ptr<render::Material> printMaterial;
};

}  // namespace guidetest
