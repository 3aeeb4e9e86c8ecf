// The program hands freed memory back after the first scene's first frame
// and as each swapped-in scene is readied — never in steady frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/freed_memory.hpp"
#include "engine/core/scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;

TEST(FreedMemory, HandedBackAfterTheFirstFrameAndAtEachSwapOnly) {
  testsupport::TestRuntime t;
  auto freed = std::make_shared<FreedMemory>();
  t.rt.addModule(freed);
  t.step();
  EXPECT_EQ(freed->handedBack(), 1) << "after the first scene's first frame";
  t.step(30);
  EXPECT_EQ(freed->handedBack(), 1) << "steady frames pay nothing";
  t.rt.world().queueActiveScene(std::make_unique<Scene>(t.ctx(), "next"));
  t.step();  // the swap happens at this frame's end, before the new scene's first frame
  EXPECT_EQ(freed->handedBack(), 2) << "once the swapped-in scene is readied";
  t.step(30);
  EXPECT_EQ(freed->handedBack(), 2);
}

}  // namespace
