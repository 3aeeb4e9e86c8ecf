#include "engine/runtime/runtime.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

// What the renderer would see of an object: its transform during render().
class RenderProbe : public RuntimeModule {
 public:
  SceneObject* target = nullptr;
  Vec3 seen{0};
  void render(Runtime&) override {
    if (target) seen = target->transform().position();
  }
};

// What game code sees of the object in update().
class UpdateProbe : public Behaviour {
 public:
  Vec3 seen{0};
  Vec3 truth{0};
  void update() override {
    seen = transform().position();
    truth = object().getComponent<RigidBody>()->position();
  }
};

class Interpolation : public PhysicsTest {
 protected:
  std::shared_ptr<RenderProbe> probe = std::make_shared<RenderProbe>();
  SceneObject* puck = nullptr;
  RigidBody* rb = nullptr;
  void SetUp() override {
    rt.rt.addModule(probe);
    puck = &sphere("Puck", {0, 0, 0}, 0.25f);
    rb = &body(*puck);
    rb->setUseGravity(false);
    rb->setVelocity({6, 0, 0});  // 0.12 m per step
    probe->target = puck;
  }
};

TEST_F(Interpolation, TheRendererSeesABlendGameCodeSeesTheTruth) {
  auto& game = puck->addComponent<UpdateProbe>();
  rt.step(1, 0.02);  // one step: x = 0.12
  for (int frame = 0; frame < 30; ++frame) {
    rt.step(1, 1.0 / 60);
    // At 60 fps each frame adds a third of a step; the picture shows the last step's
    // start blended toward its end by the accumulator's share of a step.
    const float alpha = rt.clock().fixedStepAlpha();
    const float x = puck->transform().position().x;  // after the frame: the truth again
    EXPECT_NEAR(probe->seen.x, x - 0.12f * (1 - alpha), 1e-4f) << "frame " << frame;
    EXPECT_EQ(game.seen, game.truth) << "frame " << frame;
    EXPECT_EQ(puck->transform().position(), rb->position());
  }
}

TEST_F(Interpolation, APlacementByGameCodeIsShownAsIs) {
  class Placer : public Behaviour {
   public:
    void update() override {
      if (++frames == 5) transform().setPosition({10, 0, 0});
    }
    int frames = 0;
  };
  puck->addComponent<Placer>();
  for (int i = 0; i < 5; ++i) rt.step(1, 1.0 / 60);
  EXPECT_EQ(probe->seen, Vec3(10, 0, 0)) << "not overwritten by the blend";
  rt.step(1, 1.0 / 60);
  EXPECT_GE(puck->transform().position().x, 10);
}

TEST_F(Interpolation, OffShowsTheTruth) {
  rb->setInterpolate(false);
  for (int i = 0; i < 10; ++i) {
    rt.step(1, 1.0 / 60);
    EXPECT_EQ(probe->seen, rb->position());
  }
}

}  // namespace
}  // namespace physicstest
