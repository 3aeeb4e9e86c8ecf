/*
 * Gives the physics colliders, positions and body values it cannot simulate and checks that they
 * are refused with a log line naming the object. Shape faults are judged during a step, so those
 * tests build an object, step the world and then look at the log and the collider. Bad values
 * passed to a RigidBody are refused in the call itself, before any step. The tests also check what
 * must survive: the usable triangles of a mesh, the last good position and velocity, and the other
 * bodies in the scene.
 */
#include "engine/core/mesh_builder.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

struct BadShape {
  const char* name;
  // Must leave a Collider on the object it is given, because the test looks one up and stops if
  // there is none.
  void (*make)(SceneObject&);
  const char* says;  // part of the expected log line
};

class BadShapes : public PhysicsTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadShapes, AreLeftOutWithALineNamingTheObject) {
  const BadShape& c = GetParam();
  LogCapture log;
  SceneObject& o = rt.create("Broken");
  c.make(o);
  steps(1);
  // The component stays on its object; only its shape is kept out of the world.
  auto* col = o.getComponent<Collider>();
  ASSERT_NE(col, nullptr);
  EXPECT_FALSE(col->inWorld());
  EXPECT_TRUE(log.containsSubstring("/Broken:")) << "names the object";
  EXPECT_TRUE(log.containsSubstring(c.says));
  EXPECT_TRUE(log.containsSubstring("left out of the physics"));
  // The ray runs from z = -5 to z = 5 through the origin, so a shape that had got in there would
  // be hit.
  EXPECT_FALSE(raycast(scene(), {{0, 0, -5}, {0, 0, 1}}, 10, kAllLayers));
  steps(5);
  // Six steps have run by now, so a complaint repeated at each step, or a second message about the
  // same fault, would fail here.
  EXPECT_EQ(log.lines().size(), 1u) << "said once";
}

void zeroBox(SceneObject& o) { o.addComponent<BoxCollider>().setSize({0, 1, 1}); }
void negativeBox(SceneObject& o) { o.addComponent<BoxCollider>().setSize({1, -2, 1}); }
void nanBox(SceneObject& o) { o.addComponent<BoxCollider>().setSize({NAN, 1, 1}); }
void zeroSphere(SceneObject& o) { o.addComponent<SphereCollider>().setRadius(0); }
void negativeCapsule(SceneObject& o) { o.addComponent<CapsuleCollider>().setRadius(-0.5f); }
// The box keeps its default size, so the zero in the y scale is the sole fault.
void zeroScale(SceneObject& o) {
  o.transform().setLocalScale({1, 0, 1});
  o.addComponent<BoxCollider>();
}
void noMesh(SceneObject& o) { o.addComponent<MeshCollider>(); }
// Neither triangle has any area, so 2 of 2 are dropped and the whole collider is left out, unlike
// a mesh that keeps some good triangles.
void degenerateMesh(SceneObject& o) {
  auto m = std::make_shared<Mesh>();
  m->vertices.resize(3);
  m->vertices[1].position = {1, 0, 0};
  m->vertices[2].position = {2, 0, 0};
  m->indices = {0, 1, 2, 0, 0, 1};  // collinear; a repeated corner
  o.addComponent<MeshCollider>().setMesh(m);
}

INSTANTIATE_TEST_SUITE_P(
    Colliders, BadShapes,
    ::testing::Values(BadShape{"box_zero_size", zeroBox, "must be positive"},
                      BadShape{"box_negative_size", negativeBox, "must be positive"},
                      BadShape{"box_nan_size", nanBox, "must be positive and finite"},
                      BadShape{"sphere_zero_radius", zeroSphere, "radius"},
                      BadShape{"capsule_negative_radius", negativeCapsule, "radius"},
                      BadShape{"zero_scale", zeroScale, "expected a non-zero scale"},
                      BadShape{"mesh_without_mesh", noMesh, "has no mesh"},
                      BadShape{"mesh_all_degenerate", degenerateMesh,
                               "no usable triangles (2 of 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DegenerateTrianglesAreDroppedAndTheRestCollides) {
  LogCapture log;
  auto mesh = MeshBuilder().plane({0, 0, 0}, {4, 4}).build();  // two good triangles
  // Taken before the append, so n is the index of the NaN vertex added next. The array then holds
  // n + 1 vertices, which puts n + 5 past its end.
  const uint32_t n = static_cast<uint32_t>(mesh->vertices.size());
  mesh->vertices.emplace_back().position = {NAN, 0, 0};
  mesh->indices.insert(mesh->indices.end(), {0, 0, 1,      // repeated corner
                                             0, 1, n + 5,  // index out of range
                                             0, 1, n});    // non-finite corner
  SceneObject& ground = rt.create("Ground");
  auto& mc = ground.addComponent<MeshCollider>();
  mc.setMesh(mesh);
  steps(1);
  EXPECT_EQ(mc.droppedTriangles(), 3);
  EXPECT_TRUE(log.containsSubstring("/Ground: MeshCollider dropped 3 of 5 triangles"));
  // Starts 1 m above the plane at y = 0, so a hit at distance 1 shows that the two good triangles
  // still collide.
  auto hit = raycast(scene(), {{0.5f, 1, 0.5f}, {0, -1, 0}}, 5, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 1, 1e-5f);
}

TEST_F(PhysicsTest, ANonFinitePositionIsRefusedAndNothingElseIsTouched) {
  floor();
  SceneObject& crate = box("Crate", {0, 2, 0}, Vec3(1));
  body(crate);
  SceneObject& other = box("Other", {3, 2, 0}, Vec3(1));
  body(other);
  steps(5);
  const Vec3 good = crate.transform().position();
  LogCapture log;
  crate.transform().setPosition({NAN, 0, 0});
  steps(1);
  EXPECT_TRUE(log.containsSubstring("/Crate: position or rotation is not finite"));
  EXPECT_TRUE(isFinite(crate.transform().position()));
  // Only x is compared with the saved position, since the crate is still falling and its y changes
  // during the step.
  EXPECT_NEAR(crate.transform().position().x, good.x, 1e-4f);
  // 2 s is ample for the 1.5 m fall, after which a 1 m box rests with its centre at 0.5.
  steps(100);
  EXPECT_TRUE(isFinite(crate.transform().position()));
  EXPECT_NEAR(other.transform().position().y, 0.5f, 0.02f) << "the rest of the world goes on";
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, NonFiniteValuesGivenToABodyAreRefused) {
  SceneObject& crate = box("Crate", {0, 2, 0}, Vec3(1));
  RigidBody& b = body(crate, 2);
  b.setUseGravity(false);
  b.setVelocity({1, 0, 0});
  // Opened after the valid setup, so the count below covers just the six bad calls.
  LogCapture log;
  b.setVelocity({INFINITY, 0, 0});
  b.setAngularVelocity({0, NAN, 0});
  b.addForce({NAN, 0, 0}, ForceMode::Impulse);
  b.movePosition({0, NAN, 0});
  b.setMass(0);
  b.setMass(NAN);
  EXPECT_EQ(log.lines().size(), 6u);
  EXPECT_TRUE(log.containsSubstring("/Crate: RigidBody velocity must be finite"));
  EXPECT_TRUE(log.containsSubstring("/Crate: RigidBody mass 0 must be positive"));
  EXPECT_EQ(b.velocity(), Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(b.mass(), 2);
  steps(10);
  EXPECT_TRUE(isFinite(crate.transform().position()));
  // 10 steps of 0.02 s at 1 m/s make 0.2 m: the earlier good velocity still drives the crate, and
  // the refused calls left nothing behind to act in a later step.
  EXPECT_NEAR(crate.transform().position().x, 0.2f, 1e-4f);
}

TEST_F(PhysicsTest, AMeshColliderCannotRideADynamicBody) {
  LogCapture log;
  SceneObject& o = rt.create("Statue");
  o.transform().setPosition({0, 5, 0});
  o.addComponent<MeshCollider>().setMesh(MeshBuilder().box({0, 0, 0}, Vec3(1)).build());
  body(o);
  steps(1);
  EXPECT_TRUE(log.containsSubstring("/Statue: a MeshCollider cannot move with a dynamic body"));
  EXPECT_FALSE(o.getComponent<MeshCollider>()->inWorld());
  // Kinematic is fine.
  o.getComponent<RigidBody>()->setKinematic(true);
  // The same collider enters the world at this step without being added or given its mesh again.
  steps(1);
  EXPECT_TRUE(o.getComponent<MeshCollider>()->inWorld());
}

}  // namespace
}  // namespace physicstest
