#include <gtest/gtest.h>

#include "engine/core/state_hash.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {

// Moves by random steps, turns in a routine, and flips a flag on a schedule:
// every source of change a real behaviour has.
class Wanderer : public Behaviour {
 public:
  float heading = 0;
  bool flag = false;
  Vec3 input{0};
  void start() override {
    startRoutine(turn());
    invokeRepeating("flip", 0.3, 0.7);
  }
  void update() override {
    Vec3 step{ctx().random.range(-1.0f, 1.0f), 0, ctx().random.range(-1.0f, 1.0f)};
    transform().translate((step + input) * time().deltaTime(), Space::World);
  }
  void fixedUpdate() override { heading += 0.5f; }
  void flip() { flag = !flag; }
  Routine turn() {
    for (;;) {
      co_await seconds(0.25);
      transform().rotate(Vec3(0, 15, 0));
    }
  }
  static void bind(ClassBuilder<Wanderer>& b) {
    b.field("heading", &Wanderer::heading)
        .field("flag", &Wanderer::flag)
        .method("flip", &Wanderer::flip);
  }
};
GH_REGISTER_COMPONENT(Wanderer);

// A scripted run: `input` is the joystick the script holds from frame 100.
uint64_t run(uint64_t seed, Vec3 input) {
  TestRuntime t;
  t.ctx().random.setSeed(seed);
  std::vector<Wanderer*> ws;
  for (int i = 0; i < 20; ++i)
    ws.push_back(&t.create("W" + std::to_string(i)).addComponent<Wanderer>());
  t.step(100);
  for (auto* w : ws) w->input = input;
  t.step(200);
  return stateHash(t.rt.world());
}

}  // namespace

TEST(Determinism, SameSeedAndInputsGiveTheSameState) {
  uint64_t a = run(42, {1, 0, 0});
  uint64_t b = run(42, {1, 0, 0});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, run(43, {1, 0, 0})) << "the hash sees a different seed";
  EXPECT_NE(a, run(42, {0, 0, 1})) << "the hash sees different input";
}
